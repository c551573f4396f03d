/*
 * Keeps a record per panel name in one list, whose order decides which entry wins a shared command
 * and who is torn down first. A record comes from add, or from storage when a slot asks before the
 * entry exists; only added ones take part in commands, teardown and window sets. A command goes
 * from perform to show, which falls back on place, and place gets the panel from make.
 */
#include "mainwindow/PanelRegistry.h"

#include "mainwindow/WindowSets.h"

#include <algorithm>

PanelRegistry::PanelRegistry (CommandTable& commands) : commandEntries (std::make_unique<CommandTable::Entries> (commands))
{
    // The lookup captures this, so it must leave the table before the registry goes.
    commandEntries->addLookup ([this] (const juce::String& id)
                               { return perform (id); });
}

PanelRegistry::~PanelRegistry()
{
    // Done by hand because member destruction would come too late: the loop below frees the panels
    // first, and a command run meanwhile could still reach them.
    commandEntries.reset();
    // Whatever the owner's teardown left goes in the order of registration, as it would have.
    for (auto& r : records)
        r->panel.reset();
}

PanelRegistry::Record* PanelRegistry::record (juce::StringRef name) const
{
    for (auto& r : records)
        if (r->entry.name == name)
            return r.get();
    return nullptr;
}

std::unique_ptr<juce::Component>& PanelRegistry::storage (juce::StringRef name) const
{
    if (auto* r = record (name))
        return r->panel;
    // Each record has its own heap allocation, so the reference returned here stays valid while
    // the list grows or is reordered. An unknown name makes a record instead of failing.
    auto made = std::make_unique<Record>();
    made->entry.name = name;
    records.push_back (std::move (made));
    return records.back()->panel;
}

void PanelRegistry::add (Entry entry)
{
    jassert (entry.name.isNotEmpty());
    auto* existing = record (entry.name);
    if (existing != nullptr && existing->added)
    {
        existing->entry = std::move (entry);
        return;
    }

    // A record made by a slot before its entry was added moves to the end of the added ones, so
    // the records read in the order of registration (the panels stay where they are).
    std::unique_ptr<Record> moved;
    if (existing != nullptr)
    {
        // Only the owning pointer moves, so slots already bound to this panel stay valid. With A
        // added and X and Y made by slots, adding Y turns A, X, Y into A, Y, X.
        for (auto it = records.begin(); it != records.end(); ++it)
            if (it->get() == existing)
            {
                moved = std::move (*it);
                records.erase (it);
                break;
            }
    }
    else
    {
        moved = std::make_unique<Record>();
    }
    moved->entry = std::move (entry);
    moved->added = true;
    const auto firstUnadded = std::find_if (records.begin(), records.end(), [] (const auto& r)
                                            { return ! r->added; });
    records.insert (firstUnadded, std::move (moved));
}

const PanelRegistry::Entry* PanelRegistry::find (const juce::String& name) const
{
    auto* r = record (name);
    return r != nullptr && r->added ? &r->entry : nullptr;
}

const PanelRegistry::Entry* PanelRegistry::forCommand (const juce::String& id) const
{
    for (auto& r : records)
        if (r->added && r->entry.commands.contains (id))
            return &r->entry;
    return nullptr;
}

bool PanelRegistry::perform (const juce::String& id)
{
    const auto* entry = forCommand (id);
    if (entry == nullptr)
        return false;
    // The result says that an entry has the id, not that a panel appeared.
    if (entry->onCommand != nullptr)
        entry->onCommand();
    else
        show (entry->name);
    return true;
}

juce::Component* PanelRegistry::get (juce::StringRef name) const
{
    auto* r = record (name);
    return r != nullptr ? r->panel.get() : nullptr;
}

void PanelRegistry::show (const juce::String& name)
{
    auto* r = record (name);
    if (r == nullptr || ! r->added)
        return;
    if (r->entry.open != nullptr)
        r->entry.open();
    else
        place (name);
}

void PanelRegistry::setPlacer (Place p, std::function<void (juce::Component&)> putThere)
{
    // An empty function brings back the plain setVisible for that place.
    placers[(size_t) p] = std::move (putThere);
}

juce::Component* PanelRegistry::make (juce::StringRef name)
{
    auto* r = record (name);
    if (r == nullptr)
        return nullptr;
    // The factory runs only while the panel is missing. A panel put in through a slot is returned
    // as it is, even without an added entry.
    if (r->panel == nullptr && r->added && r->entry.factory != nullptr)
        r->panel = r->entry.factory();
    return r->panel.get();
}

juce::Component* PanelRegistry::place (juce::StringRef name)
{
    auto* panel = make (name);
    if (panel == nullptr)
        return nullptr;
    // The record is known to exist, since make returned a panel. The enum value is the index, so a
    // new Place needs a larger placers array.
    if (const auto& putThere = placers[(size_t) record (name)->entry.place])
        putThere (*panel);
    else
        panel->setVisible (true);
    return panel;
}

void PanelRegistry::tearDown (Teardown step, const std::function<void (const juce::String&)>& heard)
{
    for (auto& r : records)
    {
        if (! r->added || r->entry.teardown != step)
            continue;
        // Neither callback may add a record, not even by asking storage for an unknown name, since
        // that could invalidate this loop's iterators.
        if (heard != nullptr)
            heard (r->entry.name);
        if (r->entry.giveUp != nullptr)
            r->entry.giveUp();
        // Freed after giveUp, which may still use the panel. The entry stays, so a later make
        // would build the panel again.
        r->panel.reset();
    }
}

juce::StringArray PanelRegistry::teardownOrder (Teardown step) const
{
    juce::StringArray names;
    for (auto& r : records)
        if (r->added && r->entry.teardown == step)
            names.add (r->entry.name);
    return names;
}

std::vector<const PanelRegistry::Record*> PanelRegistry::inSetOrder (const juce::StringArray& order) const
{
    // With keys a, b and c registered in that order, an order of b, a gives b, a, c.
    std::vector<const Record*> list;
    for (const auto& key : order)
        for (auto& r : records)
            if (r->added && r->entry.setKey == key)
                list.push_back (r.get());
    for (auto& r : records)
        if (r->added && r->entry.setKey.isNotEmpty() && ! order.contains (r->entry.setKey))
            list.push_back (r.get());
    return list;
}

void PanelRegistry::captureWindows (juce::DynamicObject& set, const juce::StringArray& order) const
{
    for (const auto* r : inSetOrder (order))
    {
        const auto* window = r->panel.get();
        // A window never built counts as hidden, so saving a set builds nothing.
        set.setProperty (r->entry.setKey, window != nullptr && window->isVisible() ? WindowSets::boundsText (window->getBounds()) : juce::String());
    }
}

void PanelRegistry::applyWindows (const juce::var& set, const juce::StringArray& order)
{
    for (const auto* r : inSetOrder (order))
    {
        if (r->entry.inWindowSet != nullptr && ! r->entry.inWindowSet())
            continue;
        const auto name = r->entry.name;
        // Both lambdas look the panel up by name when called, because show may build the window in
        // between. A panel that is not a DocumentWindow reads as null.
        WindowSets::applyWindowEntry (
            set, r->entry.setKey, [this, name]
            { return get<juce::DocumentWindow> (name); },
            [this, name]
            { show (name); });
    }
}
