#pragma once

// RoutingLoops: whether a proposed routing or key-source change of a channel
// would make its signal reach itself. The graph holds one node per channel of
// the mixer model (types 0 to 3: Audio, Instrument, Aux, Group) as its model
// and its effects route it; the proposed change goes into the channel's node,
// and a search from it along "feeds" edges (bus outputs to bus inputs, Group
// outputs to Groups, Aux outputs to Aux inputs, any channel to the channels
// keyed by it) that reaches the channel again finds a loop. A caller testing
// many candidates in a row builds the graph once and tests each on it; a test
// leaves the graph as it found it. Message thread.

#include <array>
#include <vector>

class Channel;
class MixerModel;

class RoutingLoops
{
public:
    /** One channel as the loop test sees it. */
    struct Node
    {
        int type = 0, index = 0, inBus = 0, outBus = 0;
        std::array<int, 4> sendBus {};
        std::vector<int> keySources;
        int groupOut = 0, auxIn = 0;
        std::vector<int> extraInBuses, extraInAux, extraOutGroups, extraOutBuses;
    };

    struct Graph
    {
        std::vector<Node> nodes;
        /** The node of the channel tested. */
        int self = -1;
        bool built = false;
    };

    /** The channel's node: its input, output and shown sends as its model holds them, its
        further inputs and outputs, and the key sources its shown slots' effects and its
        filters' sidechain following name. */
    static Node nodeOf (const Channel& channel);
    /** The graph of the mixer's channels with the channel's node as self (a channel in no
        mixer, mixer null, or not in it, is added alone). */
    static void build (const MixerModel* mixer, const Channel& channel, Graph& graph);
    /** Whether the proposed change, tried on graph (built for channel), would make the
        channel's signal reach itself; the Master closes none. With keySlot -1 a routing change:
        kind 0 the input (bus n as n, Aux n as -n), 1 the output (bus n, Group n as -n), 2 send
        slot (value the bus). keySlot 0..3 adds an insert's key source, 4 a filter's (keySource,
        never the channel's own code for an insert). */
    static bool wouldCreateLoop (const Channel& channel, Graph& graph, int kind, int slot, int value, int keySlot = -1,
                                 int keySource = 0);
};
