// The statistics records of a member and the arithmetic the statistics
// thread applies: the empty record, the round-trip base and spike, the
// latency estimate, the receive bitrate, the struggling flag and the two lines.

#include "net/orvixlink/room/PeerStats.h"
#include "net/orvixlink/room/ClockEstimator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamzo::orvixlink;

TEST (PeerStats, emptyRecordDefaults)
{
    const PeerStats s;
    EXPECT_EQ (s.clockSampleAgeMs, -1.0);
    EXPECT_EQ (s.reportAgeMs, -1.0);
    EXPECT_EQ (s.peerLatencyMs, -1.0);
    EXPECT_EQ (s.localLatencyMs, -1.0);
    EXPECT_EQ (s.linkState, 0);
    EXPECT_EQ (s.rttMs, 0.0);
    EXPECT_EQ (s.latencyMs, 0.0);
    EXPECT_FALSE (s.clockReady);
    EXPECT_EQ (s.codec.mode, Opus);
    EXPECT_EQ (s.codec.kbps, 192);
    EXPECT_EQ (s.codec.frameMs, 2.5);
    EXPECT_EQ (s.codec.lowDelay, 1);
    EXPECT_EQ (s.codec.redundancy, 1);
}

TEST (PeerStats, roundTripBaseRanksAndSpike)
{
    struct Case
    {
        int count;
        double expectedBase;
    };
    // Values 1..count ms in a scrambled order, all inside the window.
    const Case cases[] = { { 0, 0.0 }, { 1, 1.0 }, { 10, 1.0 }, { 11, 2.0 }, { 128, 13.0 } };
    const int64_t now = 100000000;
    for (const auto& c : cases)
    {
        std::vector<RttSample> samples;
        for (int i = 0; i < c.count; ++i)
            samples.push_back ({ now - 1000 * (c.count - i), (double) ((i * 37) % c.count + 1) });
        double base = -1, spike = -1;
        rttWindow (samples.data(), (int) samples.size(), now, base, spike);
        EXPECT_EQ (base, c.expectedBase) << c.count;
        EXPECT_EQ (spike, (double) c.count) << c.count;
    }

    // 200 samples: the ring keeps the newest 128 (values 73..200), whose 13th smallest is 85.
    std::vector<RttSample> samples;
    for (int i = 1; i <= 200; ++i)
        samples.push_back ({ now - 1000 * (200 - i), (double) i });
    // Older than 30 s: neither base nor spike.
    samples.insert (samples.begin(), { now - 30000001, 0.5 });
    samples.insert (samples.begin(), { now - 40000000, 999.0 });
    double base = 0, spike = 0;
    rttWindow (samples.data(), (int) samples.size(), now, base, spike);
    EXPECT_EQ (base, 85.0);
    EXPECT_EQ (spike, 200.0);
}

TEST (PeerStats, latencyEstimateNeedsBothRoundTrips)
{
    PeerStats s;
    s.targetMs = 10.0;
    s.rttBaseMs = 30.0;
    CodecSettings opus = defaultPeerCodec();
    fillLatency (s, 120, opus);
    EXPECT_EQ (s.latencyMs, 0.0);
    EXPECT_EQ (s.codecDelayMs, 0.0);
    EXPECT_EQ (s.halfBaseRttMs, 0.0);
    EXPECT_EQ (s.targetSamples, 480);

    s.rttMs = 32.0;
    fillLatency (s, 120, opus);
    EXPECT_DOUBLE_EQ (s.codecDelayMs, 2.5 + 3.4);
    EXPECT_DOUBLE_EQ (s.halfBaseRttMs, 15.0);
    EXPECT_DOUBLE_EQ (s.latencyMs, 15.0 + 10.0 + 5.9);

    CodecSettings pcm = opus;
    pcm.mode = Pcm24;
    pcm.frameMs = 5.0;
    fillLatency (s, 0, pcm); // no frames yet: the codec's frame length, no Opus delay
    EXPECT_DOUBLE_EQ (s.codecDelayMs, 5.0);
}

TEST (PeerStats, receiveBitrateAndSmoothing)
{
    uint64_t base = 0;
    double kbps = 0;
    updateReceiveKbps (10, 1000, base, kbps);
    EXPECT_NEAR (2.0 * kbps, 68.27, 0.01); // 68.3 kbit/s before the half-and-half smoothing
    EXPECT_EQ (base, 1280u);
    updateReceiveKbps (10, 1000, base, kbps); // nothing new
    EXPECT_NEAR (kbps, 68.27 / 4.0, 0.01);
}

TEST (PeerStats, strugglingSetAtFiveAndClearedByTwoQuietWindows)
{
    struct Step
    {
        uint64_t updates;
        double pct;
        bool active;
        bool struggling;
    };
    const Step steps[] = {
        { 1, 6.0, true, true }, // one bad window
        { 1, 1.0, true, true }, // no new window: nothing changes
        { 2, 1.0, true, true }, // first quiet window
        { 3, 3.0, true, true }, // in between: the count starts over
        { 4, 1.5, true, true },
        { 5, 1.9, true, false }, // two in a row below 2 %
        { 6, 5.0, true, true },
        { 6, 5.0, false, false }, // an idle buffer is not struggling
    };
    StrugglingState state;
    int i = 0;
    for (const auto& s : steps)
    {
        updateStruggling (state, s.updates, s.pct, s.active);
        EXPECT_EQ (state.struggling, s.struggling) << "step " << i++;
    }
}

TEST (PeerStats, linesAndClockFields)
{
    PeerStats s;
    s.relayLeg = 1;
    s.rttMs = 41.6;
    s.rttBaseMs = 40.2;
    s.rttSpikeMs = 55.0;
    s.hiccupsPerMin = 2;
    s.concealedMsPerMin = 12.5;
    s.jitterMs = 1.25;
    s.received = 1000;
    s.concealedFrames = 3;
    s.recovered = 2;
    s.late = 1;
    s.lost = 4;
    s.bufferMs = 9.6;
    s.targetMs = 8.4;
    s.driftPpm = -12.4;
    s.concealedPct = 0.25;
    s.sendKbps = 128;
    s.codec.frameMs = 5.0;
    s.limited = true;
    s.skippedPackets = 7;
    EXPECT_EQ (peerStatsLine ("abcdefgh", s),
               "peer abcde: relay udp, rtt 42 ms (base 40, spike 55), hiccups/min 2, filled in 12 ms/min, jitter 1.2 ms, received 1000, "
               "concealed 3, recovered 2, late 1, lost 4, buffer 10/8 ms, drift -12 ppm, loss 0.2%, send 128 kbps at 5.0 ms (reduced), skipped 7");
    s.relayLeg = 0;
    s.limited = false;
    EXPECT_NE (peerStatsLine ("ab", s).find ("peer ab: relay , rtt"), std::string::npos);

    // No probes: the clock fields stay as they were and there is no clock line.
    ClockEstimator e;
    PeerStats c;
    fillClockFields (c, e, 1000);
    EXPECT_EQ (c.clockSampleAgeMs, -1.0);
    EXPECT_EQ (peerClockLine ("abcdefgh", c), "");

    for (int i = 0; i < 5; ++i)
    {
        const int64_t t1 = i * 100000;
        e.addSample (t1, t1 + 5000 + 2500, t1 + 5000 + 2500, t1 + 10000);
    }
    fillClockFields (c, e, 600000);
    EXPECT_EQ (c.probes, 5);
    EXPECT_FALSE (c.clockReady);
    EXPECT_EQ (peerClockLine ("abcdefgh", c),
               "peer abcde: clock offset +2.50 ms, error 2.50 ms, jitter 0.00 ms, shortest rtt 10.0 ms, skew +0.0 ppm, probes 5 (not ready)");
}
