// Routing choices carried over to the linked channels: the same main input,
// main output or send target on each, or, with Option held, the next
// channel, pair, bus or Group on each channel after this one (the mixer
// model's RoutingCarry); and the MIDI port and channel of linked Instrument
// channels (MidiInputCarry). The linked strips show what their channels took.
// Message thread.

#include "mixer/MidiInputCarry.h"
#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "mixer/RoutingCarry.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/StripRouting.h"

#include <algorithm>

void StripRouting::applyRoutingToSelection (int kind, int sendSlot, bool consecutive)
{
    // The linked channels take the choice in their models (RoutingCarry); their strips rebuild
    // their lists over what their models now hold.
    if (place.mixer == nullptr || place.mixer->linkedChannels (channel).empty())
        return;
    const int slot = juce::jlimit (0, 3, sendSlot);
    const auto& chosen = channel.settings();
    const int f0 = kind == 0 ? chosen.inputId : kind == 1 ? chosen.outputId
                                                          : chosen.sendId[(size_t) slot];
    const auto what = kind == 0 ? RoutingCarry::Kind::input : kind == 1 ? RoutingCarry::Kind::output
                                                                        : RoutingCarry::Kind::send;
    const auto carried = RoutingCarry::carry (*place.mixer, channel, what, slot, f0, consecutive,
                                              { deviceInputCount, deviceOutputCount });

    std::vector<int> chosenBuses;
    for (const auto& [c, id] : carried)
    {
        if (const int bus = RouteIds::sendBusOf (id); kind == 2 && bus > 0 && std::find (chosenBuses.begin(), chosenBuses.end(), bus) == chosenBuses.end())
            chosenBuses.push_back (bus);
        auto* q = place.stripFor != nullptr ? place.stripFor (*c) : nullptr;
        if (q == nullptr)
            continue;
        const auto theirs = StripInternals::of (*q);
        const auto& settings = c->settings();
        if (kind == 2)
        {
            std::array<int, 4> ids {};
            std::copy_n (settings.sendId.begin(), ids.size(), ids.begin());
            theirs.sends.refreshSendChoices (ids.data(), false);
            StripListQueue::updateVisibleSendSlots (q);
        }
        else
        {
            theirs.routingLists.refreshRoutingChoices (settings.inputId, settings.outputId, false);
        }
        q->repaint();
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
        MidiInputCarry::choose (channel, input.midiPortNames[i - 1], channel.settings().midiChannel);
    else if (! port && input.midiChannelBox.getSelectedId() > 0)
        MidiInputCarry::choose (channel, channel.settings().midiPort, input.midiChannelBox.getSelectedId() - 1);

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
