/*
 * A chooser's item number is turned into a port or MIDI channel and written to the models of the
 * linked Instrument channels. Both carries walk the list made by linkedInstruments, and in
 * consecutive mode a counter hands each channel after the source the next item. The source channel
 * itself is not among them; choose sets that one.
 */
#include "mixer/MidiInputCarry.h"

#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"

#include <algorithm>
#include <optional>

namespace
{
/** The linked Instrument channels in list order, with whether each comes after from. */
std::vector<std::pair<Channel*, bool>> linkedInstruments (const MixerModel& mixer, const Channel& from)
{
    auto linked = mixer.linkedChannels (from);
    // The links come with the selection first and the group after it, so the mixer's order is
    // restored before anything is counted along it.
    std::stable_sort (linked.begin(), linked.end(), [&mixer] (const Channel* a, const Channel* b)
                      { return mixer.indexOf (a) < mixer.indexOf (b); });
    const int at = mixer.indexOf (&from);
    std::vector<std::pair<Channel*, bool>> instruments;
    for (auto* c : linked)
        if (c->identity().type == ChannelTypes::Instrument)
            instruments.emplace_back (c, mixer.indexOf (c) > at);
    return instruments;
}
} // namespace

void MidiInputCarry::choose (Channel& channel, const juce::String& port, int midiChannel)
{
    channel.model().setMidiInput (port, midiChannel);
}

void MidiInputCarry::carryPort (const MixerModel& mixer, const Channel& from, const juce::StringArray& devicePorts, int item,
                                bool consecutive)
{
    const auto portOf = [&devicePorts] (int i) -> std::optional<juce::String>
    {
        if (i == 1)
            return juce::String();
        if (i == 2)
            return juce::String ("*");
        if (i >= 3 && i - 3 < devicePorts.size())
            return devicePorts[i - 3];
        return std::nullopt;
    };
    // "None" and "all" have no next item, so they go out unchanged even when consecutive.
    const bool general = item < 3;
    int j = 0;
    for (const auto& [channel, after] : linkedInstruments (mixer, from))
    {
        auto& model = channel->model();
        if (! consecutive || general)
        {
            if (const auto port = portOf (item))
                model.setMidiInput (*port, model.settings().midiChannel);
            continue;
        }
        if (! after)
            continue;
        // With item 3, the first device port, the first channel after the source gets item 4 and
        // the second item 5.
        if (const auto port = portOf (item + j + 1); port && port->isNotEmpty())
            model.setMidiInput (*port, model.settings().midiChannel);
        // Counted even when no port was left.
        ++j;
    }
}

void MidiInputCarry::carryChannel (const MixerModel& mixer, const Channel& from, int item, bool consecutive)
{
    const bool general = item < 2;
    int j = 0;
    for (const auto& [channel, after] : linkedInstruments (mixer, from))
    {
        auto& model = channel->model();
        if (! consecutive || general)
        {
            // Item 1 becomes 0 (all), item 2 channel 1.
            if (item > 0)
                model.setMidiInput (model.settings().midiPort, item - 1);
            continue;
        }
        if (! after)
            continue;
        // Item 16 is channel 15: the next channel gets 16, and the one after it would need item 18
        // and keeps its own.
        if (item + 1 + j <= 17)
            model.setMidiInput (model.settings().midiPort, item + j);
        ++j;
    }
}
