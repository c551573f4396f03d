// Routing choices carried over to the linked strips: the same main input,
// main output or send target on each, or, with Option held, the next
// channel, pair, bus or Group on each strip to the right; and the MIDI port
// and channel of linked Instrument channels (the mixer model's MidiInputCarry).
// A strip for which the choice would close a loop, or that cannot take it, is
// skipped. Message thread.

#include "mixer/MidiInputCarry.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/StripRouting.h"

#include <algorithm>

namespace
{
using namespace RouteIds;

/** f0 stepped by t for kind (0 input, 1 output, 2 send); 0 means skip the strip. */
int steppedId (int kind, int f0, int t)
{
    if (kind == 0)
    {
        if (const int n = inMonoOf (f0); n > 0)
            return n + t > deviceInputCount ? 0 : inMonoId (n + t);
        if (const int p = inPairOf (f0); p > 0)
            return p + t > deviceInputCount / 2 ? 0 : inPairId (p + t);
        if (const int n = inBusOf (f0); n > 0)
            return n > 256 || n + t > 256 ? 0 : inBusId (n + t);
        return f0;
    }
    if (kind == 1)
    {
        if (const int g = outGroupOf (f0); g > 0)
            return g + t > 16 ? 0 : outGroupId (g + t);
        if (const int n = outMonoOf (f0); n > 0)
            return n + t > deviceOutputCount ? 0 : outMonoId (n + t);
        if (const int p = outPairOf (f0); p > 0)
            return p + t > deviceOutputCount / 2 ? 0 : outPairId (p + t);
        if (const int n = outBusOf (f0); n > 0)
            return n > 256 || n + t > 256 ? 0 : 7000 + n + t;
        return f0;
    }
    if (const int b = sendBusOf (f0); b > 0)
        return b > 256 || b + t > 256 ? 0 : sendBusId (b + t);
    if (const int p = sendPairOf (f0); p > 0)
        return p + t > std::max (2, deviceOutputCount / 2) ? 0 : sendPairId (p + t);
    if (f0 <= 1)
        return f0;
    return 0;
}

bool outputTakenBy (int type, int id)
{
    if (type <= ChannelStrip::Aux)
        return true;
    const bool device = outMonoOf (id) > 0 || outPairOf (id) > 0;
    if (type == ChannelStrip::Master)
        return device || id == noOutput;
    // Group strips: Masters, device outputs, none and ids of no kind.
    return ! (outGroupOf (id) > 0 || outBusOf (id) > 0 || id == roomSend || sinkOf (id) > 0);
}
} // namespace

void StripRouting::applyRoutingToSelection (int kind, int sendSlot, bool consecutive)
{
    auto linked = place.linkedStrips();
    if (linked.empty())
        return;
    const int f0 = kind == 0   ? input.inputBox.getSelectedId()
                   : kind == 1 ? output.outputBox.getSelectedId()
                               : sends.sendBoxes[(size_t) juce::jlimit (0, 3, sendSlot)].getSelectedId();
    std::stable_sort (linked.begin(), linked.end(), [] (auto* a, auto* b)
                      { return a->getX() < b->getX(); });

    std::vector<int> chosenBuses;
    int k = 0;
    for (auto* q : linked)
    {
        int id = f0;
        if (consecutive)
        {
            if (q->getX() <= host.stripLeft())
                continue;
            id = steppedId (kind, f0, k + 1);
            if (id == 0)
                continue;
        }

        const auto theirs = StripInternals::of (*q);
        if (kind == 0)
        {
            if (q->channel().identity().type != ChannelStrip::Audio && q->channel().identity().type != ChannelStrip::Aux)
                continue;
            if (const int n = inBusOf (id); n > 0 && theirs.routingGraph.wouldCreateLoop (0, 0, n))
                continue;
            if (const int n = auxOf (id); n > 0 && ((q->channel().identity().type == ChannelStrip::Aux && q->channel().identity().index == n) || theirs.routingGraph.wouldCreateLoop (0, 0, -n)))
                continue;
            theirs.routingLists.refreshRoutingChoices (id, -1, false);
        }
        else if (kind == 1)
        {
            if (! outputTakenBy (q->channel().identity().type, id))
                continue;
            if (const int n = outBusOf (id); n > 0 && theirs.routingGraph.wouldCreateLoop (1, 0, n))
                continue;
            theirs.routingLists.refreshRoutingChoices (-1, id, false);
        }
        else
        {
            const int s = juce::jlimit (0, 3, sendSlot);
            const int bus = sendBusOf (id);
            if (bus > 0 && theirs.routingGraph.wouldCreateLoop (2, s, bus))
                continue;
            std::array<int, 4> ids {};
            for (int i = 0; i < 4; ++i)
                ids[(size_t) i] = theirs.sends.sendBoxes[(size_t) i].getSelectedId();
            ids[(size_t) s] = id;
            theirs.sends.refreshSendChoices (ids.data(), false);
            StripListQueue::updateVisibleSendSlots (q);
            if (bus > 0 && std::find (chosenBuses.begin(), chosenBuses.end(), bus) == chosenBuses.end())
                chosenBuses.push_back (bus);
        }
        q->repaint();
        ++k;
    }
    host.refreshSourceLists();
    if (hooks.onCreateAux)
        for (auto bus : chosenBuses)
            hooks.onCreateAux (bus);
}

void StripRouting::setMidiInputForSelection (bool port, bool consecutive)
{
    // The choosers' own choice first: the model holds the MIDI input, the choosers show it.
    if (const int i = input.midiPortBox.getSelectedId(); port && i > 0 && input.midiPortNames.size() >= i)
        channel.model().setMidiInput (input.midiPortNames[i - 1], channel.model().settings().midiChannel);
    else if (! port && input.midiChannelBox.getSelectedId() > 0)
        channel.model().setMidiInput (channel.model().settings().midiPort, input.midiChannelBox.getSelectedId() - 1);

    // The linked Instrument channels take it on the mixer model's carry; their choosers follow
    // their models.
    if (place.mixer == nullptr)
        return;
    if (port)
    {
        juce::StringArray devicePorts;
        for (int i = 0; i < input.midiDevicePorts && i + 2 < input.midiPortNames.size(); ++i)
            devicePorts.add (input.midiPortNames[i + 2]);
        MidiInputCarry::carryPort (*place.mixer, channel, devicePorts, input.midiPortBox.getSelectedId(), consecutive);
    }
    else
    {
        MidiInputCarry::carryChannel (*place.mixer, channel, input.midiChannelBox.getSelectedId(), consecutive);
    }
}
