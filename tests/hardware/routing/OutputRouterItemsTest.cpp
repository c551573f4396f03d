/*
 * Checks the integer arithmetic behind an output menu and the text reading beside it. One id packs
 * a sink and an item together, an item is then decoded against the number of listed devices, and a
 * number is read from text and clamped to a range. The three tests share no state. The first two
 * walk tables and stream the id or item, so a failure names its row.
 */
#include "hardware/routing/OutputRouterItems.h"

#include <gtest/gtest.h>

using namespace OutputRouterItems;

TEST (OutputRouterItems, ChannelMenuIdsCarryTheSinkAndItem)
{
    EXPECT_EQ (menuBase (3, -1), 0);
    EXPECT_EQ (menuBase (3, 0), 3003000);
    EXPECT_EQ (menuBase (3, 1), 3003000);

    struct Case
    {
        int id;
        bool valid;
        int sink, item;
    };
    // 3003001 splits as 3000000 + 3 * 1000 + 1, giving sink 3 and item 1. The rejected rows mark
    // the edges: item 0, sink 0, sink 5, an id far below the range and a negative one.
    const Case cases[] = {
        { 3003001, true, 3, 1 },
        { 3003999, true, 3, 999 },
        { 3001005, true, 1, 5 },
        { 3004100, true, 4, 100 },
        { 3003000, false, 0, 0 },
        { 3000999, false, 0, 0 },
        { 3005001, false, 0, 0 },
        { 999, false, 0, 0 },
        { -3003001, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        int sink = 0, item = 0;
        EXPECT_EQ (splitChannelItem (c.id, sink, item), c.valid) << c.id;
        // Zeros in the rejected rows are fillers: what a failed split leaves in sink and item is
        // not pinned here.
        if (c.valid)
        {
            EXPECT_EQ (sink, c.sink) << c.id;
            EXPECT_EQ (item, c.item) << c.id;
        }
    }
}

TEST (OutputRouterItems, ChoicesDecodeOverTheListedDevices)
{
    struct Case
    {
        int item, devices;
        Action action;
        int device;
    };
    // Device items start at 100, so 101 is index 1 and, with two devices, 102 is past the end.
    // Item 999 decodes to none even with 1000 devices, although index 899 would exist, so 998 is
    // the last usable device item.
    const Case cases[] = {
        { 1, 2, Action::chooseOff, -1 },
        { 2, 2, Action::editGain, -1 },
        { 3, 2, Action::editDelay, -1 },
        { 4, 2, Action::refresh, -1 },
        { 100, 2, Action::chooseDevice, 0 },
        { 101, 2, Action::chooseDevice, 1 },
        { 102, 2, Action::none, -1 },
        { 5, 2, Action::none, -1 },
        { 999, 2, Action::none, -1 },
        { 998, 1000, Action::chooseDevice, 898 },
        { 999, 1000, Action::none, -1 },
        { 0, 2, Action::none, -1 },
        { -5, 2, Action::none, -1 },
    };
    for (const auto& c : cases)
    {
        const auto choice = decode (c.item, c.devices);
        EXPECT_EQ (choice.action, c.action) << c.item;
        EXPECT_EQ (choice.device, c.device) << c.item;
    }
}

TEST (OutputRouterItems, BoxValuesReadTheLeadingNumberClamped)
{
    EXPECT_EQ (parseBoxValue ("abc", -60.0f, 12.0f), 0.0f);
    EXPECT_EQ (parseBoxValue ("2500", 0.0f, 1000.0f), 1000.0f);
    EXPECT_EQ (parseBoxValue ("-100", -60.0f, 12.0f), -60.0f);
    EXPECT_EQ (parseBoxValue ("  -3.5 dB", -60.0f, 12.0f), -3.5f);
    // Non-finite words read as 0 instead of clamping to a limit: "inf" gives 0, not 1000.
    EXPECT_EQ (parseBoxValue ("inf", 0.0f, 1000.0f), 0.0f);
    EXPECT_EQ (parseBoxValue ("nan", -60.0f, 12.0f), 0.0f);
    EXPECT_EQ (parseBoxValue ("", 0.0f, 1000.0f), 0.0f);
}
