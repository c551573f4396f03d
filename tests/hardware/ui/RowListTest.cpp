// The device rows: selection with Shift and Ctrl, dragging the selected block
// by its handle, the move steps, the tick and clock columns with the master
// fix-up, and the accessibility proxies (rebuilt after a paint, acting on a
// later turn, keeping the focused index).

#include "HardwareWindowFixtures.h"

#include "hardware/ui/RowList.h"

#include <gtest/gtest.h>

using HardwareUi::RowList;

namespace
{
// Exercises RowList without the window around it: rows are filled in directly, mouse events are
// sent at computed points, and the resulting order, ticks, selection, anchor and master are read
// back. The points depend on the size set by fill() and on the list's own rowTop and rowPitch, so
// a layout change mostly shows up in the x constants and the literal pixel cases. Changes made by
// the mouse take effect at once, whereas proxy actions and the proxy rebuild after a paint need
// the message loop pumped first. Most tests also count onChange calls or check the master, which
// is held by row name and not by index.
constexpr int listWidth = 590;

/** Rows "A".."E" (count of them), all connected and unticked. */
void fill (RowList& list, int count)
{
    // Clearing first makes a second fill start over. The height below keeps room for one row even
    // when count is 0.
    list.rows.clear();
    for (int i = 0; i < count; ++i)
    {
        RowList::Row row;
        row.name = juce::String::charToString ((juce::juce_wchar) ('A' + i));
        row.ins = 2;
        row.outs = 2;
        list.rows.push_back (row);
    }
    list.setSize (listWidth, RowList::rowPitch * std::max (1, count) + 4);
}

// Joins the names in list order, so a whole arrangement compares as one string such as "BCADE".
juce::String order (const RowList& list)
{
    juce::String s;
    for (auto& row : list.rows)
        s << row.name;
    return s;
}

// A point 18 pixels below the row's top edge, well inside the row. With a top of 2 and a pitch of
// 40, row 3 gives 2 + 120 + 18 = 140.
juce::Point<int> rowPoint (int index, int x) { return { x, RowList::rowTop + RowList::rowPitch * index + 18 }; }

// One x for each zone of a row that reacts differently to a press. clockX is 590 - 60 = 530,
// inside the clock strip that runs from 490 to 584.
constexpr int handleX = 20, checkX = 50, bodyX = 200, clockX = listWidth - 60;

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
} // namespace

TEST (RowList, rows_are_found_by_pitch_with_a_margin_above_the_first)
{
    RowList list;
    fill (list, 3);
    // The edges at 42 and 122 lie two rows apart, so the pitch is 40 and the first row starts at
    // 2. The margin fits a division that rounds toward zero: (-37 - 2) / 40 is still 0, while (-38
    // - 2) / 40 is -1. At 122 the division gives 3, past the last of three rows.
    const struct
    {
        int y, row;
    } cases[] = { { -38, -1 }, { -37, 0 }, { 1, 0 }, { 41, 0 }, { 42, 1 }, { 121, 2 }, { 122, -1 } };
    for (auto& c : cases)
        EXPECT_EQ (list.rowAt ({ 100, c.y }), c.row) << "y " << c.y;
}

TEST (RowList, ctrl_clicked_rows_dragged_by_a_handle_land_together_at_the_drop_slot)
{
    // A and D are selected, which leaves B, C and E. Dropping on row 3 puts the block after B and
    // C, giving BC+AD+E, and it makes no difference whether the slot is above or below D, as D
    // itself is lifted out. Even a press and release without movement gathers the block. The far
    // values 10000 and -50 stand for the two end slots.
    const struct
    {
        const char* what;
        bool drags;
        int releaseY;
        const char* expected;
    } cases[] = {
        { "release without moving", false, rowPoint (3, 0).y, "BCADE" },
        { "release a little lower on the same row", true, rowPoint (3, 0).y + 12, "BCADE" },
        { "drag below the last row", true, 10000, "BCEAD" },
        { "drag above the first row", true, -50, "ADBCE" },
    };
    for (auto& c : cases)
    {
        RowList list;
        fill (list, 5);
        int changes = 0;
        list.onChange = [&]
        { ++changes; };
        hwtest::press (list, rowPoint (0, bodyX), ctrl);
        hwtest::press (list, rowPoint (3, bodyX), ctrl);
        EXPECT_FALSE (list.isDragging()) << c.what << ": a Ctrl-click never starts a drag";
        // A plain press on the handle of a selected row has to keep the whole selection, or only D
        // would move. The same press on the row's body would select that row alone.
        hwtest::press (list, rowPoint (3, handleX));
        ASSERT_TRUE (list.isDragging()) << c.what;
        if (c.drags)
            hwtest::drag (list, { handleX, c.releaseY });
        hwtest::release (list, { handleX, c.releaseY });
        EXPECT_EQ (order (list), c.expected) << c.what;
        EXPECT_FALSE (list.isDragging()) << c.what;
        EXPECT_EQ (changes, 4) << c.what << ": three presses and the drop";
        juce::String selected;
        for (auto& row : list.rows)
            if (row.selected)
                selected << row.name;
        EXPECT_EQ (selected, "AD") << c.what << ": the block stays selected";
    }
}

TEST (RowList, move_steps_the_selected_block_and_stops_at_the_ends)
{
    // Each selected row swaps with an unselected neighbour, and a row held at the end also holds
    // the selected one behind it: with A and B selected, a step up changes nothing. Rows apart
    // move separately, so B and D going up turn ABCDE into BADCE. Adjacent rows pass their
    // neighbour together, as C and D both pass B to give ACDBE.
    const struct
    {
        int direction;
        std::vector<int> selected;
        const char* expected;
    } cases[] = {
        { -1, { 0, 1 }, "ABCDE" },
        { -1, { 1, 3 }, "BADCE" },
        { -1, { 2, 3 }, "ACDBE" },
        { 1, { 3, 4 }, "ABCDE" },
        { 1, { 0, 2 }, "BADCE" },
        { 1, { 1, 2 }, "ADBCE" },
    };
    for (auto& c : cases)
    {
        RowList list;
        fill (list, 5);
        // The flags are set directly, not by presses, and the counter is installed afterwards, so
        // the single change counted belongs to move().
        for (int i : c.selected)
            list.rows[(size_t) i].selected = true;
        int changes = 0;
        list.onChange = [&]
        { ++changes; };
        list.move (c.direction);
        EXPECT_EQ (order (list), c.expected) << "direction " << c.direction;
        EXPECT_EQ (changes, 1) << "also when nothing moved";
    }
}

TEST (RowList, shift_selects_a_range_from_the_anchor_and_plain_clicks_select_one)
{
    RowList list;
    fill (list, 5);
    hwtest::press (list, rowPoint (3, bodyX), shift);
    EXPECT_EQ (list.getAnchor(), 3) << "Shift without an anchor selects like a plain click";
    EXPECT_FALSE (list.isDragging());
    // The range runs from the anchor 3 back to row 1, so the clicked row may lie above the anchor,
    // and both ends are included.
    hwtest::press (list, rowPoint (1, handleX), shift);
    EXPECT_FALSE (list.isDragging()) << "a Shift press on the handle never drags";
    std::vector<bool> selected;
    for (auto& row : list.rows)
        selected.push_back (row.selected);
    EXPECT_EQ (selected, (std::vector<bool> { false, true, true, true, false }));
    EXPECT_EQ (list.getAnchor(), 3) << "the anchor stays";

    hwtest::press (list, rowPoint (2, bodyX));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (list.rows[(size_t) i].selected, i == 2) << "a plain click on the body of a selected row selects it alone";

    hwtest::press (list, rowPoint (2, handleX), alt);
    EXPECT_TRUE (list.isDragging()) << "Alt is no modifier here";
    // Dropping a single row on its own place must leave the order as it was.
    hwtest::release (list, rowPoint (2, handleX));
    EXPECT_EQ (order (list), "ABCDE");
}

TEST (RowList, the_check_box_ticks_connected_rows_and_keeps_the_master_on_a_used_row)
{
    RowList list;
    fill (list, 4);
    // Starts from a state that breaks the rule on purpose: B is used but no master is set. That
    // makes the fix-up visible even when the press itself ticks nothing.
    list.rows[1].used = true;
    list.rows[2].connected = false;
    list.master = "";
    int changes = 0;
    list.onChange = [&]
    { ++changes; };

    hwtest::press (list, rowPoint (2, checkX));
    EXPECT_FALSE (list.rows[2].used) << "a row that is not connected is never ticked";
    EXPECT_EQ (list.master, "B") << "but the master fix-up runs";
    EXPECT_EQ (changes, 1);

    // A tick on a selected row switches every selected connected row.
    list.rows[0].selected = list.rows[2].selected = list.rows[3].selected = true;
    // A goes from off to on, and D takes A's new state. C is selected too but is skipped because
    // it is not connected.
    hwtest::press (list, rowPoint (0, checkX));
    EXPECT_TRUE (list.rows[0].used);
    EXPECT_FALSE (list.rows[2].used);
    EXPECT_TRUE (list.rows[3].used);
    EXPECT_FALSE (list.rows[1].selected) << "a click in the box changes no selection";

    list.master = "D";
    // D and A are both selected, so both are unticked and B is the only used row left. Had A
    // stayed ticked, it would come first and become the master instead.
    hwtest::press (list, rowPoint (3, checkX));
    EXPECT_EQ (list.master, "B") << "unticking the master moves it to the first used row";
    // B is not selected, so its box switches B alone.
    hwtest::press (list, rowPoint (1, checkX));
    EXPECT_FALSE (list.rows[1].used);
    EXPECT_EQ (list.master, "") << "nothing used: no master";
}

TEST (RowList, the_clock_column_ticks_and_makes_master_only_on_connected_rows)
{
    RowList list;
    fill (list, 3);
    list.rows[0].used = true;
    list.master = "A";
    list.rows[2].connected = false;

    // One press in the strip does two things, ticking B and taking the master from A, so the
    // master is a used row without a separate click in the box.
    hwtest::press (list, rowPoint (1, clockX));
    EXPECT_TRUE (list.rows[1].used);
    EXPECT_EQ (list.master, "B");
    EXPECT_FALSE (list.rows[1].selected);

    hwtest::press (list, rowPoint (2, clockX));
    EXPECT_EQ (list.master, "B") << "the strip of a row that is not connected only selects";
    EXPECT_TRUE (list.rows[2].selected);
    EXPECT_FALSE (list.rows[2].used);
}

TEST (RowList, a_paint_builds_three_proxies_per_row_and_their_actions_run_later)
{
    RowList list;
    fill (list, 3);
    list.rows[2].connected = false;
    list.rows[0].used = true;
    list.master = "A";
    juce::Image image (juce::Image::ARGB, listWidth, list.getHeight(), true);
    {
        juce::Graphics g (image);
        // Painting into an image needs no window on screen. The inner block ends the Graphics
        // object before the message loop is pumped.
        list.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (list.getProxies().isEmpty()) << "built on a later turn";
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return list.getProxies().size() == 9; }));

    // Three proxies follow one another for each row: the row itself, its check box, its clock. The
    // index is 3 * row + column, so 7 is the check box of row 2 and 5 the clock of row 1.
    auto& proxies = list.getProxies();
    EXPECT_EQ (proxies[6]->getTitle(), "C (not connected), 2 inputs, 2 outputs");
    EXPECT_EQ (proxies[7]->getTitle(), "Use C (not connected)");
    EXPECT_EQ (proxies[2]->getTitle(), "Clock master A");
    // Row 1 starts at 2 + 40 = 42. The proxy leaves 4 pixels free at each side, so its width is
    // 582.
    EXPECT_EQ (proxies[3]->getBounds(), juce::Rectangle<int> (4, 42, listWidth - 8, 36));
    EXPECT_EQ (proxies[5]->getBounds(), juce::Rectangle<int> (listWidth - 100, 42, 94, 36));
    EXPECT_TRUE (proxies[2]->getSpec().isOn()) << "A is the master";
    EXPECT_FALSE (proxies[5]->getSpec().isOn());

    int changes = 0;
    list.onChange = [&]
    { ++changes; };
    proxies[4]->getSpec().onPress();
    EXPECT_FALSE (list.rows[1].used) << "the action is posted";
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (list.rows[1].used);
    EXPECT_EQ (changes, 1);

    // Both actions wait in the queue and run in one pump. The clock action needs no tick of its
    // own here, as B was ticked just before.
    proxies[5]->getSpec().onPress();
    proxies[3]->getSpec().onPress();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (list.master, "B");
    EXPECT_TRUE (list.rows[1].selected);
    EXPECT_EQ (list.getAnchor(), 1);

    // An action whose row is gone by the time it runs does nothing.
    proxies[7]->getSpec().onPress();
    // The row goes after the press but before the pump, so the queued action meets a list of two
    // rows while it still refers to row 2. It has to check for the row when it runs, not when it
    // is posted.
    list.rows.pop_back();
    EXPECT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (list.rows.size(), 2u);
}

TEST (RowList, a_rebuild_keeps_the_keyboard_focus_on_the_same_proxy_index)
{
    RowList list;
    fill (list, 4);
    // Keyboard focus needs a component that is showing in a desktop window, so this test puts the
    // list on the desktop itself.
    list.addToDesktop (0);
    list.setVisible (true);
    list.toFront (true);
    list.rebuildProxies();
    ASSERT_EQ (list.getProxies().size(), 12);
    list.getProxies()[7]->grabKeyboardFocus();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return list.getProxies()[7]->hasKeyboardFocus (false); }));

    // The changed tick is what tells the new proxy from the old: focus alone would also hold if
    // nothing had been rebuilt, but isOn() below must show the new state.
    list.rows[2].used = true;
    list.rebuildProxies();
    ASSERT_EQ (list.getProxies().size(), 12);
    EXPECT_TRUE (list.getProxies()[7]->hasKeyboardFocus (false)) << "the check proxy of row 2 again";
    EXPECT_TRUE (list.getProxies()[7]->getSpec().isOn());
    list.removeFromDesktop();
}

TEST (RowList, rows_paint_dimmed_when_not_connected_and_the_master_shows_its_clock_dot)
{
    RowList list;
    fill (list, 2);
    list.rows[0].used = true;
    list.master = "A";
    // Row 1 is set to used and not connected directly, since a press on the box never ticks such a
    // row.
    list.rows[1].used = true;
    list.rows[1].connected = false;
    juce::Image image (juce::Image::ARGB, listWidth, list.getHeight(), true);
    {
        juce::Graphics g (image);
        list.paintEntireComponent (g, false);
    }
    // Samples one pixel inside the box, at (44, 14) for row 0 and (44, 54) for row 1.
    const auto tickBox = [&] (int row)
    { return image.getPixelAt (44, RowList::rowTop + RowList::rowPitch * row + 12); };
    EXPECT_EQ (tickBox (0).getARGB(), 0xff70a0e0u) << "a used row's box is filled in the accent";
    // The pixel stays opaque although the accent is weakened, because it is blended over a
    // background already painted there.
    EXPECT_LT (std::abs (tickBox (1).getFloatAlpha() - 1.0f), 0.01f) << "the row background shows through";
    EXPECT_NE (tickBox (1).getARGB(), 0xff70a0e0u) << "the accent at half strength";
    const auto dot = image.getPixelAt (listWidth - 89, RowList::rowTop + 18);
    EXPECT_EQ (dot.getARGB(), 0xff70a0e0u) << "the clock dot of the master";
    // B is used but is not the master, so the same spot one row lower, at y = 60, must not show
    // the accent.
    const auto noDot = image.getPixelAt (listWidth - 89, RowList::rowTop + RowList::rowPitch + 18);
    EXPECT_NE (noDot.getARGB(), 0xff70a0e0u);
}
