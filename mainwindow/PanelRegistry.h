#pragma once

// The main window's panels, kept in one place: every docked, railed or
// floating panel of the main window (the Meter Strip, the Channels list, the
// pads, the compact player, the Visualiser, the rooms panel, the Media window
// and the rest) is an entry here. An entry says where the panel lives, which
// step of the window's teardown it goes in, the key of its bounds in a window
// set and the commands that show it; the registry owns the panel itself, so
// the window reaches it by its typed key (registry[key], a Slot) or by name.
// A panel with a factory is built by the registry when it is first asked for
// and put where its entry's place says, through the owner's placer for that
// place (make, place); a command of an entry runs through the registry
// (perform), and a registry handed the owner's command table answers there
// every id its entries have.
//
// The entries are added in one list (MainPanels.cpp), in the order the
// teardown gives them up: within a step, the registry tears down in the
// order of registration. A window set's bounds are saved and applied by key,
// for each entry that has one.
//
// Message thread only.

#include "mainwindow/commands/CommandTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class PanelRegistry
{
public:
    /** Where a panel lives. */
    enum class Place
    {
        dock, ///< a child of the main window's content, beside or under the mixer
        rail, ///< a panel of the right sidebar
        floating ///< a window of its own
    };

    /** The steps of the main window's teardown that give up panels, in the order it runs them. */
    enum class Teardown
    {
        beforeHooksEmptied, ///< before the hooks are emptied
        beforeClient, ///< the panels that hold the online client's actions
        rooms, ///< the rooms panel
        remoteHelp, ///< after the remote help session
        docks, ///< the docks leave the right column and the content
        windows, ///< the windows left after the audio device closed
        members ///< with the owner's members, where its MembersTeardown member stands
    };

    struct Entry
    {
        /** Unique among the entries; slots find their panel by it. */
        juce::String name;
        Place place = Place::floating;
        Teardown teardown = Teardown::windows;
        /** The key of the window's bounds in a window set; empty when a set does not carry it. */
        juce::String setKey;
        /** The command ids that show the panel (or place it: see onCommand). */
        juce::StringArray commands;
        /** What its commands do when that is more than showing it (a toggle, a channel made
            first); empty: show(). */
        std::function<void()> onCommand;
        /** Builds the panel when none exists and it is asked for (make, place, show); may be
            empty. */
        std::function<std::unique_ptr<juce::Component>()> factory;
        /** Shows the panel as its commands do; when empty, show() places it. */
        std::function<void()> open;
        /** Run at its teardown step before the panel is freed: it leaves its parent, and what
            points at it is cleared. An entry may own no panel and only do this. */
        std::function<void()> giveUp;
        /** Whether a window set's bounds apply to it now (a docked panel has no window); empty
            means always. */
        std::function<bool()> inWindowSet;
    };

    PanelRegistry() = default;
    /** A registry whose entries' commands the table runs (after the table's own entries). */
    explicit PanelRegistry (CommandTable& commands);
    PanelRegistry (const PanelRegistry&) = delete;
    PanelRegistry& operator= (const PanelRegistry&) = delete;
    ~PanelRegistry();

    /** Adds an entry, after those already added; an entry of the same name is replaced in place
        (its panel kept). */
    void add (Entry entry);
    const Entry* find (const juce::String& name) const;
    /** The entry one of whose commands is id, or null. */
    const Entry* forCommand (const juce::String& id) const;
    /** Runs command id for the first entry that has it: its onCommand, else show(); false when
        none has it. */
    bool perform (const juce::String& id);

    /** The panel of an entry, or null while none is built. */
    juce::Component* get (juce::StringRef name) const;
    template <typename T>
    T* get (juce::StringRef name) const
    {
        return dynamic_cast<T*> (get (name));
    }
    /** Shows a panel: its open function, else place(). */
    void show (const juce::String& name);

    /** Sets what puts a panel in a place (a dock's panel becomes a child of the owner's content,
        a floating window comes to the front); a place without one shows the panel. */
    void setPlacer (Place place, std::function<void (juce::Component&)> putThere);
    /** The panel of an entry, built by its factory when there is none, and not yet placed; null
        when there is neither. */
    juce::Component* make (juce::StringRef name);
    /** The panel of an entry, made when there is none, put in its entry's place: every call puts
        it there again (a window comes to the front once more). */
    juce::Component* place (juce::StringRef name);

    /** Gives up the panels of one teardown step, in the order they were added: each entry's
        giveUp runs, then its panel is freed. heard (may be empty) hears each entry's name. */
    void tearDown (Teardown step, const std::function<void (const juce::String&)>& heard = {});

    /** The entries of one teardown step, in the order it gives them up. */
    juce::StringArray teardownOrder (Teardown step) const;

    /** Writes the bounds of every entry with a window-set key into set: the window's bounds when
        it is shown, "" otherwise. Keys in order come first in that order, the others after them
        in the order of registration. */
    void captureWindows (juce::DynamicObject& set, const juce::StringArray& order) const;
    /** Applies a set's bounds to every entry with a key whose inWindowSet holds, in the same
        order as captureWindows: no size closes a shown window, otherwise it is opened and
        moved there. */
    void applyWindows (const juce::var& set, const juce::StringArray& order);

    /** The storage of a panel, made with an empty entry of that name when there is none yet
        (so a const registry may make one too: the panels are the owner's, not the registry's
        state). */
    std::unique_ptr<juce::Component>& storage (juce::StringRef name) const;

    /** Runs the members step of the teardown when it goes: a member of the owner, declared
        where those panels go among the owner's other members. */
    class MembersTeardown
    {
    public:
        explicit MembersTeardown (PanelRegistry& r) : registry (r) {}
        ~MembersTeardown() { registry.tearDown (Teardown::members); }
        MembersTeardown (const MembersTeardown&) = delete;
        MembersTeardown& operator= (const MembersTeardown&) = delete;

    private:
        PanelRegistry& registry;
    };

    /** A panel's name with the type of its panel: declared once beside the panel's
        registration, so the owner's code reaches the panel as that type by it. */
    template <typename T>
    struct Key
    {
        const char* name;
    };

    /** A typed view of one entry's panel, for the owner's code: reads and writes like a
        std::unique_ptr<T>, but the registry holds the panel. A slot is a handle: it stays
        valid as long as the registry. */
    template <typename T>
    class Slot
    {
    public:
        Slot (const PanelRegistry& registry, juce::StringRef name) : held (registry.storage (name)) {}
        Slot (const Slot&) = delete;
        Slot& operator= (const Slot&) = delete;

        T* get() const noexcept { return static_cast<T*> (held.get()); }
        T* operator->() const noexcept { return get(); }
        T& operator*() const noexcept { return *get(); }
        explicit operator bool() const noexcept { return held != nullptr; }

        template <typename U>
        Slot& operator= (std::unique_ptr<U> panel)
        {
            static_assert (std::is_base_of_v<T, U>);
            held = std::move (panel);
            return *this;
        }
        Slot& operator= (std::nullptr_t)
        {
            held.reset();
            return *this;
        }
        void reset() { held.reset(); }
        /** Takes the panel out of the registry. */
        std::unique_ptr<T> take() { return std::unique_ptr<T> (static_cast<T*> (held.release())); }

        friend bool operator== (const Slot& slot, std::nullptr_t) noexcept { return slot.held == nullptr; }
        friend bool operator!= (const Slot& slot, std::nullptr_t) noexcept { return slot.held != nullptr; }

    private:
        std::unique_ptr<juce::Component>& held;
    };

    /** The panel of a key (registry[PanelNames::padWindow]->...). */
    template <typename T>
    Slot<T> operator[] (Key<T> key) const
    {
        return Slot<T> (*this, key.name);
    }
    /** make() and place() by key, as the key's type. */
    template <typename T>
    T* make (Key<T> key)
    {
        return static_cast<T*> (make (key.name));
    }
    template <typename T>
    T* place (Key<T> key)
    {
        return static_cast<T*> (place (key.name));
    }

private:
    struct Record
    {
        Entry entry;
        std::unique_ptr<juce::Component> panel;
        bool added = false;
    };
    Record* record (juce::StringRef name) const;
    std::vector<const Record*> inSetOrder (const juce::StringArray& order) const;

    std::function<void (juce::Component&)> placers[3];

    /** In the order of add(); records made by storage() alone come after, unregistered. */
    mutable std::vector<std::unique_ptr<Record>> records;
    /** The commands leave the table before the panels go. */
    std::unique_ptr<CommandTable::Entries> commandEntries;
};
