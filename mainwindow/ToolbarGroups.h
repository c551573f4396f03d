#pragma once

// The toolbar's twelve groups: their table, the order reader, the slots each
// group takes in a row and the ids of the toolbar menu. Pure rules, tested
// without a window; MainComponent places its widgets with them. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace ToolbarGroups
{
/** A row of the group table: its id and its menu label (untranslated). */
struct Group
{
    const char* id;
    const char* label;
};

/** The twelve groups in table order (the menu's order and the fallback order). */
const std::array<Group, 12>& table();
/** The index of an id in the table, -1 for any other id ("panic" and "none" among them). */
int indexOf (const juce::String& id);

/** Where a group sits: hidden wins over the bottom row. */
enum class Row
{
    hidden = 0,
    top = 1,
    bottom = 2
};
Row rowOf (const juce::String& id, const juce::StringArray& hidden, const juce::StringArray& bottom);

/** Row heights and the window's frame bands. */
constexpr int topBarHeight = 32, bottomRowHeight = 28, topRowInset = 6, groupRowLeftInset = 8, helpSlotWidth = 26;

/** One slot of a group: a box width wide (the height follows the kind), then a gap. */
struct Slot
{
    enum class Height
    {
        button, ///< 22 pixels
        rowLess2, ///< the row height less 2
        rowLess4 ///< the row height less 4
    };
    int width = 0;
    int gapAfter = 0;
    Height height = Height::button;
};

/** The status field's width when its text fits, and the most it widens to for a longer text. */
constexpr int statusFieldWidth = 170, statusFieldMaxWidth = 640;

/** The slots of a group's components, left to right (none for an unknown id; "panic" has one).
    The status group's last slot, the status field, is statusWidth wide. */
std::vector<Slot> slotsOf (const juce::String& id, int statusWidth = statusFieldWidth);

/** The width a group's boxes and the gaps between them take (its last gap not counted). */
int widthOf (const juce::String& id, int statusWidth = statusFieldWidth);

/** The status field's width for a text this wide: its usual width, or more for a longer text
    (a notice shown whole), up to the row's spare width and statusFieldMaxWidth. */
int statusWidthFor (float textWidth, int spareWidth);

/** Places slots from the left of row, consuming it: each box keeps its size and is centred in
    the slice it got, so a row that runs out of width lets late boxes overlap its right end. */
std::vector<juce::Rectangle<int>> placeSlots (const std::vector<Slot>& slots, juce::Rectangle<int>& row, int rowHeight);

/** The menu's ids: 2000 + 4i hidden, 2001 + 4i top, 2002 + 4i bottom; 2900 + 2i left, 2901 + 2i
    right; 1997 disable all, 1998 enable all, 1999 reset. */
enum class MenuIds
{
    disableAll = 1997,
    enableAll = 1998,
    reset = 1999,
    firstPlace = 2000,
    firstMove = 2900
};

/** What a chosen toolbar menu id asks for; none for an id outside the toolbar's ranges. */
struct MenuChoice
{
    enum class Kind
    {
        reset,
        enableAll,
        disableAll,
        place,
        move
    };
    Kind kind;
    int group = -1;
    Row row = Row::top; ///< for place
    int step = 0; ///< for move: -1 left, +1 right
};
std::optional<MenuChoice> decodeMenuId (int id);
} // namespace ToolbarGroups

/** The saved order with unknown ids and repeats dropped, then every group it lacks in table
    order: always the twelve ids once each. */
juce::StringArray normaliseToolbarOrder (const juce::StringArray& ids);
