#pragma once

// Plug-in delay compensation: from the insert latencies of every channel,
// the delays that align all live sources at the outputs (input delay of each
// device-fed source), every output of a channel with its longest downstream
// path (output delay), and each send with the channel's longest path (send
// delays). Also the latency of the media player's path to the outputs.
//
// Message thread only; takes no lock. Every run recomputes from the channel
// records; fields are written (atomic exchange) only when their value changes,
// so repeated runs at the timer rate write nothing while nothing changes.

#include "engine/core/EngineChannel.h"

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

/** Writes insertLatency, inputDelay, pdcDelay and sendDelay of every channel.
    With enabled off every delay is 0 (insertLatency is still written).
    playerOutputs are the media player's direct output ids. Returns the
    latency of the media path in samples. */
int32_t update (const std::vector<EngineChannel*>& channels, bool enabled, std::span<const int32_t> playerOutputs);

/** The channel's own latency: its occupied, non-bypassed slots summed. */
int64_t ownLatency (const EngineChannel& channel);
} // namespace DelayCompensation
