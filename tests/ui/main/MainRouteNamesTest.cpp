// The main window answering the routing lists' name questions: the virtual
// cable owning a device channel of the hardware setup greys the cable's other
// side in every strip's lists.

#include "MainFixture.h"

#include "ui/strip/state/RouteNameSource.h"

namespace
{
ChannelStrip* findStrip (MainComponent& main, int type, int index)
{
    for (auto* s : main.strips)
        if (s->type == type && s->index == index)
            return s;
    return nullptr;
}

using MainRouteNamesWindow = MainFixture;
} // namespace

TEST_F (MainRouteNamesWindow, aChannelOfOurVirtualCableGreysTheCablesOutputsInTheRoutingLists)
{
    main = std::make_unique<MainComponent>();
    ASSERT_EQ (deviceInputCount, 8);
    ASSERT_EQ (deviceOutputCount, 8);
    // The device's channels as the hardware setup joins them: 1-2 are a virtual cable of ours.
    main->hardwareSetup = { { { "Zantu-2", 2, 2 }, { "Offline Device", 6, 6 } }, "Offline Device" };

    auto& names = RouteNameSource::current();
    EXPECT_EQ (names.cableNameHook (true, 2), "Zantu-2");
    EXPECT_EQ (names.cableNameHook (false, 1), "Zantu-2");
    EXPECT_EQ (names.cableNameHook (true, 3), "") << "the offline device is no cable";

    auto* a = findStrip (*main, ChannelStrip::Audio, 1);
    auto* b = findStrip (*main, ChannelStrip::Audio, 2);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    a->refreshRoutingChoices (1 /* mono input 1, the cable's */, -1, false);
    b->refreshRoutingChoices (-1, -1, false);
    for (const int id : { 6, 7, 10 }) // mono outputs 1 and 2, pair 1
        EXPECT_FALSE (b->outputBox.isItemEnabled (id)) << id << ": it would play back into the cable A records";
    for (const int id : { 8, 11 }) // mono output 3, pair 2
        EXPECT_TRUE (b->outputBox.isItemEnabled (id)) << id;
}
