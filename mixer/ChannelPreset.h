#pragma once

// ChannelPreset: a settings record (a preset's, or the built-in defaults)
// applied to a channel: its model takes each value, its insert slots make,
// prepare and load their effects, with or without a view. Values that are
// not finite keep what the channel holds (or the control's default), the
// input, the further inputs, the input gain and the phase only on a channel
// with an input (Audio or Aux), the MIDI input only on an Instrument; the
// routing is corrected by the channel's type as ChannelRouting's rules
// correct it. A view of the channel shows what it took afterwards. Message
// thread.

class Channel;
struct ChannelSettings;

class ChannelPreset
{
public:
    /** Applies settings to channel, with Masters up to liveMasters there (ChannelRouting). */
    static void apply (Channel& channel, const ChannelSettings& settings, int liveMasters);
};
