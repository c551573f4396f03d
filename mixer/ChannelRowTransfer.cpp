/*
 * Carries insert and send rows between channels by copying each row into the target first and
 * emptying the source rows afterwards when it is a move. Inserts go through the channel's own copy
 * and remove calls, sends through the model's send setters. Both multi-row operations return the
 * source rows that arrived, and a move empties just those, so a row that found no place stays
 * where it was. A send target of 2 or more is a destination; 1 is written for none.
 */
#include "mixer/ChannelRowTransfer.h"

#include "mixer/Channel.h"
#include "mixer/ChannelModelInternals.h"

#include <algorithm>
#include <array>

namespace
{
constexpr int numShown = ChannelSettings::numShownSlots;

bool shownRow (int row)
{
    return row >= 0 && row < numShown;
}
} // namespace

//==================================================================================================
int ChannelRowTransfer::firstInsertRow (const Channel& channel)
{
    return channel.identity().type == ChannelTypes::Instrument ? 1 : 0;
}

std::vector<int> ChannelRowTransfer::usedInsertRows (const Channel& channel)
{
    std::vector<int> rows;
    for (int r = firstInsertRow (channel); r < numShown; ++r)
        if (channel.insertSlotId (r) >= 2)
            rows.push_back (r);
    return rows;
}

std::vector<int> ChannelRowTransfer::placeInserts (Channel& source, const std::vector<int>& rows, Channel& target, int firstSlot,
                                                   bool copy)
{
    std::vector<int> placed;
    if (rows.empty())
        return placed;
    std::array<bool, numShown> taken {};
    for (const int row : rows)
    {
        // Rows must be ascending, since the first one sets the offset. Rows 0, 1 and 3 from slot 2
        // give slots 2, 3 and 5; the 5 is cut to 3, already taken, so row 3 is skipped.
        const int to = std::min (firstSlot + row - rows.front(), numShown - 1);
        if (to < 0 || taken[(size_t) to])
            continue;
        taken[(size_t) to] = true;
        // The last argument is true only when several rows travel together.
        target.copyInsertFrom (source, row, to, rows.size() > 1);
        placed.push_back (row);
    }
    // From the last up, so the rows still to go keep their places.
    if (! copy)
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            source.removeInsert (*it);
    return placed;
}

//==================================================================================================
std::vector<int> ChannelRowTransfer::usedSendRows (const Channel& channel)
{
    std::vector<int> rows;
    for (int r = 0; r < numShown; ++r)
        if (channel.model().send (r).target >= 2)
            rows.push_back (r);
    return rows;
}

bool ChannelRowTransfer::copySend (const Channel& source, int from, Channel& target, int to, const SendOffers& offers)
{
    if (! shownRow (from) || ! shownRow (to))
        return false;
    // Read first: the source may be the target's own row.
    const auto send = source.model().send (from);
    auto& model = target.model();
    // An empty offers accepts any destination; it is tested before the call because calling an
    // empty std::function throws.
    if (send.target <= 1 || (offers != nullptr && ! offers (target, to, send.target)))
    {
        ChannelModelInternals::setSendChoice (model, to, 1);
        return false;
    }
    ChannelModelInternals::setSendChoice (model, to, send.target);
    ChannelModelInternals::setSendLevel (model, to, send.levelDb);
    ChannelModelInternals::setSendPre (model, to, send.pre);
    ChannelModelInternals::setSendMuted (model, to, send.muted);
    return true;
}

void ChannelRowTransfer::clearSend (Channel& channel, int row)
{
    if (! shownRow (row))
        return;
    ChannelModelInternals::setSendChoice (channel.model(), row, 1);
    ChannelModelInternals::setSendLevel (channel.model(), row, ChannelModel::sendMinDb);
}

std::vector<int> ChannelRowTransfer::insertSends (Channel& source, const std::vector<int>& rows, Channel& target, int targetRow,
                                                  bool copy, const SendOffers& offers)
{
    std::vector<int> copied;
    const int first = std::clamp (targetRow, 0, numShown - 1);
    // Stops at the last shown row: from row 2, at most two sends go in.
    for (int f = 0; f < (int) rows.size() && f < numShown - first; ++f)
    {
        const int n = first + f;
        // Runs from the bottom up so each row is read before it is overwritten. For n = 1, row 2
        // goes to 3, then 1 to 2, and row 1 is free for the new send.
        for (int j = numShown - 2; j >= n; --j)
            copySend (target, j, target, j + 1, offers);
        if (copySend (source, rows[(size_t) f], target, n, offers))
            copied.push_back (rows[(size_t) f]);
    }
    // Clearing waits until the copying is done, so no source row is emptied before it has been
    // read.
    if (! copy)
        for (const int r : copied)
            clearSend (source, r);
    return copied;
}
