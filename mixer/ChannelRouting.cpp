// The routing rules of a channel and the routing questions answered from its
// model (ChannelRouting.h). The corrections are those the strip's lists make
// when they are built, in the same order, so that a channel changed here and
// its view's next rebuild agree. Message thread.

#include "mixer/ChannelRouting.h"

#include "engine/core/RoutingIds.h"
#include "mixer/Channel.h"
#include "mixer/ChannelModelInternals.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"

#include <algorithm>

namespace
{
using namespace RouteIds;

// The types whose further outputs may go into a Group or a bus up to 256; keptExtraOutputs asks
// this.
bool feedsBuses (int type)
{
    return type == ChannelTypes::Audio || type == ChannelTypes::Instrument || type == ChannelTypes::Aux;
}

bool holds (const std::vector<int>& ids, int id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

//==================================================================================================
ChannelRouting::OutputKind ChannelRouting::outputKind (int id)
{
    // The tests run in this order and the first that matches decides; an id that matches none of
    // them falls through to other, which the rules then treat as an id of no kind.
    if (id == noOutput)
        return OutputKind::none;
    if (masterOf (id) > 0)
        return OutputKind::master;
    if (outGroupOf (id) > 0)
        return OutputKind::group;
    if (outBusOf (id) > 0)
        return OutputKind::bus;
    if (outPairOf (id) > 0)
        return OutputKind::pair;
    if (outMonoOf (id) > 0)
        return OutputKind::mono;
    if (id == roomSend)
        return OutputKind::room;
    if (sinkOf (id) > 0)
        return OutputKind::sink;
    return OutputKind::other;
}

bool ChannelRouting::isDeviceOutput (int id)
{
    return outMonoOf (id) > 0 || outPairOf (id) > 0;
}

//==================================================================================================
int ChannelRouting::allowedInput (int type, int input)
{
    if (type != ChannelTypes::Aux)
        return input;
    // The last test takes ids whose top four bits are 5, that is 0x50000000 to 0x5FFFFFFF. The
    // cast to unsigned makes the shift bring in zeros, so a negative id gives 8 to 15 there and
    // cannot match by its sign.
    const bool deviceOrSource = isRoom (input) || auxOf (input) > 0 || (input >= auxBase + 1 && input <= 0x610FFFFF)
                                || input == pads || input == media || inMonoOf (input) > 0 || inPairOf (input) > 0
                                || ((unsigned) input >> 28) == 5u;
    return deviceOrSource ? noInput : input;
}

int ChannelRouting::allowedOutput (int type, int output, int liveMasters)
{
    // A Master is settled here and returns, so the two corrections below apply to the other types
    // only.
    if (type == ChannelTypes::Master)
        return ! isDeviceOutput (output) && output != noOutput ? RoutingIds::devicePairOneOutput : output;
    // Master 1 is exempt (n > 1), so it stays a valid target even when liveMasters is 0. With
    // liveMasters 2, an output into Master 3 becomes 1 and one into Master 2 stays.
    if (const int n = masterOf (output); n > 1 && n > liveMasters)
        output = 1;
    if (type == ChannelTypes::Group && outGroupOf (output) > 0)
        output = 1;
    return output;
}

ChannelRouting::ExtraOutputs ChannelRouting::withoutGoneMasters (int type, ExtraOutputs extras, int liveMasters)
{
    if (type == ChannelTypes::Master)
        return extras;
    // A dropped output leaves a 0 in its place, so the others keep their positions;
    // keptExtraOutputs closes the gaps later.
    for (auto& extra : extras)
        if (const int n = masterOf (extra); n > 1 && n > liveMasters)
            extra = 0;
    return extras;
}

ChannelRouting::ExtraOutputs ChannelRouting::keptExtraOutputs (int type, const ExtraOutputs& extras, int mainOutput)
{
    std::vector<int> kept;
    for (auto v : extras)
    {
        // Drops unused places (0), the main output, repeats and None. With a device output A,
        // extras of 0, A, A beside another main output become A followed by zeros.
        if (v < 1 || v == mainOutput || kept.size() >= extras.size() || holds (kept, v) || v == noOutput)
            continue;
        const bool feedsBus = outGroupOf (v) > 0 || outBusOf (v) > 0;
        const bool always = isDeviceOutput (v) || v == roomSend || sinkOf (v) > 0;
        if (always)
            kept.push_back (v);
        else if (feedsBus)
        {
            // outBusOf gives 0 for a Group, which passes on the type alone; a bus must also be 256
            // or lower, so bus 257 is dropped for every type.
            if (feedsBuses (type) && (outBusOf (v) == 0 || outBusOf (v) <= 256))
                kept.push_back (v);
        }
        else if (type != ChannelTypes::Master)
            kept.push_back (v);
    }
    ExtraOutputs packed {};
    std::copy (kept.begin(), kept.end(), packed.begin());
    return packed;
}

std::optional<std::vector<int>> ChannelRouting::toggledOutputs (int type, std::vector<int> list, int id)
{
    const auto kind = outputKind (id);
    const int bus = outBusOf (id);
    const bool master = type == ChannelTypes::Master;
    // The kinds that stand alone. A Group or low bus stands alone only on a Group or Master
    // channel; on an Audio, Instrument or Aux channel it joins the list as one output among
    // several.
    const bool replace = kind == OutputKind::none || bus > 256 || (master && (kind == OutputKind::master || kind == OutputKind::other))
                         || ((type == ChannelTypes::Group || master) && (kind == OutputKind::group || (bus > 0 && bus <= 256)));
    // Clicking the lone output again empties the list, which toggleOutput then writes as None. A
    // Master gets the id back instead, so it is not left without an output.
    if (replace)
        return list.size() == 1 && list[0] == id && ! master ? std::vector<int>() : std::vector<int> { id };

    // Done before the lookup below, so a bus above 256 makes room for whatever is clicked next. A
    // click on such a bus has already returned above.
    std::erase_if (list, [] (int v)
                   { return outBusOf (v) > 256; });
    if (const auto it = std::find (list.begin(), list.end(), id); it != list.end())
    {
        // When the clicked id is the only one left on a Master it stays, and the list comes back
        // unchanged.
        if (! (list.size() == 1 && master))
            list.erase (it);
        return list;
    }
    if (! list.empty() && kind != OutputKind::master && kind != OutputKind::room && kind != OutputKind::sink)
    {
        // Pair p covers mono channels 2p-1 and 2p, so pair 2 clashes with monos 3 and 4.
        if (const int p = outPairOf (id); p > 0 && (holds (list, outMonoId (2 * p - 1)) || holds (list, outMonoId (2 * p))))
            return std::nullopt;
        // The same clash from the other side: integer division maps monos 3 and 4 both to pair 2.
        if (const int n = outMonoOf (id); n > 0 && holds (list, outPairId ((n + 1) / 2)))
            return std::nullopt;
    }
    // Eight is the main output plus the seven further ones that the model holds.
    if (list.size() < 8)
        list.push_back (id);
    return list;
}

// The <= comparisons rest on the numeric order of ChannelTypes: a type added or reordered there
// changes which linked channels follow a click.
bool ChannelRouting::linkedTakesOutput (int type, int id)
{
    const auto kind = outputKind (id);
    if (kind == OutputKind::none || kind == OutputKind::mono || kind == OutputKind::pair)
        return true;
    if (kind == OutputKind::master || kind == OutputKind::other)
        return type <= ChannelTypes::Group;
    return type <= ChannelTypes::Aux;
}

//==================================================================================================
std::vector<int> ChannelRouting::routedOutputIds (const Channel& channel)
{
    std::vector<int> ids;
    // None is left out so that it takes no place in the list: the next output clicked then comes
    // first and becomes the main one.
    if (const int main = channel.settings().outputId; main > 0 && main != noOutput)
        ids.push_back (main);
    for (auto e : channel.settings().outputExtra)
        if (e > 0)
            ids.push_back (e);
    return ids;
}

std::array<int, 8> ChannelRouting::outputIds (const Channel& channel)
{
    std::array<int, 8> ids {};
    const int main = channel.settings().outputId;
    // Zero or less means the model has no choice yet, so the engine record answers. None is not
    // filtered here, unlike in routedOutputIds.
    ids[0] = main > 0 ? main : channel.engine().outputId.load();
    std::copy (channel.settings().outputExtra.begin(), channel.settings().outputExtra.end(), ids.begin() + 1);
    return ids;
}

int ChannelRouting::mainInput (const Channel& channel)
{
    const int id = channel.settings().inputId;
    return id > 0 ? id : channel.engine().inputId.load();
}

std::vector<int> ChannelRouting::inputIds (const Channel& channel)
{
    std::vector<int> ids;
    const auto& s = channel.settings();
    if (s.inputId > 0)
        ids.push_back (s.inputId);
    // The two lists mark an unused entry differently: -1 for an application, 0 for a device input.
    // Application entries are turned into routing ids before they join the result.
    for (auto e : s.extraAppHashes)
        if (e != -1)
            ids.push_back (appEntryToInput (e));
    for (auto e : s.extraInputIds)
        if (e != 0)
            ids.push_back (e);
    return ids;
}

// Gives the highest index, not a count: with Masters 1, 2 and 4 where 4 is being removed, the
// answer is 2.
int ChannelRouting::liveMasters (std::span<const Channel* const> channels)
{
    int live = 0;
    for (const auto* c : channels)
        if (c->identity().type == ChannelTypes::Master && ! c->engine().removing.load())
            live = std::max (live, c->identity().index);
    return live;
}

int ChannelRouting::liveMasters (const MixerModel* mixer, const Channel& channel)
{
    // Without a mixer only this channel counts, so the answer is 0 unless it is a Master itself,
    // and allowedOutput then sends any Master above 1 to Master 1.
    if (mixer == nullptr)
    {
        const Channel* alone[] { &channel };
        return liveMasters (alone);
    }
    std::vector<const Channel*> channels;
    for (const auto& c : mixer->all())
        channels.push_back (c.get());
    return liveMasters (channels);
}

//==================================================================================================
void ChannelRouting::setSend (Channel& channel, int k, const ChannelModel::Send& send)
{
    ChannelModelInternals::setSend (channel.model(), k, send);
}

bool ChannelRouting::toggleOutput (Channel& channel, int id, int liveMasterCount)
{
    const int type = channel.identity().type;
    const auto list = toggledOutputs (type, routedOutputIds (channel), id);
    if (! list)
        return false;

    // The front of the list becomes the main output and the rest move up. Removing the main output
    // therefore promotes the first further one.
    ExtraOutputs extras {};
    for (size_t k = 1; k < list->size() && k <= extras.size(); ++k)
        extras[k - 1] = (*list)[k];
    const int main = list->empty() ? (type == ChannelTypes::Master ? RoutingIds::devicePairOneOutput : noOutput) : list->front();

    // As the lists correct the routing they are built for.
    int output = allowedOutput (type, main, liveMasterCount);
    extras = withoutGoneMasters (type, extras, liveMasterCount);
    // The main output must be final before keptExtraOutputs compares against it. If Master 3 is
    // gone and the main output falls back to 1, a further output that is also 1 is dropped as a
    // repeat.
    output = output >= 2 ? output : 1;
    extras = keptExtraOutputs (type, extras, output);

    ChannelModelInternals::setOutputChoice (channel.model(), output);
    channel.editIoExtras ([&extras] (ChannelModel::IoExtras& x)
                          { x.outputExtra = extras; });
    return true;
}

std::vector<Channel*> ChannelRouting::spreadOutputClick (const MixerModel& mixer, const Channel& channel, int id)
{
    std::vector<Channel*> changed;
    const int live = liveMasters (&mixer, channel);
    // Each linked channel toggles its own list, so one that already holds id loses it while
    // another gains it. The type test comes first because toggleOutput writes to the model.
    for (auto* c : mixer.linkedChannels (channel))
        if (linkedTakesOutput (c->identity().type, id) && toggleOutput (*c, id, live))
            changed.push_back (c);
    return changed;
}

std::vector<Channel*> ChannelRouting::spreadSinkUse (const MixerModel& mixer, const Channel& channel, int sinkId, bool use)
{
    std::vector<Channel*> changed;
    const int live = liveMasters (&mixer, channel);
    // Only channels whose use of the sink differs from the wanted one are toggled, which turns the
    // toggle into a set: with use true, a channel already holding sinkId is left alone.
    for (auto* c : mixer.linkedChannels (channel))
        if (c->identity().type <= ChannelTypes::Aux && holds (routedOutputIds (*c), sinkId) != use && toggleOutput (*c, sinkId, live))
            changed.push_back (c);
    return changed;
}
