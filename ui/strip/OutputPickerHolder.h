#pragma once

// The routing picker: a popup menu of custom rows through which a strip's
// outputs, inputs, captured applications and send targets are chosen. Unlike
// an ordinary menu a click on a row reports the choice and leaves the menu
// open (so several routes can be ticked in one visit); entries can sit in
// titled groups (each a submenu) and sections; a right-click on a row asks
// for a rename; after a submenu action or a rename the picker reopens itself
// at the same place. It knows nothing of strips: the entries and callbacks
// its user fills in decide everything, and onChoose decides what a choice
// means (the ticks show whatever selectedIds holds afterwards).
//
// Lifetime: made with shared ownership; the open menu's result callback, its
// rows and every posted reopen hold the holder, its users' callbacks only a
// weak pointer. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One choice of the picker, copied from one item of a choice box's list. */
struct OutputPickerEntry
{
    juce::String text;
    int id = 0;
    bool enabled = true;
    /** Separator entries are never shown: the picker makes its own separators. */
    bool separator = false;
    /** A list heading; never shown either. */
    bool heading = false;
    /** Said after the row's title (a target that is not heard, say), and the row's tooltip. */
    juce::String mark, tooltip;
};

class OutputPickerHolder : public std::enable_shared_from_this<OutputPickerHolder>
{
public:
    using Entry = OutputPickerEntry;

    /** Submenu item ids start here. */
    static constexpr int firstSubmenuId = 3000000;
    static constexpr int rowHeight = 30;
    static constexpr int rowTextPadding = 56;

    std::function<void (int id, std::function<void()> done)> onRename;
    std::function<void()> onRefresh;
    std::function<bool (int id)> hasSubmenu;
    std::function<std::unique_ptr<juce::PopupMenu> (int id)> buildSubmenu;
    std::function<void (int result, std::function<void()> reopen)> onSubmenuResult;
    std::function<bool (int id)> canRename;
    std::function<juce::String (int id)> displayName;
    std::function<int (int id)> groupOf;
    std::vector<juce::String> groupNames;
    std::function<int (int id)> sectionOf;
    std::vector<Entry> entries;
    std::vector<int> selectedIds;
    int minWidth = 0;
    /** Required: a row was chosen. */
    std::function<void (int id)> onChoose;
    juce::Rectangle<int> targetArea;
    std::vector<juce::Component::SafePointer<juce::Component>> liveRows;

    /** Stores the area, builds the menu and shows it without blocking. */
    void launch (juce::Rectangle<int> screenArea);
    /** Replaces the entries and ticks and repaints the rows of the open menu. */
    void setEntries (std::vector<Entry> newEntries, std::vector<int> newSelectedIds);
    /** The menu launch shows (its rows join liveRows). */
    juce::PopupMenu buildMenu();
    /** What the open menu's result does: submenu results, reopening after a chosen row. */
    void handleResult (int result);
    /** How many times the picker was shown (a reopen counts). */
    int launchCount = 0;

    /** The entry at an index; an index past the end reads as an empty entry (id 0). */
    Entry entryAt (int index) const;
    bool isSelected (int id) const;
    juce::String rowTitle (int index) const;
    bool opensSubmenu (int index) const;
    /** Posts a launch at targetArea. */
    void postReopen();
    /** The done callback of a rename: closes the menus, refreshes, reopens. */
    std::function<void()> renameDone();

    class Item;
    class GroupHeader;

private:
    void addRow (juce::PopupMenu& menu, int index);
};

/** One entry's row. The menu never closes itself because of a row. */
class OutputPickerHolder::Item : public juce::PopupMenu::CustomComponent, public juce::TooltipClient
{
public:
    Item (std::shared_ptr<OutputPickerHolder> holder, int entryIndex);

    juce::String getTooltip() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    std::shared_ptr<OutputPickerHolder> holder;
    int entryIndex;
    bool popupPress = false;
};

/** The row that opens one group's submenu; ticked while an entry of the group is ticked. */
class OutputPickerHolder::GroupHeader : public juce::PopupMenu::CustomComponent
{
public:
    GroupHeader (std::shared_ptr<OutputPickerHolder> holder, int group);

    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;
    bool groupTicked() const;

    std::shared_ptr<OutputPickerHolder> holder;
    int group;
};
