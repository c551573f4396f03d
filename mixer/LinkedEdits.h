#pragma once

// LinkedEdits: the changes of one channel's insert slots and filter sidechain
// that reach the channels linked to it (MixerModel::linkedChannels: the other
// selected channels, then its group's), each by a rule of its own beside the
// linked law of ChannelModel::followLinkedChange, since what a linked channel
// takes depends on what it holds: an insert row's bypass goes where the same
// effect sits in that row, a slot choice the user made goes where that slot
// can show the same item, and a filter's sidechain following goes where its
// source closes no loop. Every entry point (a gesture, a key, the web remote,
// learning) reaches them through here or MixerModel::apply, so a channel with
// a strip and one without take the same change; the strips only show their
// channels' models. Message thread.

#include "mixer/ChannelSettings.h"

#include <juce_core/juce_core.h>

#include <vector>

class Channel;
class MixerModel;

class LinkedEdits
{
public:
    /** Sets insert row's (0..3) bypass on channel (Channel::setInsertBypass: the engine hears
        at once, and a plug-in switched off for failing that is switched on again gets one more
        try), then spreads it as spreadInsertBypass does; mixer is the one the channel is in, or
        null for none (the channel alone). */
    static void setInsertBypass (const MixerModel* mixer, Channel& channel, int row, bool bypassed);
    /** Gives insert row's (0..3) bypass, which channel already holds, to each channel linked to
        it whose slot in that row holds the same effect, as setInsertBypass gives it; another
        effect's bypass means something else, and an empty row spreads nothing. */
    static void spreadInsertBypass (const MixerModel& mixer, const Channel& channel, int row, bool bypassed);

    /** Gives a choice the user made in shown insert slot (0..3) of channel, the effect id, to
        the same slot of each linked channel that does not hold it already and whose slot's
        menu lists it (InsertMenuChoices::offers: the model's answer, the same whether a view
        shows the channel and whether its menu was ever opened): the model takes the id, and an
        emptied slot forgets its bypass, editor size and missing plug-in.
        The first slot of an Instrument holds its instrument, and takes no choice made on a
        channel of another type. Each view told (InsertSlotsView::slotChosenByLink) opens no
        editor for it. Returns the channels that took it, in the linked order. */
    static std::vector<Channel*> spreadSlotChoice (const MixerModel& mixer, const Channel& channel, int slot, int id);

    /** Gives filter's (0 high-pass, 1 low-pass) sidechain following to each channel linked to
        channel for which its source would close no routing loop (RoutingLoops), no source
        closing none; each takes it as Channel::setFilterSidechain does. */
    static void spreadFilterSidechain (const MixerModel& mixer, const Channel& channel, int filter,
                                       const ChannelSettings::FilterSc& sidechain);
};
