// The routing-loop question asked of the mixer model's channels: a proposed
// input, output, send or key source that would bring a channel's signal back
// to it is found through the other channels' routing as their models hold it,
// and a test leaves a graph it was given as it found it.

#include "mixer/RoutingLoops.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

namespace
{
using namespace RouteIds;

/** Audio 1 sends to bus 1; Audio 2 reads bus 1 and plays into Group 1; Group 1 plays into
    bus 2; Audio 3 stands apart; the Master last. */
struct Routed
{
    Routed()
    {
        for (auto [type, index] : { std::pair { 0, 1 }, { 0, 2 }, { 3, 1 }, { 0, 3 }, { 4, 1 } })
            mixer.append (std::make_shared<Channel> (type, index));
        auto route = [this] (int at, auto&& edit)
        {
            auto s = mixer[at].settings();
            edit (s);
            ChannelModelTestAccess::setSettings (mixer[at].model(), s);
        };
        route (0, [] (ChannelSettings& s)
               { s.sendId[0] = sendBusId (1); });
        route (1, [] (ChannelSettings& s)
               { s.inputId = inBusId (1);
                 s.outputId = outGroupId (1); });
        route (2, [] (ChannelSettings& s)
               { s.outputId = 7000 + 2; });
    }

    bool loops (int at, int kind, int slot, int value, int keySlot = -1, int keySource = 0) const
    {
        RoutingLoops::Graph graph;
        RoutingLoops::build (&mixer, mixer[at], graph);
        return RoutingLoops::wouldCreateLoop (mixer[at], graph, kind, slot, value, keySlot, keySource);
    }

    MixerModel mixer;
};
} // namespace

TEST (RoutingLoops, aProposalThatBringsTheSignalBackThroughOtherChannelsIsALoop)
{
    Routed r;
    struct Case
    {
        const char* what;
        int at, kind, slot, value, keySlot, keySource;
        bool loop;
    };
    const int group1 = channelCode (3, 1), audio3 = channelCode (0, 3), audio1 = channelCode (0, 1);
    for (const auto& c : {
             Case { "Audio 1 reading the bus it sends to", 0, 0, 0, 1, -1, 0, true },
             Case { "Audio 1 reading bus 2, through Audio 2 and Group 1", 0, 0, 0, 2, -1, 0, true },
             Case { "Audio 1 reading bus 3, which nothing plays", 0, 0, 0, 3, -1, 0, false },
             Case { "Group 1 playing into itself", 2, 1, 0, -1, -1, 0, true },
             Case { "Audio 2 sending to bus 1, which it reads", 1, 2, 1, 1, -1, 0, true },
             Case { "Audio 3 sending to bus 1", 3, 2, 1, 1, -1, 0, false },
             Case { "a filter of Audio 1 keyed by Group 1, which it reaches", 0, 0, -1, 0, 4, group1, true },
             Case { "a filter of Audio 1 keyed by Audio 3", 0, 0, -1, 0, 4, audio3, false },
             Case { "an insert of Audio 1 keyed by itself (its own key is no loop)", 0, 0, -1, 0, 0, audio1, false },
             Case { "the Master reading bus 2", 4, 0, 0, 2, -1, 0, false },
         })
        EXPECT_EQ (r.loops (c.at, c.kind, c.slot, c.value, c.keySlot, c.keySource), c.loop) << c.what;

    // The other channels' routing is what their models hold now.
    auto s = r.mixer[2].settings();
    s.outputId = 1;
    ChannelModelTestAccess::setSettings (r.mixer[2].model(), s);
    EXPECT_FALSE (r.loops (0, 0, 0, 2)) << "Group 1 no longer plays into bus 2";
}

TEST (RoutingLoops, aGraphBuiltOnceAnswersManyProposalsAndIsLeftAsItWas)
{
    Routed r;
    RoutingLoops::Graph graph;
    RoutingLoops::build (&r.mixer, r.mixer[0], graph);
    ASSERT_EQ (graph.nodes.size(), 4u) << "the Master is no node";
    const auto self = graph.nodes[(size_t) graph.self];
    EXPECT_TRUE (RoutingLoops::wouldCreateLoop (r.mixer[0], graph, 0, 0, 2));
    EXPECT_FALSE (RoutingLoops::wouldCreateLoop (r.mixer[0], graph, 0, 0, 3));
    EXPECT_TRUE (RoutingLoops::wouldCreateLoop (r.mixer[0], graph, 0, 0, 0, 4, channelCode (3, 1)));
    EXPECT_EQ (graph.nodes[(size_t) graph.self].inBus, self.inBus);
    EXPECT_EQ (graph.nodes[(size_t) graph.self].keySources, self.keySources);

    // A channel in no mixer stands alone: only its own routing can loop.
    Channel alone (0, 9);
    auto own = alone.settings();
    own.sendId[0] = sendBusId (4);
    ChannelModelTestAccess::setSettings (alone.model(), own);
    RoutingLoops::Graph single;
    RoutingLoops::build (nullptr, alone, single);
    EXPECT_TRUE (RoutingLoops::wouldCreateLoop (alone, single, 0, 0, 4));
    EXPECT_FALSE (RoutingLoops::wouldCreateLoop (alone, single, 0, 0, 1));
}

TEST (RoutingLoops, everyFurtherInputThatReadsABusOrAnAuxIsPartOfTheLoopTest)
{
    // Audio 1 sends to bus 1; Audio 3 plays into bus 6 and reads, in one further input, bus 1 or
    // Aux 1; Aux 1 stands apart.
    for (int k = 0; k < (int) ChannelSettings {}.extraInputIds.size(); ++k)
        for (const bool readsAux : { false, true })
        {
            SCOPED_TRACE (juce::String ("further input ") + juce::String (k) + (readsAux ? ", Aux 1" : ", bus 1"));
            MixerModel mixer;
            for (auto [type, index] : { std::pair { 0, 1 }, { 0, 3 }, { 2, 1 }, { 4, 1 } })
                mixer.append (std::make_shared<Channel> (type, index));
            auto s = mixer[0].settings();
            s.sendId[0] = sendBusId (1);
            ChannelModelTestAccess::setSettings (mixer[0].model(), s);
            s = mixer[1].settings();
            s.outputId = 7000 + 6;
            s.extraInputIds[(size_t) k] = readsAux ? auxBase + 1 : inBusId (1);
            ChannelModelTestAccess::setSettings (mixer[1].model(), s);

            const auto loops = [&mixer] (int at, int kind, int slot, int value)
            {
                RoutingLoops::Graph graph;
                RoutingLoops::build (&mixer, mixer[at], graph);
                return RoutingLoops::wouldCreateLoop (mixer[at], graph, kind, slot, value);
            };
            EXPECT_EQ (loops (0, 0, 0, 6), ! readsAux) << "Audio 1 reading bus 6, through Audio 3's further input";
            EXPECT_EQ (loops (1, 2, 1, 1), ! readsAux) << "Audio 3 sending to bus 1, which it reads";
            EXPECT_EQ (loops (2, 0, 0, 6), readsAux) << "Aux 1 reading bus 6, which Audio 3 plays from it";
            EXPECT_FALSE (loops (0, 0, 0, 3)) << "Audio 1 reading bus 3, which nothing plays";
        }
}
