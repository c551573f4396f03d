#pragma once

// Plug-in delay compensation: from the insert latencies of every channel,
// the delays that align all live sources at the outputs (input delay of each
// device-fed source), every output of a channel with its longest downstream
// path (output delay), and each send with the channel's longest path (send
// delays). Also the latency of the media player's path to the outputs.
//
// Message thread only; takes no lock. Every run recomputes from the channel
// records, each value read once (read()) and the delays computed from those
// readings alone (apply()), so a caller holding the readings of the last run
// can tell a run that would compute the same; fields are written (atomic
// exchange) only when their value changes, so repeated runs at the timer rate
// write nothing while nothing changes.

#include "engine/core/EngineChannel.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace DelayCompensation
{
constexpr int32_t maxInputDelay = 32767;
constexpr int32_t maxOutputDelay = 8191;
constexpr int32_t maxSendDelay = 4095;
/** A latency a plug-in reports beyond this is taken as this (samples). */
constexpr int32_t maxEffectLatency = 1 << 20;

/** What the compensation reads of one channel, each value read once: the delays are a
    function of the channel list, these readings, the setting and the player's outputs. */
struct ChannelReading
{
    int64_t ownLatency = 0;
    int32_t type = 0, index = 0, inputId = 0, outputId = 0;
    std::array<int32_t, EngineChannel::numExtraOutputs> extraOutputs {};
    std::array<int32_t, EngineChannel::numSends> sendTarget {};
    /** The send is not muted and its level is above 0. */
    std::array<bool, EngineChannel::numSends> sendOpen {};
    bool muted = false;
    /** The main or an extra input takes the media bus. */
    bool takesMedia = false;

    bool operator== (const ChannelReading&) const = default;
};

/** The delays written to one channel. */
struct ChannelDelays
{
    int32_t input = 0, output = 0;
    std::array<int32_t, EngineChannel::numSends> sends {};
    int32_t insertLatency = 0;

    bool operator== (const ChannelDelays&) const = default;
};

/** Reads every channel into readings (one per channel, in list order). */
void read (const std::vector<EngineChannel*>& channels, std::vector<ChannelReading>& readings);

/** Writes insertLatency, inputDelay, pdcDelay and sendDelay of every channel from readings
    (as read() made them for this list), and, when written is given, what it wrote there.
    Returns the latency of the media path in samples. */
int32_t apply (const std::vector<EngineChannel*>& channels, const std::vector<ChannelReading>& readings, bool enabled,
               std::span<const int32_t> playerOutputs, std::vector<ChannelDelays>* written = nullptr);

/** Whether every channel's own latency is still the one in readings (one per channel, in list
    order): a plug-in's reported latency can change while nothing is written to the channel. */
bool sameLatencies (const std::vector<EngineChannel*>& channels, const std::vector<ChannelReading>& readings);

/** Whether every channel still holds the delays given (one per channel, in list order). */
bool holdsDelays (const std::vector<EngineChannel*>& channels, const std::vector<ChannelDelays>& delays);

/** Writes insertLatency, inputDelay, pdcDelay and sendDelay of every channel.
    With enabled off every delay is 0 (insertLatency is still written).
    playerOutputs are the media player's direct output ids. Returns the
    latency of the media path in samples. read() then apply(). */
int32_t update (const std::vector<EngineChannel*>& channels, bool enabled, std::span<const int32_t> playerOutputs);

/** The channel's own latency: its occupied, non-bypassed slots summed. */
int64_t ownLatency (const EngineChannel& channel);
} // namespace DelayCompensation
