#pragma once

// The main window's command table: a command id (the ids of the key bindings,
// the menus, the web remote and MIDI learn) to the function of the controller
// that performs it. Each controller fills the table with its own commands when
// it is built, through an Entries member that takes them out again when the
// controller goes, so a command never reaches a controller that is gone. Keys,
// menus, the shell and the web remote all run a command through perform().
// Message thread only.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class CommandTable
{
public:
    /** Runs a command; false when it did not act, so that a key can travel on. */
    using Action = std::function<bool()>;
    /** Runs a command of a family; rest is the id after the family's prefix. */
    using FamilyAction = std::function<bool (const juce::String& rest)>;
    /** Runs an id it knows (a registry of its own, such as the panels'); false otherwise. */
    using Lookup = std::function<bool (const juce::String& id)>;

    CommandTable() = default;
    CommandTable (const CommandTable&) = delete;
    CommandTable& operator= (const CommandTable&) = delete;

    /** One controller's commands in the table: a member of the controller, declared after what
        its commands use, so that they leave the table before any of it goes. */
    class Entries
    {
    public:
        explicit Entries (CommandTable& table);
        ~Entries();
        Entries (const Entries&) = delete;
        Entries& operator= (const Entries&) = delete;

        /** A command that always acts. */
        Entries& add (const juce::String& id, std::function<void()> run);
        /** A command that may decline (its function's result). */
        Entries& addChecked (const juce::String& id, Action run);
        /** Every id that starts with prefix ("windowset.") and has no entry of its own. */
        Entries& addFamily (const juce::String& prefix, FamilyAction run);
        /** Ids that no entry or family has, asked after every family. */
        Entries& addLookup (Lookup run);

    private:
        CommandTable& table;
    };

    /** Runs a command id: its own entry, else the family with the longest prefix it starts with,
        else the lookups in the order they were added. True when the id was known and acted
        on; false for an unknown id (ids are compared exactly, letter case included) and when
        the command declined. */
    bool perform (const juce::String& id) const;

    /** Whether an id has an entry or a family (the lookups are not asked). */
    bool has (const juce::String& id) const;

private:
    struct Entry
    {
        const Entries* owner;
        juce::String id;
        Action run;
    };
    struct Family
    {
        const Entries* owner;
        juce::String prefix;
        FamilyAction run;
    };
    struct LookupEntry
    {
        const Entries* owner;
        Lookup run;
    };

    const Family* familyOf (const juce::String& id) const;
    void removeEntriesOf (const Entries* owner);

    std::vector<Entry> entries;
    std::vector<Family> families;
    std::vector<LookupEntry> lookups;
};
