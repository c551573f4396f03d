// StripRoutingGraph: the strip's routing-loop test, asked of the mixer
// model's channels (RoutingLoops), and the names of key sources. A caller
// testing many candidates in a row installs routingGraphCache; the test then
// builds the graph once and leaves it as it found it. Message thread.

#include "ui/strip/StripRoutingGraph.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripPlace.h"

StripRoutingGraph::RoutingNode StripRoutingGraph::routingNode() const
{
    return RoutingLoops::nodeOf (channel);
}

void StripRoutingGraph::buildRoutingGraph (RoutingGraph& graph) const
{
    RoutingLoops::build (place.mixer, channel, graph);
}

bool StripRoutingGraph::wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const
{
    // A key source is tested on a graph of its own; a routing choice on the cache when one is
    // installed.
    RoutingGraph fresh;
    RoutingGraph* graph = keySlot == -1 && routingGraphCache != nullptr ? routingGraphCache : &fresh;
    if (channel.identity().type == Channel::masterType)
        return false;
    if (! graph->built)
        buildRoutingGraph (*graph);
    return RoutingLoops::wouldCreateLoop (channel, *graph, kind, slot, value, keySlot, keySource);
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
