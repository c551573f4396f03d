// Moving or copying all used inserts or all used sends of a strip onto
// another strip: the section drag (a press in the Insert or Sends header
// released over the same section of another strip) and the four channel
// commands end here (StripSlots); the emptying of a send row that a move
// leaves behind is the sends section's (SendsSection::clearSendRow).
//
// Inserts keep their spacing from the target's first row (row 1 on an
// Instrument strip, whose row 0 holds the instrument); a row that would fall
// past the last slot goes to slot 3 only when no carried row took it, and a
// move removes from the source only the rows that were placed. Sends go to
// the top of the target, pushing its sends down (those pushed past row 4 are
// dropped); a send the target does not offer is not copied and, on a move,
// stays on the source. Message thread.

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

int StripSlots::transferSlots (ChannelStrip& target, int kind, bool copy)
{
    int count = 0;
    const bool inserts = kind == 1;
    const auto theirs = StripInternals::of (target);
    if (&theirs.slots != this)
    {
        if (inserts)
        {
            const int first = channel.identity().type == ChannelStrip::Instrument ? 1 : 0;
            const int targetFirst = target.channel().identity().type == ChannelStrip::Instrument ? 1 : 0;
            std::vector<int> rows;
            for (int r = first; r < 4; ++r)
                if (channel.insertSlotId (r) >= 2)
                    rows.push_back (r);
            std::vector<int> placed;
            std::array<bool, 4> taken {};
            for (const int r : rows)
            {
                const int to = std::min (targetFirst + r - rows.front(), 3);
                if (taken[(size_t) to])
                    continue;
                taken[(size_t) to] = true;
                target.channel().copyInsertFrom (channel, r, to, rows.size() > 1);
                placed.push_back (r);
            }
            if (! copy)
                for (auto it = placed.rbegin(); it != placed.rend(); ++it)
                    channel.removeInsert (*it);
            count = (int) placed.size();
        }
        else
        {
            std::vector<int> rows;
            for (int r = 0; r < 4; ++r)
                if (currentIdOf (sends.sendBoxes[(size_t) r]) >= 2)
                    rows.push_back (r);
            std::vector<int> copied;
            for (int f = 0; f < (int) rows.size(); ++f)
            {
                for (int j = 2; j >= f; --j)
                    theirs.sends.copySendFrom (target, j, j + 1);
                if (sends.copySendTo (rows[(size_t) f], target, f))
                    copied.push_back (rows[(size_t) f]);
            }
            if (! copy)
                for (const int r : copied)
                    sends.clearSendRow (r);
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
