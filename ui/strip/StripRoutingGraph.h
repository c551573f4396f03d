#pragma once

// ui/strip: the routing-loop test of one channel strip: the strip as a node
// of the graph its mixer's strips make, and whether a proposed routing or
// key-source change would make the strip's signal reach itself; and the names
// of sidechain sources. The strip holds one, built over its channel (effects,
// filters and routing extras), the choosers of its input, output and send
// sections and its place (the mixer model and the strips shown for it).
// Message thread.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class Channel;
class InputSection;
class MixerModel;
class OutputSection;
class SendsSection;
class StripPlace;

class StripRoutingGraph
{
public:
    /** Over the strip's channel, sections and place, which all outlive it. */
    StripRoutingGraph (Channel& channel, const InputSection& input, const OutputSection& output,
                       const SendsSection& sends, const StripPlace& place)
        : channel (channel), input (input), output (output), sends (sends), place (place)
    {
    }

    /** One strip as the loop test sees it. */
    struct RoutingNode
    {
        int type = 0, index = 0, inBus = 0, outBus = 0;
        std::array<int, 4> sendBus {};
        std::vector<int> keySources;
        int groupOut = 0, auxIn = 0;
        std::vector<int> extraInBuses, extraInAux, extraOutGroups, extraOutBuses;
    };
    struct RoutingGraph
    {
        std::vector<RoutingNode> nodes;
        int self = -1;
        bool built = false;
    };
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
    const InputSection& input;
    const OutputSection& output;
    const SendsSection& sends;
    const StripPlace& place;

    JUCE_DECLARE_NON_COPYABLE (StripRoutingGraph)
};
