#pragma once

// ui/strip: the routing-loop test of one channel strip, asked of its mixer
// model's channels as their models route them (RoutingLoops): whether a
// proposed routing or key-source change would make the channel's signal reach
// itself; and the names of sidechain sources. The strip holds one, built over
// its channel and its place (the mixer model it is in). Message thread.

#include "mixer/RoutingLoops.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class Channel;
class MixerModel;
class StripPlace;

class StripRoutingGraph
{
public:
    /** Over the strip's channel and place, which both outlive it. */
    StripRoutingGraph (Channel& channel, const StripPlace& place) : channel (channel), place (place) {}

    /** One channel as the loop test sees it, and the graph of the mixer's channels. */
    using RoutingNode = RoutingLoops::Node;
    using RoutingGraph = RoutingLoops::Graph;

    /** Installed by a caller that tests many candidates in a row; null otherwise. */
    RoutingGraph* routingGraphCache = nullptr;
    RoutingNode routingNode() const;
    void buildRoutingGraph (RoutingGraph& graph) const;
    /** Whether the proposed change would make this strip's signal reach itself. With keySlot -1 a
        routing change: kind 0 the input (bus n as n, Aux n as -n), 1 the output (bus n, Group n as
        -n), 2 send slot (value the bus). keySlot 0..3 tests an insert's key source, 4 a filter's. */
    bool wouldCreateLoop (int kind, int slot, int value, int keySlot = -1, int keySource = 0) const;
    /** The name of a sidechain source code: "None" for 0 or less, "(not here)" for an unknown one. */
    juce::String scSourceName (int code) const;

    /** The name of a key source code as seen from channel of mixer (null for a channel alone):
        "Internal" for 0 or less, another channel's or a bus name, else empty. */
    static juce::String keySourceName (const MixerModel* mixer, const Channel& channel, int code);

private:
    Channel& channel;
    const StripPlace& place;

    JUCE_DECLARE_NON_COPYABLE (StripRoutingGraph)
};
