#pragma once

// Routing ids: the persistent 32-bit addresses of channel inputs, outputs,
// send targets and key/tap sources. The same value means different things in
// each of the four spaces, so each space has its own decoder. Every number
// here is part of the channel-settings, preset and scene file formats.
//
// Pure functions: callable from any thread, no allocation.

#include <cstdint>

namespace RoutingIds
{
constexpr int numDeviceChannels = 512;
constexpr int numDevicePairs = 256;
constexpr int numMasters = 32;
constexpr int numGroups = 16;
constexpr int numSumBuses = 384;
constexpr int numRoomParticipants = 16;
constexpr int numSinks = 4;

// Well-known ids.
constexpr int32_t silenceInput = -2;
constexpr int32_t noInputId = 17; // a channel's creation value: resolves to nothing
constexpr int32_t padsInput = 9001;
constexpr int32_t mediaInput = 9002;
constexpr int32_t roomParticipantBase = 0x58000000;
constexpr int32_t roomSumInput = 0x58000010;
constexpr int32_t applicationBase = 0x50000000;
constexpr int32_t auxOutputBase = 0x61000000;
/** Output k of the instrument on Instrument channel n: base + n x 128 + k, plus 64 for the
    stereo pair k/k+1. Outputs 1 and 2 are the main pair, so the ids name outputs 3 and up. */
constexpr int32_t instrumentOutputBase = 0x60000000;
constexpr int firstInstrumentOutput = 3;
constexpr int lastInstrumentOutput = 32;
constexpr int32_t masterOneOutput = 1;
constexpr int32_t noOutput = 26;
constexpr int32_t devicePairOneOutput = 10;
constexpr int32_t roomSendOutput = 9400;
constexpr int32_t padsAppHash = 0x0FFFFFF1;
constexpr int32_t mediaAppHash = 0x0FFFFFF2;

//==============================================================================
enum class InputKind
{
    none,
    silence,
    roomParticipant, // number = participant 0..15
    roomSum,
    application, // number = hash 1..0x0FFFFFFF
    auxOutput, // number = Aux channel number 1..65535
    instrumentOutput, // number = Instrument channel number 1..511; output 3..32, stereo: output/output+1
    pads,
    media,
    deviceMono, // number = device input 1..512
    devicePair, // number = pair 1..256 (inputs 2p-1, 2p)
    sumBus // number = 1..384
};

struct DecodedInput
{
    InputKind kind = InputKind::none;
    int number = 0;
    int output = 0; // instrumentOutput only
    bool stereo = false; // instrumentOutput only
};

/** Decodes a channel input id; ids naming things beyond the engine's limits give none. */
DecodedInput decodeInput (int32_t id) noexcept;

/** An extra application source (raw hash, -1 none) as the input id the input stage resolves. */
int32_t applicationHashToInputId (int32_t hash) noexcept;

//==============================================================================
enum class OutputKind
{
    none, // dropped (26, or a target that does not exist)
    master, // number 1..masterCount
    group, // number 1..16
    deviceMono, // number = device output 1..512
    devicePair, // number = pair 1..256
    sumBus, // number 1..384
    roomSend,
    sink // number 1..4
};

struct DecodedOutput
{
    OutputKind kind = OutputKind::none;
    int number = 0;
};

/** Decodes a main or extra output id. With busSource set (the source is a
    Group or Master channel), the source's own Group (ownGroup, 0 = none) and
    every Sum-bus id are taken as the Master of the same number. Master numbers
    are clamped to 1..masterCount. Targets that do not exist decode as none. */
DecodedOutput decodeOutput (int32_t id, bool busSource, int ownGroup, int masterCount) noexcept;

/** True for ids that name a device output (mono 6..9, 3005..3999; pairs 10..13, 4005..4999). */
bool isDeviceOutputId (int32_t id) noexcept;

/** A Master channel's main output: device ids and 26 are kept, anything else becomes device pair 1. */
int32_t masterMainOutputId (int32_t id) noexcept;

/** Channel types as the engine stores them. */
enum ChannelType : int32_t
{
    audioChannel = 0,
    instrumentChannel = 1,
    auxChannel = 2,
    groupChannel = 3,
    masterChannel = 4
};

/** Whether a channel of the given type may use id as an extra output. */
bool isExtraOutputAllowed (int32_t channelType, int32_t id) noexcept;

//==============================================================================
// The buses a channel's outputs really reach. The output stage mixes with
// decodeOutput (busSource and ownGroup from the two functions below); the
// processing order and delay compensation find their writers through
// mainOutputFeed and extraOutputFeed, which decode the same way, so none of the
// three can see an edge that no audio follows (a Group routed to a Sum id feeds
// the Master of that number, not the Sum bus).

/** decodeOutput's busSource for a channel: Groups and Masters. */
constexpr bool isBusSource (int32_t channelType) noexcept
{
    return channelType == groupChannel || channelType == masterChannel;
}

/** decodeOutput's ownGroup for a channel: a Group's own number, else 0. */
constexpr int ownGroupOf (int32_t channelType, int32_t channelIndex) noexcept
{
    return channelType == groupChannel ? (int) channelIndex : 0;
}

/** The Group bus (1..16) or Sum bus (1..384) an output reaches; 0 for none. */
struct BusFeed
{
    int group = 0;
    int sumBus = 0;
};

/** The bus a decoded output reaches. */
BusFeed busFeedOf (const DecodedOutput& decoded) noexcept;

/** The bus a channel's main output reaches. A Master's main output is a device
    output and reaches none. */
BusFeed mainOutputFeed (int32_t channelType, int32_t channelIndex, int32_t id) noexcept;

/** The bus one of a channel's extra outputs reaches; none for an extra output
    the output stage skips (isExtraOutputAllowed). */
BusFeed extraOutputFeed (int32_t channelType, int32_t channelIndex, int32_t id) noexcept;

//==============================================================================
enum class SendKind
{
    off,
    sumBus, // number 1..384
    devicePair // number 1..256
};

struct DecodedSend
{
    SendKind kind = SendKind::off;
    int number = 0;
};

DecodedSend decodeSend (int32_t id) noexcept;

//==============================================================================
enum class ChannelCodeKind
{
    none,
    channel, // type and index
    sumBus // index = Sum bus 1..384
};

struct DecodedChannelCode
{
    ChannelCodeKind kind = ChannelCodeKind::none;
    int type = 0;
    int index = 0;
};

/** Decodes a key-source / tap-source channel code. */
DecodedChannelCode decodeChannelCode (int32_t code) noexcept;

/** The channel code of a channel (type x 100 + number + 1), or 0 when the number cannot be addressed. */
int32_t channelCodeFor (int32_t type, int32_t index) noexcept;
} // namespace RoutingIds
