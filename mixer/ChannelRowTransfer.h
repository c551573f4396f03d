#pragma once

// ChannelRowTransfer: insert and send rows carried from one channel to
// another, as a drag of rows, a section drag and the channel commands do it.
// The rows travel in the channels (an insert row as Channel::copyInsertFrom
// and removeInsert carry it, a send row as its destination, level, position
// and mute in the model); the views only show what their channels then hold
// and keep what is theirs: which rows are selected, which strip is under the
// pointer, and which destinations a send row's list offers (asked through
// SendOffers; a channel no view shows takes every destination).
//
// Inserts keep their spacing from the first slot they go to; a row that would
// fall past the last slot goes to slot 3 only when no carried row took it, and
// a move removes from the source only the rows that were placed. Sends go in
// at a row, pushing the target's rows below it down one (the row pushed off the
// end is lost); a send the target's row does not offer is not copied and, on a
// move, stays on the source. Message thread.

#include <functional>
#include <vector>

class Channel;

class ChannelRowTransfer
{
public:
    /** Whether send row (0..3) of channel offers destination id (its view's list holds it). */
    using SendOffers = std::function<bool (const Channel& channel, int row, int id)>;

    // ---- inserts -------------------------------------------------------------------------------
    /** The first shown slot rows are carried from or to: 1 on an Instrument, whose slot 0 holds
        its instrument, else 0. */
    static int firstInsertRow (const Channel& channel);
    /** The shown slots from firstInsertRow on that hold an effect (id 2 or more), in order. */
    static std::vector<int> usedInsertRows (const Channel& channel);
    /** Copies source's shown insert rows (ascending) into target from firstSlot on, keeping
        their spacing (several rows copied exactly, one as Channel::copyInsertFrom places it); a
        move then removes the placed rows from source. Returns the source rows placed. */
    static std::vector<int> placeInserts (Channel& source, const std::vector<int>& rows, Channel& target, int firstSlot, bool copy);

    // ---- sends ---------------------------------------------------------------------------------
    /** The shown send rows that have a destination, in order. */
    static std::vector<int> usedSendRows (const Channel& channel);
    /** Copies source's shown send row from (destination, level, position, mute) into target's
        row to (source and target may be one channel). False for an empty source row or a
        destination target's row does not offer: that row's destination becomes none, the rest
        of it as it was. offers may be empty (every destination offered). */
    static bool copySend (const Channel& source, int from, Channel& target, int to, const SendOffers& offers);
    /** Empties shown send row: no destination, the lowest level. */
    static void clearSend (Channel& channel, int row);
    /** Puts source's send rows (in order) into target from targetRow (clamped to 0..3) on,
        each pushing target's rows below it down one, as many as fit; a move empties the source
        rows copied. Returns the source rows copied. */
    static std::vector<int> insertSends (Channel& source, const std::vector<int>& rows, Channel& target, int targetRow, bool copy,
                                         const SendOffers& offers);
};
