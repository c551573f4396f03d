#pragma once

// MidiInputCarry: an Instrument channel's MIDI input carried to the
// Instrument channels linked to it (MixerModel::linkedChannels), the same
// port or channel on each, or, consecutive, the next device port or MIDI
// channel on each one after it in the list, one by one. Each linked channel
// takes it in its model (ChannelModel::setMidiInput); its views follow.
// Message thread.

#include <juce_core/juce_core.h>

class Channel;
class MixerModel;

class MidiInputCarry
{
public:
    /** Sets channel's own MIDI input, the port's identifier ("*" all, empty none) and the MIDI
        channel (1..16, 0 all), as its choosers' pick gives it (ChannelModel::setMidiInput). */
    static void choose (Channel& channel, const juce::String& port, int midiChannel);
    /** Carries the port of item (1 none, 2 all, 3 on the devices' ports in the choosers'
        order, as devicePorts lists their identifiers) to the linked Instrument channels, each
        keeping its MIDI channel: the same port on each, or, consecutive and for a device port,
        the next device ports to the channels after from (one the devices run out for keeps its
        own). An item the list does not hold carries nothing. */
    static void carryPort (const MixerModel& mixer, const Channel& from, const juce::StringArray& devicePorts, int item,
                           bool consecutive);
    /** Carries the MIDI channel of item (1 all, 2..17 channels 1..16) to the linked Instrument
        channels, each keeping its port: the same channel on each, or, consecutive and for a
        single channel, the next channels to the channels after from (one past 16 keeps its
        own). An item below 1 carries nothing. */
    static void carryChannel (const MixerModel& mixer, const Channel& from, int item, bool consecutive);
};
