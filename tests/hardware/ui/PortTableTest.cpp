// The port-name tables: the rows of one device, pair names carried to their
// channels and shown after the posted refresh, the reset of one table, the
// "Names follow hardware" switch, and one change notice per edit.

#include "HardwareWindowFixtures.h"

#include "hardware/ui/PortTable.h"

#include <gtest/gtest.h>

using HardwareUi::PortRow;
using HardwareUi::PortTable;

namespace
{
// Unlike a bare list of numbers, the header's title is included, so a device "Dev" with three
// inputs reads "[Dev In 1 - 3]" followed by its ports.
juce::String describe (const std::vector<PortRow>& rows)
{
    juce::StringArray parts;
    for (auto& r : rows)
        parts.add (r.isHeader ? "[" + r.title + " " + r.detail + "]" : juce::String (r.kind) + ":" + juce::String (r.number));
    return parts.joinIntoString (" ");
}

struct CountingListener : IoNames::Listener
{
    void ioNamesChanged() override { ++count; }
    int count = 0;
};

// The names, the follow flag and the hardware name lists are global, so they are put into a known
// state before a test and cleared after it. Otherwise one test's names would show up as another's.
struct PortTableTest : ::testing::Test
{
    void SetUp() override
    {
        IoNames::names().clear();
        IoNames::namesFollowHardware() = true;
        hardwareInputNames = { "Mic 1", "Mic 2", "Line 3", "Line 4", "Desk In 5", "Desk In 6", "Desk In 7", "Desk In 8" };
        hardwareOutputNames = { "Main L", "Main R" };
        // Registered after the clearing above, so the count starts from 0 for the test's own
        // edits.
        IoNames::addListener (&listener);
    }
    void TearDown() override
    {
        // The listener dies with the fixture, so it has to be removed from the global list, and
        // doing so first keeps the clean-up from reaching it.
        IoNames::removeListener (&listener);
        IoNames::names().clear();
        IoNames::namesFollowHardware() = true;
        hardwareInputNames.clear();
        hardwareOutputNames.clear();
    }

    // The third argument is the zero-based first channel. Eight inputs give 13 rows: one header,
    // eight channels and four pairs.
    static std::vector<PortRow> inputRows (int count)
    {
        std::vector<PortRow> rows;
        HardwareUi::addDeviceRows (rows, "Desk", 0, count, true);
        return rows;
    }

    /** The custom-name field of a port row, after the table has laid out its rows. */
    static HardwareUi::NameCell* cell (PortTable& table, int kind, int number)
    {
        // A null result means that no such row exists, or that the table has no component for it
        // because the row is not laid out in view. Tests therefore size the table, update it and
        // pump before asking.
        auto& rows = table.getRows();
        for (int i = 0; i < (int) rows.size(); ++i)
            if (! rows[(size_t) i].isHeader && rows[(size_t) i].kind == kind && rows[(size_t) i].number == number)
                return dynamic_cast<HardwareUi::NameCell*> (table.getTable().getCellComponent (2, i));
        return nullptr;
    }

    CountingListener listener;
};
} // namespace

TEST (PortRows, a_device_lists_its_channels_then_every_pair_holding_one_of_them)
{
    // The first channel counts from 0 while the rows count from 1. { 3, 2 } is channels 4 and 5,
    // which touch pair 2 (3 and 4) and pair 3 (5 and 6). { 8, 2 } is outputs 9 and 10, exactly
    // pair 5. A count of 0 adds no rows, not even a header.
    const struct
    {
        int first, count;
        bool input;
        const char* expected;
    } cases[] = {
        { 0, 3, true, "[Dev In 1 - 3] 0:1 0:2 0:3 1:1 1:2" },
        { 3, 2, true, "[Dev In 4 - 5] 0:4 0:5 1:2 1:3" },
        { 8, 2, false, "[Dev Out 9 - 10] 2:9 2:10 3:5" },
        { 0, 0, false, "" },
    };
    for (auto& c : cases)
    {
        std::vector<PortRow> rows;
        HardwareUi::addDeviceRows (rows, "Dev", c.first, c.count, c.input);
        EXPECT_EQ (describe (rows), c.expected);
    }
}

TEST_F (PortTableTest, naming_a_pair_names_its_channels_and_their_rows_show_it_after_the_refresh)
{
    PortTable table (inputRows (8), true);
    table.setSize (600, 500);
    table.getTable().updateContent();
    ASSERT_TRUE (testkit::pumpPostedCalls()) << "the table's own layout settles first";
    auto* pair = cell (table, IoNames::InPair, 3);
    ASSERT_NE (pair, nullptr);
    // With no name of its own, the pair shows a default made from the hardware names of its
    // channels, "Desk In 5" and "Desk In 6".
    EXPECT_EQ (pair->getTextToShowWhenEmpty(), "Desk In 5-6");

    // Passing true makes the field report the change as typing would. The report arrives through
    // the message loop, hence the wait.
    pair->setText ("Mic", true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return listener.count > 0; }));
    EXPECT_EQ (listener.count, 1) << "one notice per edit";
    // Pair 3 holds channels 2 x 3 - 1 = 5 and 6, which take its name with L and R added.
    EXPECT_EQ (IoNames::get (IoNames::InMono, 5), "Mic L");
    EXPECT_EQ (IoNames::get (IoNames::InMono, 6), "Mic R");
    // The listener hears of the edit before the rows are redrawn, so a second pump is needed. The
    // cells are then looked up again, so the test does not rely on the table keeping the same
    // components.
    ASSERT_TRUE (testkit::pumpPostedCalls());
    ASSERT_NE (cell (table, IoNames::InMono, 5), nullptr);
    EXPECT_EQ (cell (table, IoNames::InMono, 5)->getText(), "Mic L");
    EXPECT_EQ (cell (table, IoNames::InMono, 6)->getText(), "Mic R");

    pair = cell (table, IoNames::InPair, 3);
    pair->setText ({}, true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return listener.count > 1; }));
    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (IoNames::get (IoNames::InMono, 5), "") << "clearing the pair clears the derived channel names";
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (cell (table, IoNames::InMono, 5)->getText(), "");
    EXPECT_EQ (cell (table, IoNames::InMono, 5)->getTextToShowWhenEmpty(), "Desk In 5") << "the default shows again";
}

TEST_F (PortTableTest, reset_of_the_outputs_leaves_the_other_names_alone_and_notifies_once)
{
    IoNames::set (IoNames::InMono, 1, "Vocal");
    IoNames::set (IoNames::OutMono, 1, "Left PA");
    IoNames::set (IoNames::OutPair, 1, "PA");
    IoNames::set (IoNames::Bus, 2, "Drums");
    // Drops any notices from the four set() calls, so the check below counts those of the reset
    // alone.
    listener.count = 0;

    std::vector<PortRow> outputs;
    HardwareUi::addDeviceRows (outputs, "Desk", 0, 2, false);
    PortTable table (std::move (outputs), true);
    // The table has three port rows and two of them were named, yet the listener is told once and
    // not once per row.
    table.resetNames();
    EXPECT_EQ (listener.count, 1);
    EXPECT_EQ (IoNames::get (IoNames::OutMono, 1), "");
    EXPECT_EQ (IoNames::get (IoNames::OutPair, 1), "");
    EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "Vocal");
    EXPECT_EQ (IoNames::get (IoNames::Bus, 2), "Drums");
}

TEST_F (PortTableTest, the_follow_switch_turns_defaults_into_the_device_names_and_back)
{
    PortTable table (inputRows (8), true);
    table.setSize (600, 500);
    table.getTable().updateContent();
    ASSERT_TRUE (testkit::pumpPostedCalls()) << "the table's own layout settles first";
    EXPECT_TRUE (table.getFollowSwitch().isVisible());
    EXPECT_TRUE (table.getFollowSwitch().getToggleState());
    EXPECT_EQ (IoNames::defaultName (IoNames::InMono, 3), "Line 3");

    // The state is set silently and the handler is then called by hand. This runs it at once, so
    // the results can be checked without pumping.
    table.getFollowSwitch().setToggleState (false, juce::dontSendNotification);
    table.getFollowSwitch().onClick();
    EXPECT_FALSE (IoNames::namesFollowHardware());
    EXPECT_EQ (listener.count, 1) << "the main window's listener saves \"namesFollowHardware\"";
    EXPECT_EQ (IoNames::defaultName (IoNames::InMono, 3), "In 3");
    EXPECT_EQ (cell (table, IoNames::InMono, 3)->getTextToShowWhenEmpty(), "In 3") << "the table was refreshed";

    table.getFollowSwitch().setToggleState (true, juce::dontSendNotification);
    table.getFollowSwitch().onClick();
    EXPECT_EQ (cell (table, IoNames::InMono, 3)->getTextToShowWhenEmpty(), "Line 3");

    // The second constructor argument decides whether the switch is shown; with false it stays
    // hidden.
    PortTable buses ({ { IoNames::Bus, 1, "Bus 1", false, {} } }, false);
    EXPECT_FALSE (buses.getFollowSwitch().isVisible());
}

TEST_F (PortTableTest, header_rows_get_no_field_and_a_long_pair_name_is_cut)
{
    PortTable table (inputRows (2), true);
    table.setSize (600, 300);
    table.getTable().updateContent();
    ASSERT_TRUE (testkit::pumpPostedCalls()) << "the table's own layout settles first";
    // Row 0 is the header that inputRows() puts before the channels, and column 2 is where port
    // rows have their name field.
    EXPECT_EQ (dynamic_cast<HardwareUi::NameCell*> (table.getTable().getCellComponent (2, 0)), nullptr)
        << "the device header is not edited";
    auto* pair = cell (table, IoNames::InPair, 1);
    ASSERT_NE (pair, nullptr);
    // The leading spaces are dropped and 22 characters are kept, ending in the "t" of "the". The
    // channel name then has " L" added and comes to 24.
    pair->setText ("  A very long name for the pair", true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return listener.count > 0; }));
    EXPECT_EQ (IoNames::get (IoNames::InPair, 1), "A very long name for t");
    EXPECT_EQ (IoNames::get (IoNames::InMono, 1), "A very long name for t L");
}
