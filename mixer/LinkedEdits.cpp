/*
 * One channel's edit is copied to the channels the mixer links to it, and each receiver is tested
 * first for whether the edit fits what it holds. Row and slot numbers outside the shown ones
 * change nothing. Receivers are set directly and their own links are not followed, so a copy goes
 * one step and cannot run in circles.
 */
#include "mixer/LinkedEdits.h"

#include "mixer/ChannelModelInternals.h"
#include "mixer/InsertMenuChoices.h"
#include "mixer/MixerModel.h"
#include "mixer/RoutingLoops.h"

#include <juce_events/juce_events.h>

namespace
{
bool shownSlot (int k)
{
    return k >= 0 && k < ChannelSettings::numShownSlots;
}
} // namespace

void LinkedEdits::setInsertBypass (const MixerModel* mixer, Channel& channel, int row, bool bypassed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! shownSlot (row))
        return;
    channel.setInsertBypass (row, bypassed);
    if (mixer != nullptr)
        spreadInsertBypass (*mixer, channel, row, bypassed);
}

void LinkedEdits::spreadInsertBypass (const MixerModel& mixer, const Channel& channel, int row, bool bypassed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! shownSlot (row))
        return;
    const int id = channel.insertSlotId (row);
    // Without this, two empty rows would compare equal below and pass a bypass between them.
    if (id < 2)
        return;
    for (auto* linked : mixer.linkedChannels (channel))
        if (linked->insertSlotId (row) == id)
            linked->setInsertBypass (row, bypassed);
}

std::vector<Channel*> LinkedEdits::spreadSlotChoice (const MixerModel& mixer, const Channel& channel, int slot, int id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<Channel*> took;
    if (! shownSlot (slot))
        return took;
    const bool fromInstrument = channel.identity().type == ChannelTypes::Instrument;
    for (auto* linked : mixer.linkedChannels (channel))
    {
        if (linked->insertSlotId (slot) == id)
            continue;
        // This test has to stand beside offers, which accepts "- Empty -" in every slot: emptying
        // the first slot of an audio channel would otherwise remove a linked instrument.
        if (slot == 0 && linked->identity().type == ChannelTypes::Instrument && ! fromInstrument)
            continue;
        if (! InsertMenuChoices::offers (*linked, slot, id))
            continue;
        ChannelModelInternals::setInsertChoice (linked->model(), slot, id);
        if (id <= 1)
            linked->forgetEmptiedSlot (slot);
        // The view may have gone while the model told it of the change.
        if (auto* shown = linked->insertSlotsView())
            shown->slotChosenByLink (slot, id);
        took.push_back (linked);
    }
    return took;
}

void LinkedEdits::spreadFilterSidechain (const MixerModel& mixer, const Channel& channel, int filter,
                                         const ChannelSettings::FilterSc& sidechain)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto* linked : mixer.linkedChannels (channel))
    {
        // Only a real source needs the graph; switching the following off goes straight to the
        // channel.
        if (sidechain.src >= 1)
        {
            // The source keys the linked channel's filter: a loop through it is tested on a
            // graph of the mixer built for that channel.
            RoutingLoops::Graph graph;
            // Built inside the loop, after the linked channels before this one have taken the
            // source.
            RoutingLoops::build (&mixer, *linked, graph);
            if (RoutingLoops::wouldCreateLoop (*linked, graph, 0, -1, 0, 4, sidechain.src))
                continue;
        }
        linked->setFilterSidechain (filter, sidechain);
    }
}
