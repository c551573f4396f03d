// StripRoutingGraph: the routing-loop test of every routing and key-source
// choice, and the names of key sources.
//
// The test builds one node per strip of the container (types 0 to 3), puts
// the proposed change into this strip's node and searches from it along
// "feeds" edges (bus outputs to bus inputs, Group outputs to Groups, Aux
// outputs to Aux inputs, any channel to the strips keyed by it). Reaching
// this strip again means the change would close a loop. A caller testing many
// candidates in a row installs routingGraphCache; the test then builds the
// graph once and leaves it as it found it. Message thread.

#include "ui/strip/StripRoutingGraph.h"
#include "effects/core/InsertEffect.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SendsSection.h"

#include <algorithm>
#include <cmath>

namespace
{
bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

/** The strips of the mixer's channels, in the mixer's order; none for a strip made alone. */
std::vector<ChannelStrip*> mixerStrips (const StripPlace& place)
{
    std::vector<ChannelStrip*> strips;
    if (place.mixer != nullptr && place.stripFor != nullptr)
        for (const auto& c : place.mixer->all())
            if (auto* s = place.stripFor (*c))
                strips.push_back (s);
    return strips;
}

bool feeds (const StripRoutingGraph::RoutingNode& k, const StripRoutingGraph::RoutingNode& n)
{
    auto isOutputOfK = [&k] (int bus)
    {
        return bus > 0
               && (bus == k.outBus || contains (k.extraOutBuses, bus)
                   || std::find (k.sendBus.begin(), k.sendBus.end(), bus) != k.sendBus.end());
    };

    if (n.type == ChannelStrip::Group && ((k.groupOut > 0 && k.groupOut == n.index) || contains (k.extraOutGroups, n.index)))
        return true;
    if (n.inBus > 0 && isOutputOfK (n.inBus))
        return true;
    for (auto bus : n.extraInBuses)
        if (isOutputOfK (bus))
            return true;
    if (k.type == ChannelStrip::Aux && (contains (n.extraInAux, k.index) || (n.auxIn > 0 && n.auxIn == k.index)))
        return true;
    for (auto code : n.keySources)
    {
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

StripRoutingGraph::RoutingNode StripRoutingGraph::routingNode() const
{
    using namespace RouteIds;
    RoutingNode node;
    node.type = channel.identity().type;
    node.index = channel.identity().index;
    const int in = input.shownInput();
    const int out = output.shownOutput();
    const bool group = channel.identity().type == ChannelStrip::Group;
    node.inBus = group ? 0 : inBusOf (in);
    node.auxIn = group ? 0 : auxOf (in);
    node.outBus = outBusOf (out);
    node.groupOut = outGroupOf (out);
    for (int k = 0; k < 4; ++k)
        node.sendBus[(size_t) k] = sendBusOf (sends.sendBoxes[(size_t) k].getSelectedId());

    const int own = channelCode (channel.identity().type, channel.identity().index);
    for (int k = 0; k < 4; ++k)
    {
        auto* effect = channel.effects()[(size_t) k].get();
        if (effect == nullptr || effect->keyParamIndex() < 0)
            continue;
        const double key = effect->getParam (effect->keyParamIndex());
        if (std::isfinite (key))
            if (const int code = (int) std::lround (key); code > 0 && code != own)
                node.keySources.push_back (code);
        for (auto& extra : effect->extraKeySources)
            if (const int code = extra.load(); code > 0 && code != own)
                node.keySources.push_back (code);
    }
    for (const auto* sc : { &channel.filterSc (0), &channel.filterSc (1) })
        if (sc->src > 0 && sc->amount != 0.0)
            node.keySources.push_back (sc->src);

    if (! group)
    {
        for (auto id : channel.settings().extraInputIds)
        {
            if (const int bus = inBusOf (id); bus > 0)
                node.extraInBuses.push_back (bus);
            if (const int aux = auxOf (id); aux > 0)
                node.extraInAux.push_back (aux);
        }
        for (auto id : channel.settings().outputExtra)
        {
            if (const int g = outGroupOf (id); g > 0)
                node.extraOutGroups.push_back (g);
            if (const int bus = outBusOf (id); bus > 0)
                node.extraOutBuses.push_back (bus);
        }
    }
    return node;
}

void StripRoutingGraph::buildRoutingGraph (RoutingGraph& graph) const
{
    graph.nodes.clear();
    graph.self = -1;
    for (auto* s : mixerStrips (place))
    {
        if (s->channel().identity().type < ChannelStrip::Audio || s->channel().identity().type > ChannelStrip::Group)
            continue;
        if (&s->channel() == &channel)
            graph.self = (int) graph.nodes.size();
        graph.nodes.push_back (StripInternals::of (*s).routingGraph.routingNode());
    }
    if (graph.self < 0)
    {
        graph.self = (int) graph.nodes.size();
        graph.nodes.push_back (routingNode());
    }
    graph.built = true;
}

bool StripRoutingGraph::wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const
{
    if (channel.identity().type == ChannelStrip::Master)
        return false;

    RoutingGraph fresh;
    RoutingGraph* graph = &fresh;
    if (keySlot == -1 && routingGraphCache != nullptr)
        graph = routingGraphCache;
    if (! graph->built)
        buildRoutingGraph (*graph);

    auto& self = graph->nodes[(size_t) graph->self];
    const auto saved = self;
    if (graph == &fresh && keySource > 0)
    {
        if ((keySlot >= 0 && keySlot <= 3 && keySource != channelCode (channel.identity().type, channel.identity().index)) || keySlot == 4)
            self.keySources.push_back (keySource);
    }
    if (keySlot == -1)
    {
        if (kind == 1)
        {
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
    std::vector<int> stack { graph->self };
    std::vector<bool> visited (graph->nodes.size(), false);
    while (! stack.empty() && ! loop)
    {
        const auto& k = graph->nodes[(size_t) stack.back()];
        stack.pop_back();
        for (size_t i = 0; i < graph->nodes.size(); ++i)
        {
            if (! feeds (k, graph->nodes[i]))
                continue;
            if ((int) i == graph->self)
            {
                loop = true;
                break;
            }
            if (! visited[i])
            {
                visited[i] = true;
                stack.push_back ((int) i);
            }
        }
    }

    graph->nodes[(size_t) graph->self] = saved;
    return loop;
}

juce::String StripRoutingGraph::keySourceName (const MixerModel* mixer, const Channel& channel, int code)
{
    if (code <= 0)
        return tr ("Internal");
    if (code >= 5001 && code <= 5384)
        return busDisplayName (code - 5000);
    if (code < 5000 && mixer != nullptr)
        for (const auto& c : mixer->all())
            if (c.get() != &channel && channelCode (c->identity().type, c->identity().index) == code)
                return c->identity().name;
    return {};
}

juce::String keySourceName (const ChannelStrip& strip, int code)
{
    return StripRoutingGraph::keySourceName (strip.place.mixer, strip.channel(), code);
}

juce::String StripRoutingGraph::scSourceName (int code) const
{
    if (code <= 0)
        return tr ("None");
    const auto name = keySourceName (place.mixer, channel, code);
    return name.isNotEmpty() ? name : juce::String ("(not here)");
}
