// The routing-loop test: loops over buses, Groups, Aux outputs and key
// sources, the key-source asymmetry, Masters, and a cached graph left as it
// was found.

#include "RoutingFixture.h"
#include "mixer/RouteNames.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripInternals.h"

namespace
{
using RoutingGraphs = RoutingFixture;
// Builds small mixers of strips in one container and asks a strip's routing graph whether a single
// proposed change would make the strip hear itself. The other strips must be added and routed
// before the question, because the answer depends on their present inputs, outputs, sends and key
// sources. The proposal itself is not applied to the strip. Later tests also rebuild the choice
// lists, which grey out what the graph refuses, and check that a graph kept between questions
// still shows the real routing.
constexpr int master1 = 1, group1Out = 2, bus5Out = 7005, bus5In = 5005, bus3In = 15;
} // namespace

TEST_F (RoutingGraphs, aLoopOverSeveralStripsIsFound)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, bus5In, master1);
    auto& group = add (mixer, ChannelStrip::Group, 1, 17, bus5Out);

    // The first argument picks what is proposed: 1 the main output, 2 a send whose slot comes
    // next, 0 an input or a key source. A positive target is a bus and a negative one a Group, so
    // -1 is Group 1.
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, -1)) << "A to Group 1, Group 1 to bus 5, bus 5 into A";
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, -2)) << "Group 2 does not exist";
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, 5)) << "straight into its own input bus";
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 3, 5)) << "a send to its own input bus";
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 3, 6));
    // No strip listens to bus 6, so the path ends there.
    EXPECT_FALSE (StripInternals::of (group).routingGraph.wouldCreateLoop (1, 0, 6));

    // An Aux fed by bus 2 and feeding A: A may not send to bus 2.
    add (mixer, ChannelStrip::Aux, 1, 14, master1);
    route (a, 0x61000001, master1);
    // A's input is now the Aux, no longer bus 5, and the Aux listens to bus 2 (input id 14). The
    // loop runs from A through bus 2 and Aux 1 back to A, whether A gets there by a send or by its
    // main output.
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 0, 2));
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, 2));
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 0, 3));
}

TEST_F (RoutingGraphs, aKeySourceLoopsOnlyWhenTheSourceHearsTheStrip)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 1, master1, { 4, 1, 1, 1 }); // send 1 to bus 3
    auto& b = add (mixer, ChannelStrip::Audio, 2, bus3In, master1);
    // These come out as 2 and 3, since a channel code is one more than the index for type 0.
    const int codeA = channelCode (0, 1), codeB = channelCode (0, 2);

    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, -1, 0, 0, codeB)) << "B hears A through bus 3";
    // A already feeds B through bus 3, so a key from A runs the same way and nothing leads back.
    EXPECT_FALSE (StripInternals::of (b).routingGraph.wouldCreateLoop (0, -1, 0, 0, codeA));
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, -1, 0, 4, 5003)) << "bus 3 as A's filter source";
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, -1, 0, 4, codeA)) << "a filter keyed by its own strip";
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, -1, 0, 0, codeA)) << "an insert's own-strip key is its plain input";

    // A filter following B counts as an edge from B only while its amount is not 0.
    route (a, 1, master1);
    // A has just been routed again with default sends, so its send to bus 3 is gone and each
    // question below proposes it anew.
    ChannelStrip::FilterScSettings sc;
    sc.src = codeB;
    a.setFilterScSettings (1, sc);
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 0, 3)) << "amount 0: the filter does not listen";
    sc.amount = 50.0;
    a.setFilterScSettings (1, sc);
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (2, 0, 3)) << "A into bus 3, B from bus 3, A's filter from B";
}

TEST_F (RoutingGraphs, aMasterNeverLoopsAndACachedGraphIsLeftUnchanged)
{
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, bus5In, master1);
    add (mixer, ChannelStrip::Group, 1, 17, bus5Out);
    // This Master listens to bus 5 and carries code 402. The two proposals that follow, its own
    // input bus and its own code as filter source, are both loops for an Audio strip.
    auto& m = add (mixer, ChannelStrip::Master, 1, bus5In, 10);
    EXPECT_FALSE (StripInternals::of (m).routingGraph.wouldCreateLoop (1, 0, 5));
    EXPECT_FALSE (StripInternals::of (m).routingGraph.wouldCreateLoop (0, -1, 0, 4, channelCode (4, 1)));

    StripRoutingGraph::RoutingGraph cache;
    // The graph only holds a pointer to this local object, so it has to be cleared before the test
    // returns. The first question fills the cache and later ones reuse it.
    StripInternals::of (a).routingGraph.routingGraphCache = &cache;
    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, -1));
    ASSERT_TRUE (cache.built);
    StripRoutingGraph::RoutingGraph fresh;
    StripInternals::of (a).routingGraph.buildRoutingGraph (fresh);
    ASSERT_EQ (cache.nodes.size(), fresh.nodes.size());
    EXPECT_EQ (cache.self, fresh.self);
    // A really plays into Master 1 and listens to bus 5. Had the Group 1 proposal stayed behind in
    // the cache, groupOut would not be 0.
    const auto& self = cache.nodes[(size_t) cache.self];
    EXPECT_EQ (self.groupOut, 0);
    EXPECT_EQ (self.outBus, 0);
    EXPECT_EQ (self.inBus, 5);
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (1, 0, 6)) << "the proposal before left nothing behind";
    // Detaches the cache before the local object goes out of scope.
    StripInternals::of (a).routingGraph.routingGraphCache = nullptr;
}

TEST_F (RoutingGraphs, anExtraOutputToAGroupClosesALoopThroughIt)
{
    // A's main output is Master 1; the picker's second tick adds Group 1, which feeds bus 5.
    juce::Component mixer;
    auto& a = add (mixer, ChannelStrip::Audio, 1, 17, master1);
    auto& group = add (mixer, ChannelStrip::Group, 1, 17, bus5Out);
    StripInternals::of (a).routingMenus.toggleOutput (group1Out);
    // The main output comes first and the extra ones follow it.
    ASSERT_EQ (StripInternals::of (a).routingMenus.routedOutputIds(), (std::vector<int> { master1, group1Out }));

    EXPECT_TRUE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, 0, 5)) << "A through Group 1 into bus 5, bus 5 into A";
    EXPECT_FALSE (StripInternals::of (a).routingGraph.wouldCreateLoop (0, 0, 6));
    // -1 keeps the current input and output, and false asks for the full lists. The quick form
    // used by the fixture holds only the current choices, so it has no greyed items to check.
    a.refreshRoutingChoices (-1, -1, false);
    EXPECT_FALSE (StripControls::inputBox (a).isItemEnabled (bus5In)) << "bus 5 is greyed out in A's inputs";

    // Seen from the Group: with A listening to bus 5, the Group may not feed it.
    route (group, 17, master1);
    // The Group has just left bus 5, so A can take it as input without closing a loop; the
    // question below then proposes the Group's way back.
    route (a, bus5In, master1);
    ASSERT_EQ (StripInternals::of (a).routingMenus.routedOutputIds(), (std::vector<int> { master1, group1Out })) << "the extra output stays through the new input";
    EXPECT_TRUE (StripInternals::of (group).routingGraph.wouldCreateLoop (1, 0, 5)) << "Group 1 into bus 5, bus 5 into A, A into Group 1";
    EXPECT_FALSE (StripInternals::of (group).routingGraph.wouldCreateLoop (1, 0, 6));
    group.refreshRoutingChoices (-1, -1, false);
    EXPECT_FALSE (StripControls::outputBox (group).isItemEnabled (bus5Out)) << "bus 5 is greyed out in the Group's outputs";

    // Without the extra output nothing loops.
    StripInternals::of (a).routingMenus.toggleOutput (group1Out);
    // Toggling the same id a second time takes the extra output away. The question after this is
    // the one that found a loop before, so only that output makes the difference.
    ASSERT_EQ (StripInternals::of (a).routingMenus.routedOutputIds(), (std::vector<int> { master1 }));
    EXPECT_FALSE (StripInternals::of (group).routingGraph.wouldCreateLoop (1, 0, 5));
}
