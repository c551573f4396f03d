// The sends section over a channel and a host of its own, with no strip: the target lists'
// loop test and the routing graph its tests share.

#include "../StripFixture.h"
#include "ui/strip/StripGlobals.h"

#include <cstdlib>
#include <set>

namespace
{
/** A host that answers the loop test from a set of refused buses and records, for each test it
    is asked, the graph installed for the batch at that moment. */
struct FakeSendsHost final : SendsSection::Host
{
    juce::Component parent;
    std::set<int> loopingBuses;
    StripRoutingGraph::RoutingGraph* cache = nullptr;
    mutable std::vector<const StripRoutingGraph::RoutingGraph*> cacheSeen;

    juce::Component& controlsParent() override { return parent; }
    ChannelStrip& thisStrip() override
    {
        ADD_FAILURE() << "the target lists asked for a strip";
        std::abort();
    }
    /** The channel a gesture's edit changes, alone (no mixer model links it to others). */
    Channel* channel = nullptr;
    void applyEdit (const ChannelEdit& edit) override
    {
        if (channel != nullptr)
            channel->runEdit (edit);
    }
    std::vector<ChannelStrip*> stripsBeside() override { return {}; }
    bool wouldCreateLoop (int kind, int, int value, int, int) const override
    {
        cacheSeen.push_back (cache);
        return kind == 2 && loopingBuses.count (value) > 0;
    }
    StripRoutingGraph::RoutingGraph*& routingGraphCache() override { return cache; }
    bool slotSelected (int) const override { return false; }
    void clearSlotSelection() override {}
    void applyRoutingToSelection (int, int, bool) override {}
    void updateSendRows() override {}
    void refreshSourceLists() override {}
    void toggleSlotSelected (bool isSend, int row) override { marked.push_back ({ isSend, row }); }
    void showSendMenu (int) override {}
    bool showSendSlotMenu (int) override { return false; }
    void beginToggleSwipe (bool isSend, int row, const juce::MouseEvent&) override { swipes.push_back ({ isSend, row }); }
    void continueToggleSwipe (juce::Point<int>) override {}
    void resetToggleSwipe() override {}
    void setAllSlotSwitches (bool, bool) override {}

    /** The rows whose selection mark or toggle swipe the section asked for (isSend, row). */
    std::vector<std::pair<bool, int>> marked, swipes;
};

struct SendsSectionAlone : StripFixture
{
    Channel channel { ChannelStrip::Audio, 1 };
    FakeSendsHost host;
    SendsSection section { channel, host };

    SendsSectionAlone() { host.channel = &channel; }

    bool offered (int row, int id)
    {
        auto& box = section.sendBoxes[(size_t) row];
        return box.indexOfItemId (id) >= 0 && box.isItemEnabled (id);
    }
};
} // namespace

TEST_F (SendsSectionAlone, aBusTheLoopTestRefusesIsOfferedOnlyToTheRowThatAlreadySendsThere)
{
    host.loopingBuses = { 2 };
    const std::array<int, 4> keep { 1, 3, 1, 1 }; // row 1 sends to bus 2 (send id 3)
    section.refreshSendChoices (keep.data(), false);

    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (offered (row, 3), row == 1);
        EXPECT_TRUE (offered (row, 2)); // bus 1
        EXPECT_TRUE (offered (row, 4)); // bus 3
    }
    EXPECT_EQ (currentIdOf (section.sendBoxes[1]), 3);
}

TEST_F (SendsSectionAlone, theFourListsShareOneGraphAndLeaveNoneInstalled)
{
    // The graph lives on the rebuild's stack: one left installed would be read after it is gone.
    section.refreshSendChoices (nullptr, false);
    ASSERT_FALSE (host.cacheSeen.empty());
    EXPECT_NE (host.cacheSeen.front(), nullptr);
    for (const auto* seen : host.cacheSeen)
        EXPECT_EQ (seen, host.cacheSeen.front());
    EXPECT_EQ (host.cache, nullptr);

    // Inside a caller's batch the caller's graph serves, and stays installed afterwards.
    StripRoutingGraph::RoutingGraph outer;
    host.cache = &outer;
    host.cacheSeen.clear();
    section.refreshSendChoices (nullptr, false);
    ASSERT_FALSE (host.cacheSeen.empty());
    for (const auto* seen : host.cacheSeen)
        EXPECT_EQ (seen, &outer);
    EXPECT_EQ (host.cache, &outer);
}

TEST_F (SendsSectionAlone, theRowsMakeAndWireThemselvesOverTheHostWithNoStrip)
{
    section.makeControls();
    section.wireControls();
    EXPECT_EQ (section.sendBoxes[0].getParentComponent(), &section.sendContent);

    section.sendBoxes[2].onShiftClick();
    EXPECT_EQ (host.marked, (std::vector<std::pair<bool, int>> { { true, 2 } }));

    // A row set to no target drops its level to the knob's minimum.
    auto& box = section.sendBoxes[1];
    auto& knob = section.sendKnobs[1];
    ASSERT_GE (box.indexOfItemId (1), 0);
    box.setSelectedId (2, juce::dontSendNotification);
    knob.setLevel (-6.0f);
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (knob.getLevel(), knob.getMinimum());
}
