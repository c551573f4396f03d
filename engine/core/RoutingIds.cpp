/*
 * Turns stored routing numbers into a kind plus a number by range tests alone, with no state kept
 * between calls. Inputs, outputs, sends and channel codes each have their own table; low ids cover
 * the first few targets and a higher block continues the count. Output ids take two steps: a raw
 * translation, then redirection of bus sources and a check against the engine's limits. The
 * bus-feed functions run that same output path and keep just the Group or Sum bus result.
 * Unmatched ids give an empty result, except outputs, which fall back to Master 1.
 */
#include "engine/core/RoutingIds.h"

#include <algorithm>

namespace RoutingIds
{
DecodedInput decodeInput (int32_t id) noexcept
{
    if (id == silenceInput)
        return { InputKind::silence, 0 };
    if (id >= roomParticipantBase && id < roomParticipantBase + numRoomParticipants)
        return { InputKind::roomParticipant, id - roomParticipantBase };
    if (id == roomSumInput)
        return { InputKind::roomSum, 0 };
    // Must stay after the room tests: 0x58000000 to 0x58000010 lie inside this range and would
    // otherwise decode as application hashes.
    if (id > applicationBase && id <= applicationBase + 0x0FFFFFFF)
        return { InputKind::application, id - applicationBase };
    if (id == applicationBase)
        return {};
    if (id > auxOutputBase && id <= auxOutputBase + 0xFFFF)
        return { InputKind::auxOutput, id - auxOutputBase };
    if (id >= instrumentOutputBase && id <= instrumentOutputBase + 0xFFFF)
    {
        // The main window starts pairs at odd outputs; a stored pair that starts at an even
        // one still plays its two outputs. A pair ends at the last output at the latest.
        const int rest = id - instrumentOutputBase;
        // The remainder holds the channel in steps of 128, the stereo flag as 64 and the output
        // below that. For example, 451 is 3 x 128 + 67, giving channel 3, output 3, stereo, so
        // outputs 3 and 4.
        const int number = rest / 128, output = rest % 128 % 64;
        const bool stereo = rest % 128 >= 64;
        if (number < 1 || output < firstInstrumentOutput || output > lastInstrumentOutput
            || (stereo && output + 1 > lastInstrumentOutput))
            return {};
        return { InputKind::instrumentOutput, number, output, stereo };
    }
    if (id == padsInput)
        return { InputKind::pads, 0 };
    if (id == mediaInput)
        return { InputKind::media, 0 };
    if (id >= 1 && id <= 8)
        return { InputKind::deviceMono, id };
    if (id >= 9 && id <= 12)
        return { InputKind::devicePair, id - 8 };
    if (id >= 13 && id <= 16)
        return { InputKind::sumBus, id - 12 };
    // Continues the Sum buses after ids 13 to 16, so 5005 is bus 5. The block is wider than the
    // engine's limit, and ids past it give none.
    if (id >= 5005 && id <= 5999)
        return id - 5000 <= numSumBuses ? DecodedInput { InputKind::sumBus, id - 5000 } : DecodedInput {};
    if (id >= 1009 && id <= 1999)
        return id - 1000 <= numDeviceChannels ? DecodedInput { InputKind::deviceMono, id - 1000 } : DecodedInput {};
    if (id >= 2005 && id <= 2999)
        return id - 2000 <= numDevicePairs ? DecodedInput { InputKind::devicePair, id - 2000 } : DecodedInput {};
    return {};
}

int32_t applicationHashToInputId (int32_t hash) noexcept
{
    if (hash == padsAppHash)
        return padsInput;
    if (hash == mediaAppHash)
        return mediaInput;
    // Keeps the low 28 bits so the result stays within the application block. A hash whose low 28
    // bits are 0 yields the bare base, which decodeInput resolves to none.
    return (int32_t) (((uint32_t) hash & 0x0FFFFFFFu) | (uint32_t) applicationBase);
}

namespace
{
// Translates without checking limits, so the number may exceed what exists: 9458 gives sink 8,
// which decodeOutput then drops.
DecodedOutput decodeRawOutput (int32_t id) noexcept
{
    if (id >= 9302 && id <= 9332)
        return { OutputKind::master, id - 9300 };
    if (id == roomSendOutput)
        return { OutputKind::roomSend, 0 };
    if (id >= 9451 && id <= 9458)
        return { OutputKind::sink, id - 9450 };
    if (id == noOutput)
        return { OutputKind::none, 0 };
    if (id >= 2 && id <= 5)
        return { OutputKind::group, id - 1 };
    if (id >= 14 && id <= 25)
        return { OutputKind::group, id - 9 };
    if (id >= 6 && id <= 9)
        return { OutputKind::deviceMono, id - 5 };
    if (id >= 10 && id <= 13)
        return { OutputKind::devicePair, id - 9 };
    if (id >= 3005 && id <= 3999)
        return { OutputKind::deviceMono, id - 3000 };
    if (id >= 4005 && id <= 4999)
        return { OutputKind::devicePair, id - 4000 };
    if (id >= 7001 && id <= 7999)
        return { OutputKind::sumBus, id - 7000 };
    // Catches id 1 as well as every unknown id, including 0 and negative ones, so an unrecognised
    // output is still heard on Master 1.
    return { OutputKind::master, 1 };
}
} // namespace

DecodedOutput decodeOutput (int32_t id, bool busSource, int ownGroup, int masterCount) noexcept
{
    auto d = decodeRawOutput (id);

    if (busSource)
    {
        // Changing only the kind, before the switch, lets the kept number pass through the Master
        // clamp. Group 3 routed to itself (id 4) becomes Master 3, or Master 2 when masterCount is
        // 2. This also stops a Group from feeding its own bus.
        if ((d.kind == OutputKind::group && ownGroup > 0 && d.number == ownGroup) || d.kind == OutputKind::sumBus)
            d.kind = OutputKind::master;
    }

    switch (d.kind)
    {
        case OutputKind::master:
            // The inner clamp keeps the upper bound at 1 or more, since std::clamp needs low <=
            // high even when masterCount is 0. Masters are clamped where other targets are
            // dropped.
            d.number = std::clamp (d.number, 1, std::clamp (masterCount, 1, numMasters));
            return d;
        case OutputKind::group:
            return d.number <= numGroups ? d : DecodedOutput {};
        case OutputKind::deviceMono:
            return d.number <= numDeviceChannels ? d : DecodedOutput {};
        case OutputKind::devicePair:
            return d.number <= numDevicePairs ? d : DecodedOutput {};
        case OutputKind::sumBus:
            return d.number <= numSumBuses ? d : DecodedOutput {};
        case OutputKind::sink:
            return d.number <= numSinks ? d : DecodedOutput {};
        case OutputKind::roomSend:
        case OutputKind::none:
            return d;
    }
    return {};
}

bool isDeviceOutputId (int32_t id) noexcept
{
    return (id >= 6 && id <= 13) || (id >= 3005 && id <= 3999) || (id >= 4005 && id <= 4999);
}

int32_t masterMainOutputId (int32_t id) noexcept
{
    if (id == noOutput || isDeviceOutputId (id))
        return id;
    return devicePairOneOutput;
}

bool isExtraOutputAllowed (int32_t channelType, int32_t id) noexcept
{
    // Without this test, 0 and negative ids would reach the final return and decode as Master 1.
    if (id <= 0 || id == noOutput)
        return false;

    const bool isSink = id >= 9451 && id <= 9458;
    const bool isGroupId = (id >= 2 && id <= 5) || (id >= 14 && id <= 25);
    const bool isSumId = id >= 7001 && id <= 7999;

    if (channelType == masterChannel)
        return isDeviceOutputId (id) || id == roomSendOutput || isSink;

    if ((id >= 9302 && id <= 9332) || id == roomSendOutput || isSink)
        return true;

    // A Group gets no bus through an extra output, although its main output may feed another
    // Group.
    const bool feedsBuses = channelType == audioChannel || channelType == instrumentChannel || channelType == auxChannel;
    if (isSumId)
        return feedsBuses && id <= 7256;
    if (isGroupId)
        return feedsBuses;
    // Master 1, device outputs and ids that decode to Master 1.
    return true;
}

BusFeed busFeedOf (const DecodedOutput& d) noexcept
{
    if (d.kind == OutputKind::group)
        return { d.number, 0 };
    if (d.kind == OutputKind::sumBus)
        return { 0, d.number };
    return {};
}

BusFeed mainOutputFeed (int32_t channelType, int32_t channelIndex, int32_t id) noexcept
{
    if (channelType == masterChannel)
        id = masterMainOutputId (id);
    // Passing numMasters is enough here: the count affects only Master numbers, which busFeedOf
    // ignores.
    return busFeedOf (decodeOutput (id, isBusSource (channelType), ownGroupOf (channelType, channelIndex), numMasters));
}

BusFeed extraOutputFeed (int32_t channelType, int32_t channelIndex, int32_t id) noexcept
{
    // Tested before decoding, because a Group's refused extra output with id 3 would otherwise
    // report a feed into Group 2.
    if (! isExtraOutputAllowed (channelType, id))
        return {};
    return busFeedOf (decodeOutput (id, isBusSource (channelType), ownGroupOf (channelType, channelIndex), numMasters));
}

DecodedSend decodeSend (int32_t id) noexcept
{
    if (id >= 2 && id <= 9)
        return { SendKind::sumBus, id - 1 };
    if (id >= 6009 && id <= 6999)
        return id - 6000 <= numSumBuses ? DecodedSend { SendKind::sumBus, id - 6000 } : DecodedSend {};
    if (id == 10 || id == 11)
        return { SendKind::devicePair, id - 9 };
    if (id >= 8003 && id <= 8999)
        return id - 8000 <= numDevicePairs ? DecodedSend { SendKind::devicePair, id - 8000 } : DecodedSend {};
    return {};
}

DecodedChannelCode decodeChannelCode (int32_t code) noexcept
{
    // One is subtracted before splitting so that 400 stays type 3, index 99. Likewise 305 gives
    // type 3, index 4, with the index counted from 0.
    if (code >= 1 && code <= 4999)
        return { ChannelCodeKind::channel, (code - 1) / 100, (code - 1) % 100 };
    if (code >= 5001 && code <= 5000 + numSumBuses)
        return { ChannelCodeKind::sumBus, 0, code - 5000 };
    return {};
}

int32_t channelCodeFor (int32_t type, int32_t index) noexcept
{
    // An index of 100 would run into the next type's codes: type 2, index 100 would equal 301,
    // which is type 3, index 0. The 0 returned instead decodes as none.
    if (type < 0 || type > 49 || index < 0 || index >= 100)
        return 0;
    return type * 100 + index + 1;
}
} // namespace RoutingIds
