/*
 * Works out and prints the link figures of one member from plain inputs, keeping no state between
 * calls. The fill functions write into a record the caller owns; fillLatency also reads the round
 * trips and targetMs from it, so fillReceiverFields and the round-trip fields have to come first.
 * The bitrate and struggling updates keep their memory in references passed in and expect one call
 * per statistics round. The two line functions only read the record.
 */
#include "net/orvixlink/room/PeerStats.h"

#include "net/orvixlink/room/ClockEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace tamzo::orvixlink
{
void rttWindow (const RttSample* samples, int count, int64_t now, double& baseMs, double& spikeMs)
{
    // With samples passed oldest first, the ring ends up holding the newest 128 of the window: the
    // 129th overwrites slot 0. The spike is taken before any overwriting, so it covers the whole
    // window.
    constexpr int ringSize = 128;
    std::array<double, ringSize> ring {};
    int n = 0;
    spikeMs = 0.0;
    for (int i = 0; i < count; ++i)
    {
        if (samples[i].time <= now - 30000001)
            continue;
        spikeMs = std::max (spikeMs, samples[i].rttMs);
        ring[(size_t) (n % ringSize)] = samples[i].rttMs;
        ++n;
    }
    const int held = std::min (n, ringSize);
    // Leaves before held - 1 could turn negative in the rank below.
    if (held == 0)
    {
        baseMs = 0.0;
        return;
    }
    // 128 held samples give 127 × 0.1 = 12.7, so rank 12, the 13th smallest; up to 10 samples give
    // rank 0, the minimum.
    const auto rank = (size_t) std::floor ((held - 1) * 0.1);
    std::nth_element (ring.begin(), ring.begin() + (std::ptrdiff_t) rank, ring.begin() + held);
    baseMs = ring[rank];
}

void fillClockFields (PeerStats& stats, const ClockEstimator& estimator, int64_t now)
{
    stats.probes = estimator.samples;
    stats.clockSamples = estimator.pointCount();
    // Without probes the remaining clock fields keep what they held before.
    if (stats.probes <= 0)
        return;
    // Ready needs at least eight probes and one point held by the estimator.
    stats.clockReady = stats.clockSamples > 0 && stats.probes > 7;
    stats.clockOffsetMs = estimator.offsetAt (now) / 1000.0;
    stats.clockSpreadMs = estimator.residual() / 1000.0;
    stats.clockErrorMs = estimator.errorBound() / 1000.0;
    stats.shortestRttMs = estimator.minRtt() / 1000.0;
    stats.halfShortestRttMs = stats.shortestRttMs / 2.0;
    stats.skewPpm = estimator.skewPpm();
    stats.clockJitterMs = estimator.rttJitter / 1000.0;
    stats.clockSampleAgeMs = (double) estimator.age (now) / 1000.0;
    stats.clockReplies = (int32_t) std::min<int64_t> (estimator.samples, INT32_MAX);
}

void fillReceiverFields (PeerStats& s, const ReceiverStats& r)
{
    s.jitterMs = r.jitterMs;
    s.concealedPct = r.concealedPct;
    s.bufferMs = r.bufferMs;
    s.targetMs = r.targetMs;
    s.hiccupsPerMin = r.hiccupsPerMin;
    s.concealedMsPerMin = r.concealedMsPerMin;
    s.adaptations = r.adaptations;
    s.p95Ms = r.p95Ms;
    s.p98Ms = r.p98Ms;
    s.frameMs = r.frameMs;
    s.maxBlockMs = r.maxBlockMs;
    s.driftPpm = r.driftPpm;
    s.received = r.received;
    s.concealedFrames = r.concealedFrames;
    s.recovered = r.recovered;
    s.late = r.late;
    s.duplicates = r.duplicates;
    s.underruns = r.underruns;
    s.lost = r.lost;
    s.concealedSamples = r.concealedSamples;
    s.playedSamples = r.playedSamples;
    s.concealEvents = r.concealEvents;
    s.pulledFrames = r.pulledFrames;
    s.insertedSamples = r.insertedSamples;
    s.droppedSamples = r.droppedSamples;
    s.redundancyUnused = r.redundancyUnused;
    // The level summed over the pulls, divided by their number; zero before the first pull.
    s.averageBufferMs = r.pulledFrames > 0 ? r.levelIntegral / (double) r.pulledFrames : 0.0;
}

void fillLatency (PeerStats& s, int32_t bufferFrameSamples, const CodecSettings& codec)
{
    if (s.rttMs > 0.0 && s.rttBaseMs > 0.0)
    {
        // 120 samples at 48 kHz are 2.5 ms, and Opus makes that 5.9 ms. With a base round trip of
        // 20 ms and a target of 10 ms, latencyMs becomes 10 + 10 + 5.9 = 25.9.
        s.codecDelayMs = bufferFrameSamples > 0 ? bufferFrameSamples * 1000.0 / 48000.0 : codec.frameMs;
        if (codec.mode == Opus)
            s.codecDelayMs += 3.4;
        s.halfBaseRttMs = s.rttBaseMs * 0.5;
        s.latencyMs = s.halfBaseRttMs + s.targetMs + s.codecDelayMs;
    }
    s.targetSamples = (int32_t) std::lround (s.targetMs * 48.0);
}

void updateReceiveKbps (uint64_t packets, uint64_t bytes, uint64_t& rxBase, double& rxKbps)
{
    const uint64_t total = packets * 28 + bytes;
    // The signed difference lets a total that fell below rxBase give a negative rate instead of a
    // huge one. A round that adds 3600 bytes is 192 kbps, and half of it enters the smoothed
    // value.
    const double rate = (double) (int64_t) (total - rxBase) * 8.0 / 1000.0 / 0.15;
    rxKbps = 0.5 * rate + 0.5 * rxKbps;
    rxBase = total;
}

void updateStruggling (StrugglingState& state, uint64_t concealedPctUpdates, double concealedPct, bool active)
{
    // The update counter tells a new concealment window from one already judged, so calling again
    // within a window does not count a recovery twice.
    if (concealedPctUpdates != state.lastConcealedUpdate)
    {
        state.lastConcealedUpdate = concealedPctUpdates;
        if (concealedPct >= 5.0)
        {
            state.struggling = true;
            state.recoveries = 0;
        }
        else if (concealedPct < 2.0)
        {
            if (state.struggling)
            {
                // The first window below 2 % only raises recoveries; the second clears the flag. A
                // window from 2 up to 5 % starts the count again.
                if (state.recoveries >= 1)
                {
                    state.struggling = false;
                    state.recoveries = 0;
                }
                else
                    ++state.recoveries;
            }
        }
        else
            state.recoveries = 0;
    }
    if (! active)
    {
        state.struggling = false;
        state.recoveries = 0;
    }
}

std::string peerStatsLine (std::string_view memberId, const PeerStats& s)
{
    // A string_view need not end in a zero byte, which c_str() provides for %s.
    const std::string id (memberId);
    const char* leg = s.relayLeg == 1 ? "udp" : s.relayLeg == 2 ? "tcp"
                                                                : "";
    char line[640];
    std::snprintf (line, sizeof (line),
                   "peer %.5s: relay %s, rtt %.0f ms (base %.0f, spike %.0f), hiccups/min %d, filled in %.0f ms/min, jitter %.1f ms, "
                   "received %llu, concealed %llu, recovered %llu, late %llu, lost %llu, buffer %.0f/%.0f ms, drift %.0f ppm, "
                   "loss %.1f%%, send %d kbps at %.1f ms%s, skipped %llu",
                   id.c_str(), leg, s.rttMs, s.rttBaseMs, s.rttSpikeMs, s.hiccupsPerMin, s.concealedMsPerMin, s.jitterMs,
                   (unsigned long long) s.received, (unsigned long long) s.concealedFrames, (unsigned long long) s.recovered,
                   (unsigned long long) s.late, (unsigned long long) s.lost, s.bufferMs, s.targetMs, s.driftPpm, s.concealedPct,
                   s.sendKbps, s.codec.frameMs, s.limited ? " (reduced)" : "", (unsigned long long) s.skippedPackets);
    return line;
}

std::string peerClockLine (std::string_view memberId, const PeerStats& s)
{
    if (s.probes <= 0)
        return {};
    const std::string id (memberId);
    char line[256];
    std::snprintf (line, sizeof (line), "peer %.5s: clock offset %+.2f ms, error %.2f ms, jitter %.2f ms, shortest rtt %.1f ms, skew %+.1f ppm, probes %ld%s",
                   id.c_str(), s.clockOffsetMs, s.clockErrorMs, s.clockJitterMs, s.shortestRttMs, s.skewPpm, (long) s.probes,
                   s.clockReady ? "" : " (not ready)");
    return line;
}
} // namespace tamzo::orvixlink
