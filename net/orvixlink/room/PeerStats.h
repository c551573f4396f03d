#pragma once

// The statistics records of one room member: what its receive buffer knows
// (ReceiverStats) and what the link knows (PeerStats), with the arithmetic the
// statistics thread applies to them: the round-trip base and spike, the
// latency estimate, the receive bitrate, the struggling flag and the two log
// lines. Pure functions of their inputs, any thread.

#include "net/orvixlink/room/AudioCodec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tamzo::orvixlink
{
class ClockEstimator;

struct ReceiverStats
{
    double jitterMs = 0, bufferMs = 0, targetMs = 0, driftPpm = 0, p95Ms = 0, p98Ms = 0, frameMs = 0, maxBlockMs = 0;
    double concealedPct = 0;
    uint64_t concealedPctUpdates = 0;
    bool spikeHold = false;
    uint64_t pathSwitches = 0;
    double lossPct[2] = { 0, 0 };
    uint64_t received = 0, concealedFrames = 0, recovered = 0, late = 0, duplicates = 0, underruns = 0, overflowDrops = 0;
    uint64_t droppedFrames = 0, resets = 0, lost = 0, concealedSamples = 0, playedSamples = 0, concealEvents = 0;
    uint64_t pulledFrames = 0;
    double levelIntegral = 0;
    uint64_t insertedSamples = 0, droppedSamples = 0, redundancyUnused = 0, recoveredByFec = 0, adaptations = 0;
    int32_t lateBurstsPerMin = 0;
    double smoothedLossPct = 0;
    int32_t hiccupsPerMin = 0;
    double concealedMsPerMin = 0;
    uint64_t firstArrivals[2] = { 0, 0 }, bytes[2] = { 0, 0 }, packets[2] = { 0, 0 };
    bool active = false;
    int32_t frameSamples = 0;
};

/** The default codec settings of an empty record. */
inline CodecSettings defaultPeerCodec()
{
    CodecSettings c;
    c.mode = Opus;
    c.kbps = 192;
    c.frameMs = 2.5;
    c.lowDelay = 1;
    c.redundancy = 1;
    return c;
}

struct PeerStats
{
    bool clockReady = false;
    double clockOffsetMs = 0, clockSpreadMs = 0, clockErrorMs = 0, halfShortestRttMs = 0, skewPpm = 0, clockJitterMs = 0;
    double shortestRttMs = 0, clockSampleAgeMs = -1;
    int32_t clockReplies = 0;
    int64_t probes = 0;
    int32_t clockSamples = 0;
    int32_t linkState = 0;
    int32_t inRelay = 0;
    double rttMs = 0, rttSpikeMs = 0, rttBaseMs = 0, jitterMs = 0, concealedPct = 0;
    uint64_t reserved = 0;
    double rxKbps = 0, bufferMs = 0, targetMs = 0;
    int32_t hiccupsPerMin = 0;
    double concealedMsPerMin = 0;
    uint64_t adaptations = 0;
    double p95Ms = 0, p98Ms = 0, frameMs = 0, maxBlockMs = 0, latencyMs = 0, driftPpm = 0;
    uint64_t received = 0, concealedFrames = 0, recovered = 0, late = 0, duplicates = 0, underruns = 0, lost = 0;
    uint64_t concealedSamples = 0, playedSamples = 0, concealEvents = 0;
    uint64_t pulledFrames = 0, insertedSamples = 0, droppedSamples = 0, redundancyUnused = 0;
    double averageBufferMs = 0;
    bool redundancyAllowed = false;
    uint64_t sentPackets = 0, relaySendDrops = 0;
    int32_t peerLossPermille = 0, peerLossSmoothed = 0;
    double peerJitterMs = 0;
    int32_t peerLatePermille = 0, reportsWithoutUs = 0;
    double reportAgeMs = -1, halfBaseRttMs = 0;
    int32_t targetSamples = 0;
    double codecDelayMs = 0, peerLatencyMs = -1, localLatencyMs = -1;
    int32_t sendKbps = 0;
    bool limited = false;
    int32_t limitReason = 0;
    bool limitForThis = false, limitForSeveral = false;
    int32_t relayLeg = 0;
    uint64_t skippedPackets = 0;
    CodecSettings codec = defaultPeerCodec();
};

/** One round-trip sample (ms) with its local time (µs). */
struct RttSample
{
    int64_t time = 0;
    double rttMs = 0;
};

/** Round trips newer than now − 30 s: the largest, and the 10th percentile of the newest 128
    (rank floor((min(n, 128) − 1) × 0.1) smallest first; both 0 without samples). */
void rttWindow (const RttSample* samples, int count, int64_t now, double& baseMs, double& spikeMs);

/** Copies the clock estimator's view into the clock fields when it has counted probes. */
void fillClockFields (PeerStats& stats, const ClockEstimator& estimator, int64_t now);

/** Copies the receive buffer's record into the fields taken from it, with averageBufferMs. */
void fillReceiverFields (PeerStats& stats, const ReceiverStats& receiver);

/** The latency estimate from rttMs, rttBaseMs, targetMs and the frame: nothing unless both round
    trips are positive; Opus adds 3.4 ms of codec delay. Also sets targetSamples. */
void fillLatency (PeerStats& stats, int32_t bufferFrameSamples, const CodecSettings& codec);

/** One 150 ms statistics round of the receive bitrate from path 1's packet and byte counts. */
void updateReceiveKbps (uint64_t packets, uint64_t bytes, uint64_t& rxBase, double& rxKbps);

struct StrugglingState
{
    uint64_t lastConcealedUpdate = 0;
    bool struggling = false;
    int32_t recoveries = 0;
};

/** One round of the struggling flag: set at 5 % concealment, cleared by two windows in a row
    below 2 % or when the buffer is not active. */
void updateStruggling (StrugglingState& state, uint64_t concealedPctUpdates, double concealedPct, bool active);

/** The statistics line of a connected member (at most 639 characters). */
std::string peerStatsLine (std::string_view memberId, const PeerStats& stats);
/** The clock line (at most 255 characters); empty when no probe was counted. */
std::string peerClockLine (std::string_view memberId, const PeerStats& stats);
} // namespace tamzo::orvixlink
