/*
 * Maps command ids to functions that controllers register through an Entries object. perform tries
 * exact ids first, then the family with the longest matching prefix, then the lookups in the order
 * they were added. Each row carries the address of the Entries that added it, and that object's
 * destructor takes its rows out again, so the table must outlive every Entries made on it.
 */
#include "mainwindow/commands/CommandTable.h"

#include <algorithm>

CommandTable::Entries::Entries (CommandTable& t) : table (t) {}

CommandTable::Entries::~Entries() { table.removeEntriesOf (this); }

// A plain command counts as handled once it has run, hence the fixed true; addChecked lets the
// function answer for itself.
CommandTable::Entries& CommandTable::Entries::add (const juce::String& id, std::function<void()> run)
{
    return addChecked (id, [run = std::move (run)]
                       {
                           run();
                           return true; });
}

CommandTable::Entries& CommandTable::Entries::addChecked (const juce::String& id, Action run)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Two controllers answering one id would make the second unreachable.
    jassert (std::none_of (table.entries.begin(), table.entries.end(), [&id] (const Entry& e)
                           { return e.id == id; }));
    table.entries.push_back ({ this, id, std::move (run) });
    return *this;
}

// An empty prefix would match every id and keep the lookups from being asked.
CommandTable::Entries& CommandTable::Entries::addFamily (const juce::String& prefix, FamilyAction run)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (prefix.isNotEmpty());
    table.families.push_back ({ this, prefix, std::move (run) });
    return *this;
}

CommandTable::Entries& CommandTable::Entries::addLookup (Lookup run)
{
    JUCE_ASSERT_MESSAGE_THREAD
    table.lookups.push_back ({ this, std::move (run) });
    return *this;
}

void CommandTable::removeEntriesOf (const Entries* owner)
{
    const auto byOwner = [owner] (const auto& e)
    { return e.owner == owner; };
    entries.erase (std::remove_if (entries.begin(), entries.end(), byOwner), entries.end());
    families.erase (std::remove_if (families.begin(), families.end(), byOwner), families.end());
    lookups.erase (std::remove_if (lookups.begin(), lookups.end(), byOwner), lookups.end());
}

// With prefixes "pad." and "pad.load.", the id "pad.load.3" goes to the second, whose function
// gets "3". Of equal prefixes the first added wins. The pointer leads into the families vector, so
// it holds only until the table changes.
const CommandTable::Family* CommandTable::familyOf (const juce::String& id) const
{
    const Family* best = nullptr;
    for (const auto& family : families)
        if (id.startsWith (family.prefix) && (best == nullptr || family.prefix.length() > best->prefix.length()))
            best = &family;
    return best;
}

bool CommandTable::perform (const juce::String& id) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The function is copied before it runs: a command may change the table (a controller made
    // or freed by it).
    for (const auto& entry : entries)
        if (entry.id == id)
            return Action (entry.run)();
    // The family's answer is final: when it returns false, the lookups are not asked.
    if (const auto* family = familyOf (id))
        return FamilyAction (family->run) (id.substring (family->prefix.length()));
    // The whole list is copied because the loop goes on after a lookup has run, and that lookup
    // may have changed the table.
    const auto asked = lookups;
    for (const auto& lookup : asked)
        if (lookup.run (id))
            return true;
    return false;
}

// Lookups are not considered, since only running one shows whether it takes the id. An id can
// therefore be unknown here and still be handled by perform.
bool CommandTable::has (const juce::String& id) const
{
    return familyOf (id) != nullptr || std::any_of (entries.begin(), entries.end(), [&id] (const Entry& e)
                                                    { return e.id == id; });
}
