// Moving or copying all used inserts or all used sends of a strip onto
// another strip: the section drag (a press in the Insert or Sends header
// released over the same section of another strip) and the four channel
// commands end here (StripSlots). The rows travel in the channels
// (ChannelRowTransfer); the strips show what their channels then hold, and
// the target's send lists say what its rows offer.
//
// Inserts keep their spacing from the target's first row (row 1 on an
// Instrument strip, whose row 0 holds the instrument); a row that would fall
// past the last slot goes to slot 3 only when no carried row took it, and a
// move removes from the source only the rows that were placed. Sends go to
// the top of the target, pushing its sends down (those pushed past row 4 are
// dropped); a send the target does not offer is not copied and, on a move,
// stays on the source. Message thread.

#include "mixer/ChannelRowTransfer.h"
#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"

int StripSlots::transferSlots (ChannelStrip& target, int kind, bool copy)
{
    int count = 0;
    const bool inserts = kind == 1;
    auto& to = target.channel();
    if (&to != &channel)
    {
        if (inserts)
        {
            count = (int) ChannelRowTransfer::placeInserts (channel, ChannelRowTransfer::usedInsertRows (channel), to,
                                                            ChannelRowTransfer::firstInsertRow (to), copy)
                        .size();
        }
        else
        {
            const auto rows = ChannelRowTransfer::usedSendRows (channel);
            const auto copied = ChannelRowTransfer::insertSends (channel, rows, to, 0, copy, SendsSection::listsOf (target));
            if (! rows.empty())
                StripListQueue::updateVisibleSendSlots (&target);
            if (! copy && ! copied.empty())
                sends.updateVisibleSendRowsFromSlots();
            count = (int) copied.size();
            host.refreshSourceLists();
        }
    }

    clearSlotSelection();
    host.repaintStrip();
    target.repaint();
    if (count == 0)
        A11y::announce (tr ("Nothing to ") + (copy ? tr ("copy") : tr ("move")));
    else
        A11y::announce (juce::String (count) + (inserts ? tr (" inserts ") : tr (" sends ")) + (copy ? tr ("copied to ") : tr ("moved to "))
                        + target.channel().identity().name);
    return count;
}

void StripSlots::dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy)
{
    for (auto* s : host.stripsInRow())
    {
        const auto theirs = StripInternals::of (*s);
        if (&theirs.slots == this || ! s->isShowing())
            continue;
        if ((kind == 1 ? theirs.bands.insertArea : theirs.bands.sendsArea).contains (s->getLocalPoint (nullptr, screenPos)))
        {
            transferSlots (*s, kind, copy);
            return;
        }
    }
}
