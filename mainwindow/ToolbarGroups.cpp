/*
 * Decides which toolbar groups exist, which row they sit in, how much width they take and what a
 * toolbar menu id means, without touching a widget. A group's position in table() is the number
 * that indexOf returns and decodeMenuId hands back, so moving a table entry changes which group a
 * menu id stands for. slotsOf supplies the sizes: widthOf adds them up, and placeSlots turns such
 * a list into boxes.
 */
#include "mainwindow/ToolbarGroups.h"

#include <cmath>

namespace ToolbarGroups
{
const std::array<Group, 12>& table()
{
    static const std::array<Group, 12> groups { {
        { "undo", "Undo / Redo" },
        { "channels", "Add / Delete Channel" },
        { "scenes", "Scenes" },
        { "pads", "Sample Pads" },
        { "meters", "Meter Strip" },
        { "visualiser", "Visualiser" },
        { "ducking", "Ducking" },
        { "transpose", "Key (Transpose)" },
        { "cpu", "CPU Meter" },
        { "status", "MIDI / Sample Rate / Device" },
        { "tempo", "Tap / BPM / Sync / UI Zoom" },
        { "theme", "Theme" },
    } };
    return groups;
}

int indexOf (const juce::String& id)
{
    const auto& groups = table();
    for (size_t i = 0; i < groups.size(); ++i)
        if (id == groups[i].id)
            return (int) i;
    return -1;
}

// An id in neither list sits in the top row.
Row rowOf (const juce::String& id, const juce::StringArray& hidden, const juce::StringArray& bottom)
{
    if (hidden.contains (id))
        return Row::hidden;
    return bottom.contains (id) ? Row::bottom : Row::top;
}

// Each entry reads width, gap after, height kind. The status field is held to at least
// statusFieldWidth, so a caller passing 100 still gets 170.
std::vector<Slot> slotsOf (const juce::String& id, int statusWidth)
{
    using H = Slot::Height;
    if (id == "undo")
        return { { 30, 2 }, { 30, 8 } };
    if (id == "channels")
        return { { 34, 2 }, { 34, 4 }, { 76, 8 } };
    if (id == "scenes")
        return { { 22, 0 }, { 150, 0 }, { 22, 8 }, { 46, 2 }, { 46, 8 } };
    if (id == "pads")
        return { { 44, 4 }, { 76, 8 } };
    if (id == "meters")
        return { { 68, 8 } };
    if (id == "visualiser")
        return { { 84, 8 } };
    if (id == "ducking")
        return { { 64, 8 } };
    if (id == "transpose")
        return { { 24, 0 }, { 52, 0 }, { 24, 8 } };
    if (id == "cpu")
        return { { 76, 4, H::rowLess2 } };
    if (id == "panic")
        return { { 52, 8 } };
    if (id == "status")
        return { { 40, 6, H::rowLess4 }, { 54, 6, H::rowLess4 }, { juce::jmax (statusFieldWidth, statusWidth), 8, H::rowLess4 } };
    if (id == "theme")
        return { { 22, 0 }, { 96, 0 }, { 22, 8 } };
    if (id == "tempo")
        return { { 38, 0 }, { 68, 2 }, { 54, 4 }, { 70, 8 } };
    return {};
}

// The last gap lies outside the group's boxes and is taken off again: "undo" sums to 30 + 2 + 30 +
// 8 = 70, less 8 gives 62. An unknown id has no slots and gives 0.
int widthOf (const juce::String& id, int statusWidth)
{
    int width = 0, lastGap = 0;
    for (const auto& slot : slotsOf (id, statusWidth))
    {
        width += slot.width + slot.gapAfter;
        lastGap = slot.gapAfter;
    }
    return width - lastGap;
}

int statusWidthFor (float textWidth, int spareWidth)
{
    // The label's border (5 pixels a side) and a pixel of slack for rounding.
    const int wanted = (int) std::ceil (textWidth) + 12;
    if (! (wanted > statusFieldWidth))
        return statusFieldWidth;
    // Spare pixels limit the growth: a text 200.3 wide wants 201 + 12 = 213, but with 30 to spare
    // the field gets 170 + 30 = 200. A negative spare width counts as 0.
    return juce::jmin (wanted, statusFieldMaxWidth, statusFieldWidth + juce::jmax (0, spareWidth));
}

std::vector<juce::Rectangle<int>> placeSlots (const std::vector<Slot>& slots, juce::Rectangle<int>& row, int rowHeight)
{
    std::vector<juce::Rectangle<int>> boxes;
    for (const auto& slot : slots)
    {
        const int h = slot.height == Slot::Height::button ? 22 : rowHeight - (slot.height == Slot::Height::rowLess2 ? 2 : 4);
        const auto slice = row.removeFromLeft (juce::jmin (slot.width, row.getWidth()));
        // Once the row runs short the slice is narrower than the slot. With 10 pixels left for a
        // slot of 30, the box starts 10 pixels before the slice and ends 10 after it.
        boxes.emplace_back (slice.getX() - (slot.width - slice.getWidth()) / 2, row.getY() + (row.getHeight() - h) / 2, slot.width, h);
        row.removeFromLeft (juce::jmin (slot.gapAfter, row.getWidth()));
    }
    return boxes;
}

std::optional<MenuChoice> decodeMenuId (int id)
{
    constexpr int groups = (int) std::tuple_size_v<std::decay_t<decltype (table())>>;
    if (id == (int) MenuIds::reset)
        return MenuChoice { MenuChoice::Kind::reset };
    if (id == (int) MenuIds::enableAll)
        return MenuChoice { MenuChoice::Kind::enableAll };
    if (id == (int) MenuIds::disableAll)
        return MenuChoice { MenuChoice::Kind::disableAll };
    // Four ids per group: 2006 gives place 6, so group 1 with remainder 2, the bottom row. Ids
    // below firstPlace turn negative and fail the lower bound.
    const int place = id - (int) MenuIds::firstPlace;
    if (place >= 0 && place < 4 * groups)
    {
        // The fourth id of each group is unused: it places the group in the top row.
        const int row = place % 4;
        return MenuChoice { MenuChoice::Kind::place, place / 4, row == 0 ? Row::hidden : row == 2 ? Row::bottom
                                                                                                  : Row::top };
    }
    // Two ids per group: 2905 gives move 5, so group 2 with remainder 1, a step to the right.
    const int move = id - (int) MenuIds::firstMove;
    if (move >= 0 && move < 2 * groups)
        return MenuChoice { MenuChoice::Kind::move, move / 2, Row::top, move % 2 == 1 ? 1 : -1 };
    return std::nullopt;
}
} // namespace ToolbarGroups

// Saved ids keep their order: "tempo", "foo", "tempo", "undo" becomes tempo, undo, then channels,
// scenes and the rest of the table. Matching is case-sensitive, so "Undo" is dropped and the group
// comes back in table order.
juce::StringArray normaliseToolbarOrder (const juce::StringArray& ids)
{
    juce::StringArray order;
    for (const auto& id : ids)
        if (ToolbarGroups::indexOf (id) >= 0)
            order.addIfNotAlreadyThere (id);
    for (const auto& group : ToolbarGroups::table())
        order.addIfNotAlreadyThere (group.id);
    return order;
}
