// The main window answering the routing lists' name questions: the virtual
// cable owning a device channel of the hardware setup greys the cable's other
// side in every strip's lists; the room's participants are listed by their
// slot under their names; a stack head names its Sum bus in every list.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "mixer/RouteNameSource.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"
#include "ui/strip/StripInternals.h"

#include <cstring>

namespace
{
/** A client whose room holds the members the test gives (slot and name). */
struct RoomClient : OrvixLinkClient
{
    std::vector<std::pair<int, juce::String>> members;
    std::vector<std::pair<int, juce::String>> roomPeers() override { return members; }
};

using MainRouteNamesWindow = MainFixture;
} // namespace

TEST_F (MainRouteNamesWindow, aChannelOfOurVirtualCableGreysTheCablesOutputsInTheRoutingLists)
{
    main = std::make_unique<MainComponent>();
    ASSERT_EQ (deviceInputCount, 8);
    ASSERT_EQ (deviceOutputCount, 8);
    // The device's channels as the hardware setup joins them: 1-2 are a virtual cable of ours.
    main->hardware.currentHardware = { { { "Zantu-2", 2, 2 }, { "Offline Device", 6, 6 } }, "Offline Device" };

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
        EXPECT_FALSE (StripControls::outputBox (*b).isItemEnabled (id)) << id << ": it would play back into the cable A records";
    for (const int id : { 8, 11 }) // mono output 3, pair 2
        EXPECT_TRUE (StripControls::outputBox (*b).isItemEnabled (id)) << id;
}

TEST_F (MainRouteNamesWindow, theRoomsParticipantsAreListedByTheirSlotUnderTheirNames)
{
    // Each member is listed under the audio slot the library gives it.
    main = std::make_unique<MainComponent>();
    auto client = std::make_unique<RoomClient>();
    auto* room = client.get();
    room->members = { { 0, "Dewi" }, { 1, "Ayu" } };
    main->online.orvixClient = std::move (client);
    auto* a = findStrip (*main, ChannelStrip::Audio, 1);
    ASSERT_NE (a, nullptr);
    a->refreshRoutingChoices (-1, -1, false);
    auto textOf = [a] (int id)
    { return StripControls::inputBox (*a).getItemText (StripControls::inputBox (*a).indexOfItemId (id)); };
    ASSERT_GE (StripControls::inputBox (*a).indexOfItemId (0x58000000), 0);
    EXPECT_EQ (textOf (0x58000000), "Orvix Link: Dewi");
    ASSERT_GE (StripControls::inputBox (*a).indexOfItemId (0x58000001), 0);
    EXPECT_EQ (textOf (0x58000001), "Orvix Link: Ayu");
    EXPECT_LT (StripControls::inputBox (*a).indexOfItemId (0x58000002), 0) << "an empty slot is not listed";

    // Dewi leaves: Ayu keeps her slot, and Dewi's old slot is listed only while it is the input.
    room->members = { { 1, "Ayu" } };
    a->refreshRoutingChoices (0x58000000, -1, false);
    EXPECT_EQ (textOf (0x58000001), "Orvix Link: Ayu");
    EXPECT_EQ (textOf (0x58000000), "Orvix Link: person 1");
    a->refreshRoutingChoices (0x58000001, -1, false);
    EXPECT_LT (StripControls::inputBox (*a).indexOfItemId (0x58000000), 0);
}

TEST_F (MainRouteNamesWindow, aStackHeadNamesItsSumBusInEveryStripsLists)
{
    main = std::make_unique<MainComponent>();
    auto* a = findStrip (*main, ChannelStrip::Audio, 1);
    auto* b = findStrip (*main, ChannelStrip::Audio, 2);
    auto* other = findStrip (*main, ChannelStrip::Audio, 3);
    ASSERT_TRUE (a != nullptr && b != nullptr && other != nullptr);
    StripSelection::clearSelection (main->mixer.channels);
    a->setSelected (true);
    b->setSelected (true);
    StripInternals::of (*a).hooks.onSumSelected();
    ChannelStrip* head = nullptr;
    for (auto* s : main->mixer.strips)
        if (s->channel().links().stackHead)
            head = s;
    ASSERT_NE (head, nullptr);
    ASSERT_EQ (head->channel().links().stackOf, 257);
    ASSERT_EQ (a->outputIds()[0], 7257);

    head->setChannelName ("Drums");
    main->layoutStrips (true);
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return ListRebuildQueue::instance().queuedCount() == 0; }));
    EXPECT_EQ (StripControls::outputBox (*a).getText(), "Drums") << "a member's output, the head's bus";
    ASSERT_GE (StripControls::inputBox (*other).indexOfItemId (5257), 0) << "the bus is offered as an input";
    EXPECT_EQ (StripControls::inputBox (*other).getItemText (StripControls::inputBox (*other).indexOfItemId (5257)), "Drums");
    ASSERT_GE (StripControls::outputBox (*other).indexOfItemId (7257), 0) << "and as an output of a strip outside the stack";
    EXPECT_EQ (StripControls::outputBox (*other).getItemText (StripControls::outputBox (*other).indexOfItemId (7257)), "Drums");
    StripSelection::clearSelection (main->mixer.channels);
}
