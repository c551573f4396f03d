/*
 * Reads and sets the bypass of an insert row or the mute of a send row, with setRowSwitch building
 * its early exit on the two readers.
 */
#include "mixer/RowSwitches.h"

#include "mixer/Channel.h"
#include "mixer/ChannelModelInternals.h"
#include "mixer/LinkedEdits.h"
#include "mixer/MixerModel.h"

namespace
{
bool shownRow (int row)
{
    return row >= 0 && row < ChannelSettings::numShownSlots;
}
} // namespace

bool RowSwitches::rowUsed (const Channel& channel, bool isSend, int row)
{
    if (! shownRow (row))
        return false;
    return (isSend ? channel.model().send (row).target : channel.insertSlotId (row)) >= 2;
}

bool RowSwitches::rowSwitch (const Channel& channel, bool isSend, int row)
{
    if (! shownRow (row))
        return false;
    return isSend ? channel.model().send (row).muted : channel.insertSlotBypassed (row);
}

bool RowSwitches::setRowSwitch (const MixerModel* mixer, Channel& channel, bool isSend, int row, bool state)
{
    // When the channel's own switch already has the state, linked channels that differ are left as
    // they are.
    if (! rowUsed (channel, isSend, row) || rowSwitch (channel, isSend, row) == state)
        return false;
    if (! isSend)
    {
        LinkedEdits::setInsertBypass (mixer, channel, row, state);
        return true;
    }
    ChannelModelInternals::setSendMuted (channel.model(), row, state);
    if (mixer != nullptr)
    {
        // Only this row's entry is filled in, so the spread change names no other send's mute.
        ChannelModel::LinkedChange change;
        change.sendMuted[(size_t) row] = state;
        mixer->spreadLinked (channel, change);
    }
    return true;
}
