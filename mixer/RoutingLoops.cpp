/*
 * Decides whether a changed input, output, send or key source would lead a channel's signal back
 * to it. build turns the model's channels into nodes and marks the one under test; wouldCreateLoop
 * writes the proposal into that node, walks outward from it and puts the saved node back. No edge
 * is stored: feeds works each one out from two nodes, so the altered node counts at once. A graph
 * that build has not filled answers false to every proposal.
 */
#include "mixer/RoutingLoops.h"

#include "effects/core/InsertEffect.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int audioType = 0, auxType = 2, groupType = 3;

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

bool feeds (const RoutingLoops::Node& k, const RoutingLoops::Node& n)
{
    auto isOutputOfK = [&k] (int bus)
    {
        // 0 stands for no bus in these fields, so without this test two unrouted channels would
        // seem connected.
        return bus > 0
               && (bus == k.outBus || contains (k.extraOutBuses, bus)
                   || std::find (k.sendBus.begin(), k.sendBus.end(), bus) != k.sendBus.end());
    };

    if (n.type == groupType && ((k.groupOut > 0 && k.groupOut == n.index) || contains (k.extraOutGroups, n.index)))
        return true;
    if (n.inBus > 0 && isOutputOfK (n.inBus))
        return true;
    for (auto bus : n.extraInBuses)
        if (isOutputOfK (bus))
            return true;
    if (k.type == auxType && (contains (n.extraInAux, k.index) || (n.auxIn > 0 && n.auxIn == k.index)))
        return true;
    for (auto code : n.keySources)
    {
        // Bus codes start at 5001, so 5003 asks whether k plays into bus 3; any lower code is
        // decoded to a channel's type and index and must match k in both.
        if (code >= 5000)
        {
            if (isOutputOfK (code - 5000))
                return true;
        }
        else if (int t = 0, i = 0; decodeChannelCode (code, t, i) && t == k.type && i == k.index)
        {
            return true;
        }
    }
    return false;
}
} // namespace

RoutingLoops::Node RoutingLoops::nodeOf (const Channel& channel)
{
    using namespace RouteIds;
    Node node;
    const auto& s = channel.settings();
    node.type = channel.identity().type;
    node.index = channel.identity().index;
    const bool group = node.type == groupType;
    // A Group's own input id is ignored: what reaches it is found from the other nodes' Group
    // outputs.
    node.inBus = group ? 0 : inBusOf (s.inputId);
    node.auxIn = group ? 0 : auxOf (s.inputId);
    node.outBus = outBusOf (s.outputId);
    node.groupOut = outGroupOf (s.outputId);
    for (int k = 0; k < 4; ++k)
        node.sendBus[(size_t) k] = sendBusOf (s.sendId[(size_t) k]);

    // An insert keyed by its own channel is left out, so that it does not count as a loop.
    const int own = channelCode (node.type, node.index);
    for (int k = 0; k < 4; ++k)
    {
        auto* effect = channel.effects()[(size_t) k].get();
        if (effect == nullptr || effect->keyParamIndex() < 0)
            continue;
        const double key = effect->getParam (effect->keyParamIndex());
        // Rounding a NaN or an infinity to an integer has no defined result, so such a key is
        // skipped.
        if (std::isfinite (key))
            if (const int code = (int) std::lround (key); code > 0 && code != own)
                node.keySources.push_back (code);
        for (auto& extra : effect->extraKeySources)
            if (const int code = extra.load(); code > 0 && code != own)
                node.keySources.push_back (code);
    }
    // A follower with amount 0 has no effect and adds no edge. Unlike for inserts, the channel's
    // own code stays in, which gives the node an edge to itself.
    for (const auto* sc : { &channel.filterSc (0), &channel.filterSc (1) })
        if (sc->src > 0 && sc->amount != 0.0)
            node.keySources.push_back (sc->src);

    if (! group)
    {
        for (auto id : s.extraInputIds)
        {
            if (const int bus = inBusOf (id); bus > 0)
                node.extraInBuses.push_back (bus);
            if (const int aux = auxOf (id); aux > 0)
                node.extraInAux.push_back (aux);
        }
        for (auto id : s.outputExtra)
        {
            if (const int g = outGroupOf (id); g > 0)
                node.extraOutGroups.push_back (g);
            if (const int bus = outBusOf (id); bus > 0)
                node.extraOutBuses.push_back (bus);
        }
    }
    return node;
}

void RoutingLoops::build (const MixerModel* mixer, const Channel& channel, Graph& graph)
{
    graph.nodes.clear();
    graph.self = -1;
    if (mixer != nullptr)
        for (const auto& c : mixer->all())
        {
            if (c->identity().type < audioType || c->identity().type > groupType)
                continue;
            // The position is taken before the push, so it is the index the node is about to get.
            if (c.get() == &channel)
                graph.self = (int) graph.nodes.size();
            graph.nodes.push_back (nodeOf (*c));
        }
    // Also reached by a channel of the mixer whose type the loop above skips.
    if (graph.self < 0)
    {
        graph.self = (int) graph.nodes.size();
        graph.nodes.push_back (nodeOf (channel));
    }
    graph.built = true;
}

bool RoutingLoops::wouldCreateLoop (const Channel& channel, Graph& graph, int kind, int slot, int value, int keySlot, int keySource)
{
    if (channel.identity().type == Channel::masterType || ! graph.built || graph.self < 0)
        return false;

    auto& self = graph.nodes[(size_t) graph.self];
    // Copied before anything is changed, because the caller may test its next candidate on the
    // same graph.
    const auto saved = self;
    if (keySource > 0)
    {
        if ((keySlot >= 0 && keySlot <= 3 && keySource != channelCode (channel.identity().type, channel.identity().index)) || keySlot == 4)
            self.keySources.push_back (keySource);
    }
    if (keySlot == -1)
    {
        if (kind == 1)
        {
            // The sign selects the kind and the other field is cleared: 12 gives bus 12 and no
            // Group, -3 gives Group 3 and no bus.
            self.outBus = std::max (value, 0);
            self.groupOut = value < 0 ? -value : 0;
        }
        else if (kind == 0)
        {
            self.inBus = std::max (value, 0);
            self.auxIn = value < 0 ? -value : 0;
        }
        else if (slot >= 0 && slot <= 3)
        {
            self.sendBus[(size_t) slot] = value;
        }
    }

    bool loop = false;
    // The start node is not marked as visited; reaching it again is what ends the search. A loop
    // the channel is already in counts too, unless the change breaks it.
    std::vector<int> stack { graph.self };
    std::vector<bool> visited (graph.nodes.size(), false);
    while (! stack.empty() && ! loop)
    {
        const auto& k = graph.nodes[(size_t) stack.back()];
        stack.pop_back();
        for (size_t i = 0; i < graph.nodes.size(); ++i)
        {
            if (! feeds (k, graph.nodes[i]))
                continue;
            if ((int) i == graph.self)
            {
                loop = true;
                break;
            }
            if (! visited[i])
            {
                // Marked when pushed, so a node enters the stack once at most and a cycle among
                // other channels cannot keep the search running.
                visited[i] = true;
                stack.push_back ((int) i);
            }
        }
    }

    graph.nodes[(size_t) graph.self] = saved;
    return loop;
}
