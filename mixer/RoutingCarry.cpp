// The routing carried to a channel's linked channels (RoutingCarry.h). Each
// linked channel is tested and written in turn, so that a loop test sees
// what the channels before it took. Message thread.

#include "mixer/RoutingCarry.h"

#include "mixer/ChannelModelInternals.h"
#include "mixer/ChannelRouting.h"
#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "mixer/RoutingLoops.h"

#include <algorithm>

namespace
{
using namespace RouteIds;

bool wouldLoop (const MixerModel& mixer, const Channel& channel, int kind, int slot, int value)
{
    RoutingLoops::Graph graph;
    RoutingLoops::build (&mixer, channel, graph);
    return RoutingLoops::wouldCreateLoop (channel, graph, kind, slot, value);
}

/** The channel's input and output written as its lists take them when built for input and
    output: each corrected by the channel's rules (an input below 1 or an output of 0 keep the
    channel's own), a device pair 1 for no input, Master 1 for an output below 2, the further
    outputs without a Master gone and without those the main output makes redundant. */
void takeRouting (Channel& channel, int input, int output, int liveMasters)
{
    const int type = channel.identity().type;
    const auto& settings = channel.settings();
    int in = ChannelRouting::allowedInput (type, input >= 1 ? input : settings.inputId);
    if (in <= 0)
        in = inPairId (1);
    int out = ChannelRouting::allowedOutput (type, output >= 1 ? output : settings.outputId, liveMasters);
    out = out >= 2 ? out : 1;
    auto extras = ChannelRouting::withoutGoneMasters (type, settings.outputExtra, liveMasters);
    extras = ChannelRouting::keptExtraOutputs (type, extras, out);

    ChannelModelInternals::setInputChoice (channel.model(), in);
    ChannelModelInternals::setOutputChoice (channel.model(), out);
    channel.editIoExtras ([&extras] (ChannelModel::IoExtras& x)
                          { x.outputExtra = extras; });
}

/** Whether the channel takes id carried to it, and would not loop on it. */
bool takes (const MixerModel& mixer, const Channel& channel, RoutingCarry::Kind kind, int sendSlot, int id)
{
    const int type = channel.identity().type;
    switch (kind)
    {
        case RoutingCarry::Kind::input:
            if (type != ChannelTypes::Audio && type != ChannelTypes::Aux)
                return false;
            if (const int n = inBusOf (id); n > 0 && wouldLoop (mixer, channel, 0, 0, n))
                return false;
            if (const int n = auxOf (id); n > 0 && ((type == ChannelTypes::Aux && channel.identity().index == n) || wouldLoop (mixer, channel, 0, 0, -n)))
                return false;
            return true;
        case RoutingCarry::Kind::output:
            if (! ChannelRouting::linkedTakesOutput (type, id))
                return false;
            if (const int n = outBusOf (id); n > 0 && wouldLoop (mixer, channel, 1, 0, n))
                return false;
            return true;
        case RoutingCarry::Kind::send:
            if (const int bus = sendBusOf (id); bus > 0 && wouldLoop (mixer, channel, 2, sendSlot, bus))
                return false;
            return true;
    }
    return false;
}
} // namespace

int RoutingCarry::steppedId (Kind kind, int id, int t, DeviceChannels devices)
{
    if (kind == Kind::input)
    {
        if (const int n = inMonoOf (id); n > 0)
            return n + t > devices.inputs ? 0 : inMonoId (n + t);
        if (const int p = inPairOf (id); p > 0)
            return p + t > devices.inputs / 2 ? 0 : inPairId (p + t);
        if (const int n = inBusOf (id); n > 0)
            return n > 256 || n + t > 256 ? 0 : inBusId (n + t);
        return id;
    }
    if (kind == Kind::output)
    {
        if (const int g = outGroupOf (id); g > 0)
            return g + t > 16 ? 0 : outGroupId (g + t);
        if (const int n = outMonoOf (id); n > 0)
            return n + t > devices.outputs ? 0 : outMonoId (n + t);
        if (const int p = outPairOf (id); p > 0)
            return p + t > devices.outputs / 2 ? 0 : outPairId (p + t);
        if (const int n = outBusOf (id); n > 0)
            return n > 256 || n + t > 256 ? 0 : 7000 + n + t;
        return id;
    }
    if (const int b = sendBusOf (id); b > 0)
        return b > 256 || b + t > 256 ? 0 : sendBusId (b + t);
    if (const int p = sendPairOf (id); p > 0)
        return p + t > std::max (2, devices.outputs / 2) ? 0 : sendPairId (p + t);
    if (id <= 1)
        return id;
    return 0;
}

std::vector<RoutingCarry::Carried> RoutingCarry::carry (const MixerModel& mixer, const Channel& from, Kind kind, int sendSlot,
                                                        int id, bool consecutive, DeviceChannels devices)
{
    auto linked = mixer.linkedChannels (from);
    std::stable_sort (linked.begin(), linked.end(), [&mixer] (const Channel* a, const Channel* b)
                      { return mixer.indexOf (a) < mixer.indexOf (b); });
    const int at = mixer.indexOf (&from);
    const int slot = std::clamp (sendSlot, 0, 3);

    std::vector<Carried> carried;
    for (auto* c : linked)
    {
        int theirs = id;
        if (consecutive)
        {
            if (mixer.indexOf (c) <= at)
                continue;
            theirs = steppedId (kind, id, (int) carried.size() + 1, devices);
            if (theirs == 0)
                continue;
        }
        if (! takes (mixer, *c, kind, slot, theirs))
            continue;

        const int live = ChannelRouting::liveMasters (&mixer, *c);
        if (kind == Kind::input)
            takeRouting (*c, theirs, 0, live);
        else if (kind == Kind::output)
            takeRouting (*c, 0, theirs, live);
        else
            ChannelModelInternals::setSendChoice (c->model(), slot, c->identity().type == ChannelTypes::Master && sendBusOf (theirs) > 0 ? 1 : std::max (theirs, 1));
        carried.emplace_back (c, theirs);
    }
    return carried;
}
