#pragma once

// The strip fixture plus the routing's program-wide state: the I/O names, the
// application registry, the device counts and hardware names, the channel
// groups. Everything is emptied around every test; the names only the program
// knows come from the fixture's FakeRouteNames (names).

#include "StripFixture.h"

#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "ui/strip/StripInternals.h"

struct RoutingFixture : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        resetRouting();
    }

    void TearDown() override
    {
        StripFixture::TearDown();
        resetRouting();
    }

    static void resetRouting()
    {
        IoNames::names().clear();
        IoNames::namesFollowHardware() = true;
        hardwareInputNames.clear();
        hardwareOutputNames.clear();
        AppRegistry::records().clear();
        deviceInputCount = 0;
        deviceOutputCount = 0;
    }

    /** A strip of the container, routed with one-item lists (no list rebuild). */
    ChannelStrip& add (juce::Component& container, ChannelStrip::ChannelType type, int index, int input, int output,
                       std::array<int, 4> sends = { 1, 1, 1, 1 })
    {
        auto& s = make (type, index);
        s.setTopLeftPosition (container.getNumChildComponents() * 100, 0);
        container.addAndMakeVisible (s);
        route (s, input, output, sends);
        return s;
    }

    static void route (ChannelStrip& s, int input, int output, std::array<int, 4> sends = { 1, 1, 1, 1 })
    {
        s.refreshRoutingChoices (input, output, true);
        StripInternals::of (s).sends.refreshSendChoices (sends.data(), true);
    }
};
