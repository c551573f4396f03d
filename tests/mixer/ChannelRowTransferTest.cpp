// Insert and send rows carried between channels with no strip, as a drag of
// rows, a section drag and the channel commands carry them: send rows go in at
// a row pushing the target's rows down whole (destination, level, position,
// mute), a destination the target's row does not offer is not copied and stays
// on a move; insert rows keep their spacing, take slot 3 only once, start on an
// Instrument's second slot and leave the source only where they were placed.

#include "mixer/ChannelRowTransfer.h"
#include "mixer/Channel.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
constexpr int eqCode = 2, compressorCode = 4, reverbCode = 5, gateCode = 6;

using Send = ChannelModel::Send;

Send send (int target, double levelDb = -96.0, bool pre = false, bool muted = false)
{
    return { target, levelDb, pre, muted };
}

std::array<int, 4> targets (const Channel& channel)
{
    std::array<int, 4> t {};
    for (int r = 0; r < 4; ++r)
        t[(size_t) r] = channel.model().send (r).target;
    return t;
}

std::array<int, 4> insertIds (const Channel& channel)
{
    std::array<int, 4> ids {};
    for (int k = 0; k < 4; ++k)
        ids[(size_t) k] = channel.insertSlotId (k) >= 2 ? channel.insertSlotId (k) : 0;
    return ids;
}

/** Slot k holds the built-in effect of code, as a tick would have made it. */
void put (Channel& channel, int k, int code)
{
    ChannelModelTestAccess::setInsertSlot (channel.model(), k, code, false);
    channel.setInsertEffect (k, Channel::effectCreator (code));
}

void setSends (Channel& channel, const std::array<Send, 4>& sends)
{
    for (int r = 0; r < 4; ++r)
        ChannelModelTestAccess::setSend (channel.model(), r, sends[(size_t) r]);
}
} // namespace

TEST (ChannelRowTransfer, sendRowsGoInPushingTheTargetsRowsDownWhole)
{
    // Audio 1's rows 1 and 3 (bus 1 at -7 dB pre, bus 2 muted) onto Audio 2's [bus 3, bus 4 at
    // -20 dB muted, bus 5], each kind of drop as the strips make it.
    struct Case
    {
        const char* what;
        std::vector<int> rows;
        int targetRow;
        bool copy;
        std::vector<int> copied;
        std::array<int, 4> target, sourceAfter;
    };
    const Case cases[] = {
        { "two rows moved on top: bus 5 is pushed off", { 1, 3 }, 0, false, { 1, 3 }, { 2, 3, 4, 5 }, { 1, 1, 8, 1 } },
        { "two rows copied into row 2: both fit below", { 1, 3 }, 2, true, { 1, 3 }, { 4, 5, 2, 3 }, { 1, 2, 8, 3 } },
        { "two rows copied into row 3: only the first fits", { 1, 3 }, 3, true, { 1 }, { 4, 5, 6, 2 }, { 1, 2, 8, 3 } },
        { "one moved into row 3", { 3 }, 3, false, { 3 }, { 4, 5, 6, 3 }, { 1, 2, 8, 1 } },
        { "a row before the list clamps to the first", { 1 }, -2, true, { 1 }, { 2, 4, 5, 6 }, { 1, 2, 8, 3 } },
        { "a row past the list clamps to the last", { 1 }, 9, false, { 1 }, { 4, 5, 6, 2 }, { 1, 1, 8, 3 } },
        { "an empty row copies nothing and empties the row it went to", { 0 }, 1, false, {}, { 4, 1, 5, 6 }, { 1, 2, 8, 3 } },
    };
    for (const auto& c : cases)
    {
        Channel source (0, 1), target (0, 2);
        setSends (source, { send (1), send (2, -7.0, true), send (8, -30.0), send (3, -96.0, false, true) });
        setSends (target, { send (4, -3.0), send (5, -20.0, false, true), send (6, 0.0, true), send (1) });

        EXPECT_EQ (ChannelRowTransfer::insertSends (source, c.rows, target, c.targetRow, c.copy, nullptr), c.copied) << c.what;
        EXPECT_EQ (targets (target), c.target) << c.what;
        EXPECT_EQ (targets (source), c.sourceAfter) << c.what;
    }

    // Each row carries its level, position and mute, the pushed rows theirs.
    Channel source (0, 1), target (0, 2);
    setSends (source, { send (2, -7.0, true, false), send (3, 6.5, false, true), send (1), send (1) });
    setSends (target, { send (4, -20.0, false, true), send (5, -3.0, true), send (1), send (1) });
    ChannelRowTransfer::insertSends (source, { 0, 1 }, target, 0, false, nullptr);
    const std::array<Send, 4> expected { send (2, -7.0, true, false), send (3, 6.5, false, true), send (4, -20.0, false, true),
                                         send (5, -3.0, true) };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (target.model().send (r), expected[(size_t) r]) << "row " << r;
    // A moved row is emptied to its floor; its position and mute stay as they were.
    EXPECT_EQ (source.model().send (0), send (1, -96.0, true, false));
    EXPECT_EQ (source.model().send (1), send (1, -96.0, false, true));
}

TEST (ChannelRowTransfer, aDestinationTheTargetsRowDoesNotOfferStaysWhereItWas)
{
    // The target's rows offer no bus 2 (its view's lists); a channel no view shows takes all.
    Channel source (0, 1), target (0, 2), bystander (0, 3);
    setSends (source, { send (2, -7.0), send (3, -9.0, true), send (1), send (1) });
    setSends (target, { send (6, -4.0), send (1), send (1), send (1) });
    std::vector<int> askedOf;
    const ChannelRowTransfer::SendOffers offers = [&] (const Channel& channel, int, int id)
    {
        askedOf.push_back (channel.identity().index);
        return &channel != &target || id != 2;
    };

    EXPECT_EQ (ChannelRowTransfer::insertSends (source, { 0, 1 }, target, 0, false, offers), (std::vector<int> { 1 }));
    EXPECT_EQ (targets (target), (std::array<int, 4> { 1, 3, 6, 1 })); // row 0 refused: none
    EXPECT_EQ (target.model().send (0).levelDb, -4.0) << "a refused row keeps the rest of what it held";
    EXPECT_EQ (targets (source), (std::array<int, 4> { 2, 1, 1, 1 })) << "the refused send stays on the source";
    EXPECT_EQ (source.model().send (0).levelDb, -7.0);
    for (const int index : askedOf)
        EXPECT_EQ (index, 2) << "only the target's rows are asked";

    EXPECT_FALSE (ChannelRowTransfer::copySend (source, 0, target, 4, offers)) << "no fifth shown row";
    EXPECT_TRUE (ChannelRowTransfer::copySend (source, 0, bystander, 0, nullptr));
    EXPECT_EQ (bystander.model().send (0), source.model().send (0));
}

TEST (ChannelRowTransfer, insertRowsKeepTheirSpacingAndLeaveOnlyWherePlaced)
{
    // Regression: rows past the last slot all landed in slot 3, overwriting one another, and a
    // move emptied every carried row. Now a row with no free slot stays where it was.
    Channel source (0, 1), target (0, 2);
    put (source, 1, compressorCode);
    put (source, 2, eqCode);
    put (source, 3, gateCode);
    EXPECT_EQ (ChannelRowTransfer::placeInserts (source, { 1, 2, 3 }, target, 2, false), (std::vector<int> { 1, 2 }));
    EXPECT_EQ (insertIds (target), (std::array<int, 4> { 0, 0, compressorCode, eqCode }));
    EXPECT_EQ (insertIds (source), (std::array<int, 4> { 0, gateCode, 0, 0 })); // the rows above it left
    ASSERT_NE (target.effects()[2], nullptr);
    EXPECT_EQ (target.effects()[2]->typeCode(), compressorCode);

    // Spacing kept from the first slot; a copy leaves the source as it was.
    Channel spaced (0, 3), onto (0, 4);
    put (spaced, 0, compressorCode);
    put (spaced, 2, reverbCode);
    EXPECT_EQ (ChannelRowTransfer::placeInserts (spaced, ChannelRowTransfer::usedInsertRows (spaced), onto, 1, true),
               (std::vector<int> { 0, 2 }));
    EXPECT_EQ (insertIds (onto), (std::array<int, 4> { 0, compressorCode, 0, reverbCode }));
    EXPECT_EQ (insertIds (spaced), (std::array<int, 4> { compressorCode, 0, reverbCode, 0 }));

    // An Instrument's slot 0 holds its instrument: its rows are counted from slot 1 and rows
    // carried onto it start there.
    Channel instrument (1, 1);
    put (instrument, 0, compressorCode);
    put (instrument, 2, eqCode);
    EXPECT_EQ (ChannelRowTransfer::firstInsertRow (instrument), 1);
    EXPECT_EQ (ChannelRowTransfer::firstInsertRow (onto), 0);
    EXPECT_EQ (ChannelRowTransfer::usedInsertRows (instrument), (std::vector<int> { 2 }));
    EXPECT_TRUE (ChannelRowTransfer::placeInserts (source, {}, target, 0, false).empty());
}
