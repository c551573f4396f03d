#pragma once

// ChannelPreset: the channel preset files and a settings record (a preset's,
// or the built-in defaults) applied to a channel: its model takes each value,
// its insert slots make, prepare and load their effects, with or without a
// view; and a preset loaded into the channels linked to one that took it,
// each from its own folder (an Instrument channel's folder is its own). Values that are
// not finite keep what the channel holds (or the control's default), the
// input, the further inputs, the input gain and the phase only on a channel
// with an input (Audio or Aux), the MIDI input only on an Instrument; the
// routing is corrected by the channel's type as ChannelRouting's rules
// correct it. A view of the channel shows what it took afterwards. Message
// thread.

#include "mixer/ChannelSettings.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class Channel;
class MixerModel;

class ChannelPreset
{
public:
    /** Applies settings to channel, with Masters up to liveMasters there (ChannelRouting). */
    static void apply (Channel& channel, const ChannelSettings& settings, int liveMasters);

    /** The folder of the presets of Instrument channels, or of the other channels. */
    static juce::File folder (bool instrument);
    /** The file of preset presetName in folder. */
    static juce::File file (const juce::File& folder, const juce::String& presetName);
    /** The settings preset presetName of channel's folder holds, read over what the channel
        holds (the built-in defaults for "Default" without its file); none when the folder has
        no such preset or its file holds no settings object. */
    static std::optional<ChannelSettings> read (const Channel& channel, const juce::String& presetName);
    /** Loads preset presetName into from's linked channels (MixerModel::linkedChannels): each
        that has such a preset in its folder takes its settings (apply) and its name; one that has
        none keeps its settings and its preset name. Returns the channels that took it, for their
        views to show. */
    static std::vector<Channel*> loadIntoLinked (const MixerModel& mixer, const Channel& from, const juce::String& presetName);
};
