/*
 * Pins the meaning of the integer routing ids: which kind and number each decodes to, which buses
 * an output feeds and which outputs a channel type may use. The tests need no engine; they pass
 * ids, largely from the edges of each range, to the functions of RoutingIds and compare the
 * results. The same integer can mean different things as an input, an output or a send, so each
 * use has its own decoder and its own test. Rows for rejected ids matter as much as the others,
 * since they fix where a range ends.
 */
#include "engine/core/RoutingIds.h"

#include <gtest/gtest.h>

using namespace RoutingIds;

// The order of the decoder's rows counts because ranges overlap: 0x58000000 is also above the
// application base 0x50000000, so the room ids have to match first. Device inputs 1 to 8 have the
// short ids 1 to 8 and the long form starts at 9, which is why 1001 is none while 1009 is input 9.
TEST (RoutingIds, inputIdsDecodeByTheFirstMatchingRow)
{
    struct Case
    {
        int32_t id;
        InputKind kind;
        int number;
    };
    const Case cases[] = {
        { 0, InputKind::none, 0 },
        { 17, InputKind::none, 0 },
        { 1, InputKind::deviceMono, 1 },
        { 8, InputKind::deviceMono, 8 },
        { 1001, InputKind::none, 0 },
        { 1009, InputKind::deviceMono, 9 },
        { 1512, InputKind::deviceMono, 512 },
        { 1513, InputKind::none, 0 },
        { 9, InputKind::devicePair, 1 },
        { 2256, InputKind::devicePair, 256 },
        { 2257, InputKind::none, 0 },
        { 13, InputKind::sumBus, 1 },
        { 5384, InputKind::sumBus, 384 },
        { 5385, InputKind::none, 0 },
        { -2, InputKind::silence, 0 },
        { 9001, InputKind::pads, 0 },
        { 9002, InputKind::media, 0 },
        { 0x58000000, InputKind::roomParticipant, 0 },
        { 0x5800000F, InputKind::roomParticipant, 15 },
        { 0x58000010, InputKind::roomSum, 0 },
        { 0x58000011, InputKind::application, 0x08000011 }, // past the room ids it is an application hash
        { 0x50000000, InputKind::none, 0 },
        { 0x50001234, InputKind::application, 0x1234 },
        { 0x61000003, InputKind::auxOutput, 3 },
        { 0x61000000, InputKind::none, 0 },
    };
    for (const auto& c : cases)
    {
        const auto d = decodeInput (c.id);
        // Compared as integers, so that a failure prints the numbers of the two kinds.
        EXPECT_EQ ((int) d.kind, (int) c.kind) << "id " << c.id;
        EXPECT_EQ (d.number, c.number) << "id " << c.id;
    }
}

// An id is base + 128 x instrument + output, plus 64 for a pair. For example, base + 195 leaves 67
// after taking off 128 for Instrument 1; 67 is 64 + 3, so it is the pair starting at output 3.
// Single outputs run from 3 to 32, and a pair must start at 31 or lower to have its second half.
TEST (RoutingIds, instrumentOutputIdsNameAnOutputOrAPairOfAnInstrumentChannel)
{
    struct Case
    {
        int32_t id;
        bool valid;
        int number, output;
        bool stereo;
    };
    // A literal and not the constant from the header, so that moving the range there fails here.
    constexpr int32_t base = 0x60000000;
    const Case cases[] = {
        { base + 128 * 1 + 3 + 64, true, 1, 3, true }, // Instrument 1, pair 3/4
        { base + 128 * 1 + 6, true, 1, 6, false },
        { base + 128 * 2 + 32, true, 2, 32, false },
        { base + 128 * 511 + 31 + 64, true, 511, 31, true },
        { base + 128 * 1 + 4 + 64, true, 1, 4, true }, // a stored pair from an even output plays 4/5
        { base + 128 * 1 + 32 + 64, false, 0, 0, false }, // a pair past the last output
        { base + 128 * 1 + 33, false, 0, 0, false },
        { base + 128 * 1 + 2, false, 0, 0, false }, // the main pair is no extra output
        { base + 128 * 1 + 1 + 64, false, 0, 0, false },
        { base + 3, false, 0, 0, false }, // Instrument 0 does not exist
        { base, false, 0, 0, false },
        { base + 0x10000, false, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        const auto d = decodeInput (c.id);
        // For a rejected id only the fact that it is no instrument output is checked, not which
        // kind it gets instead; its number, output and stereo must still be 0 and false.
        EXPECT_EQ (d.kind == InputKind::instrumentOutput, c.valid) << "id " << c.id;
        EXPECT_EQ (d.number, c.number) << "id " << c.id;
        EXPECT_EQ (d.output, c.output) << "id " << c.id;
        EXPECT_EQ (d.stereo, c.stereo) << "id " << c.id;
    }
}

// An ordinary hash keeps its low 28 bits and gets the application base on top: 0x7ABCDEF1 becomes
// 0x0ABCDEF1 + 0x50000000. The two reserved hashes turn into the fixed ids that decodeInput reads
// as pads and media.
TEST (RoutingIds, applicationHashesMapReservedValuesToPadsAndMedia)
{
    EXPECT_EQ (applicationHashToInputId (0x0FFFFFF1), 9001);
    EXPECT_EQ (applicationHashToInputId (0x0FFFFFF2), 9002);
    EXPECT_EQ (applicationHashToInputId (0x7ABCDEF1), 0x5ABCDEF1);
}

// Groups lie in two runs: ids 2 to 5 are Groups 1 to 4 and 14 to 25 are Groups 5 to 16 (id - 9).
// Ids such as 0, -2 and 27 fall back to Master 1, while ids just past a device or Sum range give
// none.
TEST (RoutingIds, outputIdsDecodeWithBusRuleAndMasterClamp)
{
    struct Case
    {
        int32_t id;
        // True when the source is itself a bus; a Sum id then means the Master of that number, as
        // the 7005 rows show.
        bool busSource;
        // Groups count from 1, so 0 matches none of them.
        int ownGroup;
        // The highest Master number a result may have: 9307 asks for Master 7 and gives 3 when
        // three are present.
        int masterCount;
        OutputKind kind;
        int number;
    };
    const Case cases[] = {
        { 1, false, 0, 1, OutputKind::master, 1 },
        { 27, false, 0, 1, OutputKind::master, 1 },
        { 0, false, 0, 1, OutputKind::master, 1 },
        { -2, false, 0, 1, OutputKind::master, 1 },
        { 9310, false, 0, 2, OutputKind::master, 2 }, // Master 10 with Masters 1..2 present
        { 9307, false, 0, 3, OutputKind::master, 3 },
        { 9332, false, 0, 32, OutputKind::master, 32 },
        { 2, false, 0, 1, OutputKind::group, 1 },
        { 5, false, 0, 1, OutputKind::group, 4 },
        { 14, false, 0, 1, OutputKind::group, 5 },
        { 25, false, 0, 1, OutputKind::group, 16 },
        { 6, false, 0, 1, OutputKind::deviceMono, 1 },
        { 3512, false, 0, 1, OutputKind::deviceMono, 512 },
        { 3513, false, 0, 1, OutputKind::none, 0 },
        { 10, false, 0, 1, OutputKind::devicePair, 1 },
        { 13, false, 0, 1, OutputKind::devicePair, 4 },
        { 4256, false, 0, 1, OutputKind::devicePair, 256 },
        { 4257, false, 0, 1, OutputKind::none, 0 },
        { 7001, false, 0, 1, OutputKind::sumBus, 1 },
        { 7384, false, 0, 1, OutputKind::sumBus, 384 },
        { 7385, false, 0, 1, OutputKind::none, 0 },
        { 9400, false, 0, 1, OutputKind::roomSend, 0 },
        { 9454, false, 0, 1, OutputKind::sink, 4 },
        { 9455, false, 0, 1, OutputKind::none, 0 },
        { 26, false, 0, 1, OutputKind::none, 0 },
        // Group 3 routed to its own Group bus feeds Master 3 (clamped to the Masters present).
        { 4, true, 3, 4, OutputKind::master, 3 },
        { 4, true, 3, 2, OutputKind::master, 2 },
        { 4, true, 2, 4, OutputKind::group, 3 }, // another Group stays a Group
        { 7005, true, 0, 8, OutputKind::master, 5 },
        { 7005, true, 0, 2, OutputKind::master, 2 },
    };
    for (const auto& c : cases)
    {
        const auto d = decodeOutput (c.id, c.busSource, c.ownGroup, c.masterCount);
        EXPECT_EQ ((int) d.kind, (int) c.kind) << "id " << c.id;
        EXPECT_EQ (d.number, c.number) << "id " << c.id;
    }
}

// The buses the order and delay compensation take a channel's outputs to reach must be
// the ones the output stage mixes into.
TEST (RoutingIds, outputFeedsAreTheBusesTheOutputStageMixesInto)
{
    struct Case
    {
        int32_t type, index, id;
        bool extra;
        // 0 means that no such bus is fed. An output that goes to a Master or a device leaves both
        // at 0.
        int group, sumBus;
    };
    const Case cases[] = {
        { audioChannel, 1, 7005, false, 0, 5 },
        { audioChannel, 1, 7300, false, 0, 300 },
        { audioChannel, 1, 7385, false, 0, 0 },
        { audioChannel, 1, 2, false, 1, 0 },
        { audioChannel, 1, 1, false, 0, 0 },
        { groupChannel, 1, 7005, false, 0, 0 }, // Master 5
        { groupChannel, 1, 2, false, 0, 0 }, // its own Group: Master 1
        { groupChannel, 1, 3, false, 2, 0 }, // another Group stays a Group
        { masterChannel, 1, 2, false, 0, 0 }, // a Master's main output is a device output
        { auxChannel, 2, 7256, true, 0, 256 },
        { auxChannel, 2, 7257, true, 0, 0 }, // extra outputs reach Sum 1..256 only
        { instrumentChannel, 1, 25, true, 16, 0 },
        { groupChannel, 1, 7005, true, 0, 0 }, // a Group's extra outputs reach no bus
        { groupChannel, 1, 3, true, 0, 0 },
        { masterChannel, 1, 7005, true, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // The same id can differ between the two functions: 7300 as an Audio channel's main output
        // feeds Sum 300, but an extra output stops at Sum 256.
        const auto feed = c.extra ? extraOutputFeed (c.type, c.index, c.id) : mainOutputFeed (c.type, c.index, c.id);
        EXPECT_EQ (feed.group, c.group) << "type " << c.type << " id " << c.id << (c.extra ? " extra" : " main");
        EXPECT_EQ (feed.sumBus, c.sumBus) << "type " << c.type << " id " << c.id << (c.extra ? " extra" : " main");
    }
}

TEST (RoutingIds, masterMainOutputIsForcedToADevicePair)
{
    // Buses, the room send, sinks and unset ids are all replaced by 10, which is device pair 1.
    for (int32_t id : { 1, 4, 7005, 9400, 9302, 9451, 0, 27 })
        EXPECT_EQ (masterMainOutputId (id), 10) << id;
    // These come back unchanged. 26 stays although decodeOutput gives none for it, so a Master can
    // be left without an output. 3999 and 4999 stay too, though they lie past 3512 and 4256, the
    // last device ids in the output table.
    for (int32_t id : { 26, 6, 9, 10, 13, 3005, 3999, 4005, 4999 })
        EXPECT_EQ (masterMainOutputId (id), id) << id;
}

// Sends number their buses differently from outputs: send 2 is bus 1 and send 9 is bus 8 (id - 1),
// going on to 6384 for bus 384. Only 10 and 11 are short ids for device pairs, so 12 is off.
TEST (RoutingIds, sendTargetsAndChannelCodes)
{
    EXPECT_EQ ((int) decodeSend (1).kind, (int) SendKind::off);
    EXPECT_EQ (decodeSend (2).number, 1);
    EXPECT_EQ (decodeSend (9).number, 8);
    EXPECT_EQ (decodeSend (6384).number, 384);
    EXPECT_EQ ((int) decodeSend (6385).kind, (int) SendKind::off);
    EXPECT_EQ ((int) decodeSend (10).kind, (int) SendKind::devicePair);
    EXPECT_EQ (decodeSend (11).number, 2);
    EXPECT_EQ (decodeSend (8256).number, 256);
    EXPECT_EQ ((int) decodeSend (8257).kind, (int) SendKind::off);
    EXPECT_EQ ((int) decodeSend (12).kind, (int) SendKind::off);

    // A channel code is 100 x type + index + 1, so 102 is type 1, index 1. The added 1 keeps code
    // 0 free to mean no channel.
    const auto inst1 = decodeChannelCode (102);
    EXPECT_EQ ((int) inst1.kind, (int) ChannelCodeKind::channel);
    EXPECT_EQ (inst1.type, 1);
    EXPECT_EQ (inst1.index, 1);
    EXPECT_EQ ((int) decodeChannelCode (5000).kind, (int) ChannelCodeKind::none);
    EXPECT_EQ ((int) decodeChannelCode (5385).kind, (int) ChannelCodeKind::none);
    EXPECT_EQ ((int) decodeChannelCode (0).kind, (int) ChannelCodeKind::none);
    EXPECT_EQ (decodeChannelCode (5384).index, 384);
    EXPECT_EQ (channelCodeFor (4, 1), 402);
    // Index 100 does not fit into a type's hundred: the sum would be 101, which is the code of
    // type 1, index 0. The result is 0 instead.
    EXPECT_EQ (channelCodeFor (0, 100), 0);
}

// A bus may not feed its own level or one before it: a Group is refused Groups and Sums but may
// use Masters, and a Master is refused all three. Unset ids such as 0 are refused here, whereas
// decodeOutput would read 0 as Master 1.
TEST (RoutingIds, extraOutputPermissionsPerChannelType)
{
    struct Case
    {
        int type;
        int32_t id;
        bool allowed;
    };
    const Case cases[] = {
        { masterChannel, 7003, false },
        { masterChannel, 9302, false },
        { masterChannel, 1, false },
        { masterChannel, 6, true },
        { masterChannel, 4010, true },
        { masterChannel, 9400, true },
        { masterChannel, 9451, true },
        { masterChannel, 2, false },
        { audioChannel, 7300, false },
        { audioChannel, 7200, true },
        { audioChannel, 3, true },
        { auxChannel, 7256, true },
        { groupChannel, 3, false },
        { groupChannel, 7001, false },
        { groupChannel, 9303, true },
        { groupChannel, 1, true },
        { audioChannel, 0, false },
        { audioChannel, -5, false },
        { audioChannel, 26, false },
        { instrumentChannel, 6, true },
        { groupChannel, 9458, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isExtraOutputAllowed (c.type, c.id), c.allowed) << "type " << c.type << " id " << c.id;
}
