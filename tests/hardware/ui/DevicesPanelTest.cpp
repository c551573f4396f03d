// The devices panel: the rows it builds from the setup in use and the devices
// connected now, the master it starts with, the summary line, its height,
// and Apply, which posts the ticked connected rows even after the panel is
// gone.

#include "HardwareWindowFixtures.h"

#include "hardware/ui/DevicesPanel.h"

#include <gtest/gtest.h>

using HardwareUi::Panel;
using HardwareUi::RowList;

namespace
{
HardwareDialogInfo::Device connected (const juce::String& name, int ins, int outs, bool cable = false)
{
    return { name, ins, outs, cable };
}

// Flattens the rows into one string so that a single comparison covers order, counts and flags.
// Connected is the unmarked state; only its absence adds a word, "gone".
juce::String describe (const std::vector<RowList::Row>& rows)
{
    juce::StringArray parts;
    for (auto& r : rows)
        parts.add (r.name + " " + juce::String (r.ins) + "/" + juce::String (r.outs) + (r.used ? " used" : "")
                   + (r.connected ? "" : " gone") + (r.virtualCable ? " cable" : ""));
    return parts.joinIntoString (", ");
}

// Collects what Apply delivers. The callback captures this object by pointer, so it has to stay in
// place until the posted calls have run; the panel need not.
struct Posted
{
    std::vector<HardwareSetup> setups;
    std::function<void (const HardwareSetup&)> callback()
    {
        return [this] (const HardwareSetup& s)
        { setups.push_back (s); };
    }
};
} // namespace

TEST (DevicesPanel, rows_follow_the_setup_then_the_connected_devices_with_cables_last)
{
    HardwareDialogInfo info;
    // Desk is listed twice with different counts. The two entries become one row, which shows
    // 18/18 from the later entry and not the 2/2 saved in the setup.
    info.devices = { connected ("Cable A", 2, 2, true), connected ("Desk", 16, 16), connected ("Card", 4, 6),
                     connected ("Desk", 18, 18), connected ("Phone", 1, 0) };
    info.setup.devices = { { "Old Box", 8, 8 }, { "Desk", 2, 2 } };
    info.setup.master = "Old Box";

    Panel panel (info, {});
    EXPECT_EQ (describe (panel.getRows().rows),
               "Old Box 8/8 used gone, Desk 18/18 used, Card 4/6, Phone 1/0, Cable A 2/2 cable")
        << "a setup device keeps its saved counts when gone and takes the last connected match's when present";
    EXPECT_EQ (panel.getRows().master, "Old Box") << "a ticked row carries the master name, connected or not";
    for (auto& row : panel.getRows().rows)
        EXPECT_FALSE (row.selected);

    info.setup.master = "Nobody";
    Panel other (info, {});
    // The fallback looks only at ticks: Old Box is chosen although it is not connected.
    EXPECT_EQ (other.getRows().master, "Old Box") << "a master no ticked row carries falls back to the first ticked";
}

TEST (DevicesPanel, the_summary_counts_ticked_connected_rows_and_names_the_clock_from_two_on)
{
    HardwareDialogInfo info;
    info.devices = { connected ("Desk", 2, 2), connected ("Card", 4, 6) };
    Panel panel (info, {});
    // This refers to the panel's own rows, so the edits below show in the next summary without any
    // refresh call.
    auto& rows = panel.getRows();
    EXPECT_EQ (panel.summary(), "Choose at least one device");

    rows.rows[0].used = true;
    rows.master = "Desk";
    EXPECT_EQ (panel.summary(), "1 device:  2 inputs  /  2 outputs");

    rows.rows[1].used = true;
    rows.master = "Card";
    EXPECT_EQ (panel.summary(), "2 devices:  6 inputs  /  8 outputs   (clock: Card)");

    // The master is still Card, yet the clock text disappears because only one row counts now.
    rows.rows[1].connected = false;
    EXPECT_EQ (panel.summary(), "1 device:  2 inputs  /  2 outputs") << "a row that is not connected counts for nothing";
}

TEST (DevicesPanel, the_summary_counts_the_channels_the_setup_in_use_has_open_and_marks_a_clock_not_connected)
{
    // The device offers 18 in and 24 out; the setup in use opened 8 of each.
    HardwareDialogInfo info;
    info.devices = { connected ("Desk", 18, 24), connected ("Card", 4, 6) };
    info.setup.devices = { { "Desk", 8, 8 } };
    info.setup.master = "Desk";
    Panel panel (info, {});
    auto& rows = panel.getRows();
    EXPECT_EQ (panel.summary(), "1 device:  8 inputs  /  8 outputs");

    rows.rows[1].used = true;
    // Desk adds the 8/8 it has open and Card the 4/6 it offers, which makes 12 in and 14 out.
    EXPECT_EQ (panel.summary(), "2 devices:  12 inputs  /  14 outputs   (clock: Desk)")
        << "a device ticked but not in use counts what it offers";

    info.setup.devices = { { "Gone", 2, 2 }, { "Desk", 8, 8 }, { "Card", 4, 6 } };
    info.setup.master = "Gone";
    Panel joined (info, {});
    // Gone adds neither to the device count nor to the channels, but as the master it is still
    // named as the clock.
    EXPECT_EQ (joined.summary(), "2 devices:  12 inputs  /  14 outputs   (clock: Gone (not connected))");
}

TEST (DevicesPanel, apply_posts_the_ticked_connected_rows_in_order_and_runs_after_the_panel_is_gone)
{
    HardwareDialogInfo info;
    info.devices = { connected ("Desk", 2, 2), connected ("Card", 4, 6), connected ("Spare", 8, 8) };
    info.setup.devices = { { "Gone", 2, 2 }, { "Card", 4, 6 } };
    info.setup.master = "Gone";
    Posted posted;
    // Held on the heap so the test can destroy the panel between pressing Apply and running the
    // posted calls.
    auto panel = std::make_unique<Panel> (info, posted.callback());
    auto& rows = panel->getRows();
    ASSERT_EQ (describe (rows.rows), "Gone 2/2 used gone, Card 4/6 used, Desk 2/2, Spare 8/8");
    // Ticks Desk, which sits below Card, so it must come second in the applied setup.
    rows.rows[2].used = true;

    panel->apply();
    panel->apply();
    EXPECT_TRUE (posted.setups.empty()) << "posted, not called";
    panel.reset();
    // Nothing reaches the callback until the message queue runs, which happens here after the
    // panel has been destroyed.
    ASSERT_TRUE (testkit::pumpPostedCalls());

    ASSERT_EQ (posted.setups.size(), 2u) << "two presses, two posts";
    const HardwareSetup expected { { { "Card", 4, 6 }, { "Desk", 2, 2 } }, "Card" };
    EXPECT_EQ (posted.setups[0], expected) << "the master that is not connected gives way to the first applied";
    EXPECT_EQ (posted.setups[1], expected);
}

TEST (DevicesPanel, apply_keeps_a_connected_master_and_sends_nothing_without_a_ticked_connected_row)
{
    HardwareDialogInfo info;
    info.devices = { connected ("Desk", 2, 2), connected ("Card", 4, 6) };
    info.setup.devices = { { "Desk", 2, 2 }, { "Card", 4, 6 } };
    info.setup.master = "Card";
    Posted posted;
    Panel panel (info, posted.callback());
    panel.apply();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    ASSERT_EQ (posted.setups.size(), 1u);
    EXPECT_EQ (posted.setups[0].master, "Card");

    for (auto& row : panel.getRows().rows)
        row.used = false;
    panel.apply();
    // The queue is run again before counting; otherwise a setup still waiting in it would go
    // unnoticed. The count staying at 1 shows the second apply sent nothing.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (posted.setups.size(), 1u);
}

TEST (DevicesPanel, the_panel_grows_with_its_rows_up_to_eight_then_the_list_scrolls)
{
    const struct
    {
        // From one row to eight, each row adds 40: seven rows give 234 + 6 * 40 = 474. No rows
        // takes the same height as one, and twelve the same as eight.
        int rows, height;
    } cases[] = { { 0, 234 }, { 1, 234 }, { 7, 474 }, { 8, 514 }, { 12, 514 } };
    for (auto& c : cases)
    {
        HardwareDialogInfo info;
        for (int i = 0; i < c.rows; ++i)
            info.devices.push_back (connected ("Device " + juce::String (i), 2, 2));
        Panel panel (info, {});
        EXPECT_EQ (panel.getWidth(), 700);
        EXPECT_EQ (panel.getHeight(), c.height) << c.rows << " rows";
        const auto view = panel.getViewport().getBounds();
        // The list keeps 82 above it and 100 below, so it takes up all the growth: 52 high at the
        // minimum and 332 at the maximum.
        EXPECT_EQ (view, juce::Rectangle<int> (20, 82, 660, c.height - 182));
        const bool scrolls = panel.getRows().getHeight() > view.getHeight();
        EXPECT_EQ (scrolls, c.rows > 8) << c.rows << " rows";
        // The buttons hang from the bottom edge, so their y follows the panel height: 470 when the
        // panel is 514 high.
        EXPECT_EQ (panel.getApplyButton().getBounds(), juce::Rectangle<int> (580, c.height - 44, 96, 32));
        EXPECT_EQ (panel.getMoveDownButton().getBounds(), juce::Rectangle<int> (126, c.height - 44, 96, 32));
    }
}

TEST (DevicesPanel, move_buttons_step_the_selected_rows)
{
    HardwareDialogInfo info;
    info.devices = { connected ("A", 2, 2), connected ("B", 2, 2), connected ("C", 2, 2) };
    Panel panel (info, {});
    // C goes from index 2 to 1 to 0, then back to 1. The selection has to travel with its row, or
    // the second press would move a different one.
    panel.getRows().rows[2].selected = true;
    panel.getMoveUpButton().onClick();
    panel.getMoveUpButton().onClick();
    EXPECT_EQ (panel.getRows().rows[0].name, "C");
    panel.getMoveDownButton().onClick();
    EXPECT_EQ (panel.getRows().rows[1].name, "C");
}
