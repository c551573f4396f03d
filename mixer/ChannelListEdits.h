#pragma once

// ChannelListEdits: the changes a key or a paint drag gives a list of channels
// its caller names (the channels a key command acts on, the channels whose
// strips a sideways drag passes), each taking it from what it holds itself.
// A key's step of the pan, the input gain or a shown send's level moves each
// named channel from its own value on its knob's law (the linked law of
// ChannelModel::followLinkedChange) and goes no further: the list already
// names every channel it moves. A painted switch is a click on each passed
// channel still in the other state when its turn comes, spread to that
// channel's linked channels as a click's is (MixerModel::apply); so is a
// key's switch of an insert slot's bypass or a send's mute. The views
// only show their channels' models. Message thread.

#include "mixer/ChannelModel.h"

#include <juce_core/juce_core.h>

#include <vector>

class Channel;
class MixerModel;

class ChannelListEdits
{
public:
    /** Each channel (null ones skipped) takes step from its own value on followLinkedChange's
        law: the pan in whole steps within -100..100, a shown send's level within its range
        only where that send has a target; the input gain within its range (in single
        precision, as its knob holds it) on every channel, with an input or not. Nothing is
        spread to linked channels. Returns whether any channel moved. */
    static bool stepEach (const std::vector<Channel*>& channels, const ChannelModel::LinkedChange& step);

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
};
