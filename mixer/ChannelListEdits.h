#pragma once

// ChannelListEdits: the changes a key, a paint drag or an exclusive click
// gives a list of channels its caller names (the channels a key command acts
// on, the channels whose strips a sideways drag passes) or every channel of a
// mixer, each taking it from what it holds itself. A key's step or reset of
// the fader, the pan, the input gain or a shown send's level is an edit of
// each named channel alone (MixerModel::apply with ChannelEdit::Reach::alone)
// from its own value on its control's law, and goes no further: the list
// already names every channel it moves. A painted switch is a click on each
// passed channel still in the other state when its turn comes, spread to that
// channel's linked channels as a click's is (MixerModel::apply); so is a
// key's switch of an insert slot's bypass or a send's mute. An exclusive
// switch names every channel of the mixer. The views only show their
// channels' models. Message thread.

#include "mixer/ChannelModel.h"

#include <juce_core/juce_core.h>

#include <vector>

class Channel;
class MixerModel;

class ChannelListEdits
{
public:
    /** Each channel (null ones skipped) steps control id ("fader", "pan", "inputGain",
        "sendLevel" of shown send slot 0..3) by delta from the value its own model holds, on the
        control's law (ChannelEdit::step): the fader in tenths within its range, the pan in
        whole steps within -100..100, the input gain within its range (in single precision, as
        its knob holds it) on every channel, with an input or not, and a send's level within
        its range only where that send has a target. Through mixer's apply, alone (nothing is
        spread to linked channels), or the channel's own edit when mixer is null. Returns
        whether any channel moved. */
    static bool stepEach (const MixerModel* mixer, const std::vector<Channel*>& channels, const char* id, double delta, int slot = 0);
    /** As stepEach, each channel's control set to value (a reset: the fader to 0 dB, the pan
        to the centre). */
    static bool setEach (const MixerModel* mixer, const std::vector<Channel*>& channels, const char* id, double value, int slot = 0);

    /** Sets switch word ("mute", "solo", "safe" or "arm") to on on each passed channel (null
        ones skipped), in order, that holds the other state when its turn comes, as a click on
        it would: through mixer's apply, which spreads it to that channel's linked channels, or
        on the channel's model alone when mixer is null. A word that names no switch sets
        nothing. */
    static void paintSwitch (const MixerModel* mixer, const std::vector<Channel*>& passed, const juce::String& word, bool on);

    /** Sets shown insert row's (0..3) bypass, or shown send row's mute, to on on each channel
        (null ones skipped), in order, whose row is in use (holds an effect, or a send with a
        target) and that holds the other state when its turn comes, as a click on its switch
        would (RowSwitches::setRowSwitch). */
    static void switchSlotEach (const MixerModel* mixer, const std::vector<Channel*>& channels, bool isSend, int row, bool on);

    /** An exclusive click on switch word ("mute", "solo", "safe" or "arm") of chosen: with
        onlyChosen the switch on there and off on every other channel of mixer, else off there
        and on everywhere else. Each channel of the mixer is named, so each takes its state
        alone (no spread); chosen alone when mixer is null. A word that names no switch sets
        nothing. */
    static void switchExclusive (const MixerModel* mixer, Channel& chosen, const juce::String& word, bool onlyChosen);
};
