#pragma once

// ui/strip: the menus of one channel strip's insert slots: the effect menu of
// each slot's chooser (built when it first opens, rebuilt when its selection
// or the known plug-ins change), the right-click menu of a used slot, the
// effect menu an editor window opens for its slot, and the plug-in search
// popup the search entries open. The strip holds one, built over its
// channel, its insert section, its learn names and a Host the strip answers.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

class Channel;
class InsertsSection;
class StripIdentity;
namespace PluginSearch
{
struct Entry;
}

class StripInsertMenus
{
public:
    /** What the insert menus ask of the strip they belong to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: what a menu's or the search popup's result finds gone
            through a SafePointer once the popup has closed. */
        virtual juce::Component& controlsParent() = 0;
        /** Runs a channel item id of a slot menu (StripSelection's channel commands) on the
            strip; false when id is none. */
        virtual bool performChannelCommand (int id) = 0;
    };

    /** Over the strip's channel, insert section, learn names and host; all outlive this. */
    StripInsertMenus (Channel& channel, InsertsSection& insertsSection, const StripIdentity& identity, Host& host)
        : channel (channel), insertsSection (insertsSection), identity (identity), stripHost (host)
    {
    }

    // ---- the effect menu of a slot's chooser (StripInsertMenus.cpp) ----------------------------
    /** Rebuilds the effect menu of an insert slot (0..3); the least form marks it built. */
    void refreshInsertSlotMenu (int slot);
    /** Fills an emptied chooser of slot with the built-in and plug-in items. */
    void buildInsertMenu (juce::ComboBox& box, int slot, int currentId);
    /** Whether each insert slot's effect menu has been built, for which selected id, and how often. */
    std::array<bool, 4> insertMenuBuilt {};
    std::array<int, 4> insertMenuBuiltForId {};
    std::array<int, 4> insertMenuBuilds {};

    // ---- the plug-in search popup (StripInsertSearch.cpp) ----------------------------------------
    /** Opens the plug-in search popup for slot k from a search entry of its menu. */
    void openInsertSearch (int k, int command);
    /** What the search popup of slot k offers. */
    std::vector<PluginSearch::Entry> insertSearchEntries (int k) const;

    // ---- the slot menu and the editor's effect menu (StripSlotMenu.cpp) --------------------------
    /** The slot menu of a used insert slot (bypass, its learn, the channel items); false when empty. */
    bool showInsertSlotMenu (int k);
    juce::PopupMenu buildInsertSlotMenu (int k) const;
    void handleInsertSlotMenuResult (int k, int result);
    /** The effect menu of slot k, opened from its editor window's insert-menu button. */
    void showInsertMenuFrom (int k, juce::Component* anchor);
    /** A choice r in that menu (c: the slot's id when it opened). */
    void handleInsertMenuFromResult (int k, int c, int r);
    /** The last menu the slot menus built (tests and pictures look at it). */
    std::optional<juce::PopupMenu> lastSlotMenu;

private:
    Channel& channel;
    InsertsSection& insertsSection;
    const StripIdentity& identity;
    Host& stripHost;

    JUCE_DECLARE_NON_COPYABLE (StripInsertMenus)
};
