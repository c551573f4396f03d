#pragma once

// LearnedKeySteps: what one press of a learned control key does to the
// channel control its path names after the channel's "type:index/"
// ("fader", "pan", "hpf", "lpfsc", "gain", "send2", "fx1/Drive"): the bare
// key steps up, Shift down, Alt resets. Each press of a channel's own control
// is an edit of the channel (ChannelEdit), stepped from the value its model
// holds by the key's law and carried through the mixer model
// (MixerModel::apply), so a channel with a strip and one without take it
// alike: the fader moves alone (a key's step is not the linked faders'), the
// other controls reach the linked channels as a learned value of them does.
// A filter's sidechain amount is the channel's own (Channel::setFilterSidechain)
// and an effect's parameter its effect's. Message thread.

#include <juce_core/juce_core.h>

class Channel;
class MixerModel;
struct ParamInfo;

class LearnedKeySteps
{
public:
    /** A fader key's step in fader position (0..1). */
    static constexpr double faderStep = 0.02;

    // The laws of a press: dir is 1 (the bare key), -1 (Shift) or 0 (Alt).
    /** The fader's level from db: faderStep of the fader's travel towards dir, onto tenths
        within -96..+6 dB; 0 dB for a reset. */
    static double faderLevel (double db, int dir);
    /** A -100..100 control (the pan, a sidechain amount): 4 whole units towards dir, or one unit
        where that would not move it (at the ends); 0 for a reset. */
    static double bipolar (double value, int dir);
    /** A filter's cutoff: 2 % of the filters' skewed travel towards dir in whole hertz, at least
        one hertz, within the filters' range; a reset leaves it where it is. */
    static double filterHz (double hz, int dir);
    /** A level within lo..hi dB: 1 dB towards dir onto whole decibels (at least one decibel of
        movement where the range leaves room); 0 dB for a reset. */
    static double levelDb (double db, int dir, double lo, double hi);
    /** An effect's parameter: a two-state one toggles whatever dir, a continuous one steps by its
        step (or 2 % of its range, at least one rounding interval) towards dir, and a reset gives
        its default. */
    static float paramValue (const ParamInfo& info, float current, int dir);

    /** Carries one press of the learned key on control path rest (the path after the channel's
        key) to channel, one of mixer's; false when rest names nothing a key steps there (no
        such control, a send or effect slot out of range, an empty effect slot, a parameter
        its effect lacks). */
    static bool press (const MixerModel& mixer, Channel& channel, const juce::String& rest, int dir);
};
