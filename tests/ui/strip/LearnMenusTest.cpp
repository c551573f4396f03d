/*
 * Feeds menu choices to StripLearnMenus::handleFilterScResult and checks which sidechain panels
 * its host is then asked to open. The recording host stands in for a strip, so the routing from
 * filter and item id to panel is seen without any panel being built.
 */
#include "mixer/Channel.h"
#include "ui/controls/FaderMidi.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/sections/FaderSection.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A strip's side of the learn menus that records the sidechain panels asked for. */
struct RecordingHost : StripLearnMenus::Host
{
    juce::Component& stripComponent() override { return view; }
    void showFilterScPanel (int filter) override { panels.push_back (filter); }

    juce::Component view;
    std::vector<int> panels;
};
} // namespace

TEST (LearnMenus, theFilterMenusSidechainItemOpensItsOwnFiltersPanelAndNoOtherChoiceOpensOne)
{
    Channel channel (ChannelStrip::Audio, 1);
    FaderSection fader;
    RecordingHost host;
    StripLearnMenus menus (channel, fader, host);

    struct Case
    {
        int which, id;
        std::vector<int> panels;
    };
    // Id 200 on filter 1 must give exactly { 1 }, while an empty list means no request. Id 0 is
    // what a JUCE popup menu returns when dismissed.
    for (const auto& c : { Case { 0, 200, { 0 } }, Case { 1, 200, { 1 } },
                           Case { 1, FaderMidi::setDefaultItem, {} }, // no control registered: no default either
                           Case { 0, 900, {} }, Case { 1, 0, {} } })
    {
        host.panels.clear();
        menus.handleFilterScResult (c.which, c.id);
        EXPECT_EQ (host.panels, c.panels) << c.which << " " << c.id;
    }
}
