// The media control messages: exact layouts, the validity rules of each
// parser, the report's clamps and the arithmetic that makes a report from a
// receive buffer's counters.

#include "net/orvixlink/room/ControlMessages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamzo::orvixlink;

// Builds each message into a byte array, changes single bytes or the length where a rule is at
// stake, parses the result and compares fields. Inside a test the buffers and output structs are
// reused from step to step, so the order of the steps matters. The timeline test also leans on the
// text hash checked first, because a member's name crosses the wire only as that hash.
TEST (ControlMessages, fnvHashOfKnownTexts)
{
    EXPECT_EQ (fnv1a32 (""), 0x811c9dc5u);
    // The byte is XORed in before the multiplication by the FNV prime; the reverse order, plain
    // FNV-1, would give another value here.
    EXPECT_EQ (fnv1a32 ("a"), 0xe40c292cu);
    EXPECT_EQ (fnv1a32 ("foobar"), 0xbf9cf968u);
}

TEST (ControlMessages, probeAndReplyLayouts)
{
    uint8_t probe[probeBytes], reply[probeReplyBytes];
    ASSERT_EQ (buildProbe (probe, 0xBEEF, 0x0102030405060708LL), 20);
    // Integers are little-endian: the id sits in bytes 2 and 3, and t1 fills bytes 12 to 19. The
    // eight bytes of t1 all differ, so any swap shows.
    const std::vector<uint8_t> expected = { '1', 0, 0xEF, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1 };
    EXPECT_EQ (std::vector<uint8_t> (probe, probe + 20), expected);

    Probe p;
    ASSERT_TRUE (parseProbe (probe, 20, p));
    EXPECT_EQ (p.id, 0xBEEF);
    EXPECT_EQ (p.t1, 0x0102030405060708LL);
    EXPECT_FALSE (parseProbe (probe, 19, p));

    ASSERT_EQ (buildProbeReply (reply, probe, 20, -5, 77), 36);
    EXPECT_EQ (reply[0], '2');
    // Byte 0 is left out because it turns from '1' into '2'; the two new times follow from byte
    // 20.
    EXPECT_TRUE (std::equal (probe + 1, probe + 20, reply + 1)) << "bytes 1 to 19 of the probe";
    ProbeReply r;
    ASSERT_TRUE (parseProbeReply (reply, 36, r));
    EXPECT_EQ (r.id, 0xBEEF);
    EXPECT_EQ (r.t1, 0x0102030405060708LL);
    EXPECT_EQ (r.t2, -5);
    EXPECT_EQ (r.t3, 77);
    EXPECT_FALSE (parseProbeReply (reply, 35, r));
    EXPECT_TRUE (parseProbe (reply, 36, p)) << "a reply reads as a probe too";

    // Since parseProbe accepts a reply, its result alone cannot cause this refusal; without it two
    // peers could answer each other's replies endlessly.
    EXPECT_EQ (buildProbeReply (reply, reply, 36, 1, 2), 0) << "a reply is not answered";
    EXPECT_EQ (buildProbeReply (reply, probe, 19, 1, 2), 0);
}

TEST (ControlMessages, reportClampsAndLatency)
{
    ReceiverReport in;
    // This field wraps instead of clamping: 70000 - 65536 = 4464 is what arrives.
    in.lossPermille = 70000; // low 16 bits
    in.jitterMicros = 1234567;
    in.head = 0xABCD;
    in.pathLoss[0] = 300;
    in.pathLoss[1] = -4;
    in.latePermille = 1500;
    in.longestMissingRun = 999;
    // Clamped to 65534 rather than 65535, which is reserved for no latency.
    in.latencySamples = 70000;
    uint8_t bytes[reportBytes];
    ASSERT_EQ (buildReport (bytes, in), 18);
    ReceiverReport out;
    ASSERT_TRUE (parseReport (bytes, 18, out));
    EXPECT_EQ (out.lossPermille, 70000 & 0xFFFF);
    EXPECT_EQ (out.jitterMicros, 1234567);
    EXPECT_EQ (out.head, 0xABCD);
    EXPECT_EQ (out.pathLoss[0], 255);
    EXPECT_EQ (out.pathLoss[1], 0);
    EXPECT_EQ (out.latePermille, 1000);
    EXPECT_EQ (out.longestMissingRun, 255);
    EXPECT_EQ (out.latencySamples, 65534);

    // Plain truncation would turn -300 into 65236, a believable latency, so every negative value
    // has to become 65535.
    for (int32_t latency : { -1, -300 })
    {
        in.latencySamples = latency;
        buildReport (bytes, in);
        EXPECT_EQ (bytes[16], 0xFF);
        EXPECT_EQ (bytes[17], 0xFF);
        ASSERT_TRUE (parseReport (bytes, 18, out));
        EXPECT_EQ (out.latencySamples, -1) << "65535 means none";
    }
    in.latencySamples = 480;
    buildReport (bytes, in);
    // Bytes 16 and 17 still hold 480; the parser must go by the length it is given, not by what
    // lies in the buffer.
    ASSERT_TRUE (parseReport (bytes, 16, out));
    EXPECT_EQ (out.latencySamples, -1) << "16 bytes carry no latency";
    EXPECT_FALSE (parseReport (bytes, 15, out));
    bytes[0] = '4';
    EXPECT_FALSE (parseReport (bytes, 18, out));
}

TEST (ControlMessages, timelineValidity)
{
    Timeline t;
    t.rev = 9;
    t.bpm = 123456;
    t.meter = 7;
    t.jamBars = 4;
    t.anchorBar = -3;
    // Needs more than 32 bits and is negative, so a narrowed or unsigned field would fail.
    t.anchorBeat = -1234567890123LL;
    t.anchorUs = 987654321012LL;
    t.clockOf = "member-a";
    uint8_t bytes[timelineBytes];
    ASSERT_EQ (buildTimeline (bytes, t), 36);
    Timeline back;
    // Filled beforehand so that the empty text expected below proves the parser clears it.
    back.clockOf = "stale";
    ASSERT_TRUE (parseTimeline (bytes, 36, back));
    EXPECT_EQ (back.rev, 9u);
    EXPECT_EQ (back.bpm, 123456);
    EXPECT_EQ (back.meter, 7);
    EXPECT_EQ (back.jamBars, 4);
    EXPECT_EQ (back.anchorBar, -3);
    EXPECT_EQ (back.anchorBeat, -1234567890123LL);
    EXPECT_EQ (back.anchorUs, 987654321012LL);
    EXPECT_EQ (back.clockOfHash, fnv1a32 ("member-a"));
    EXPECT_TRUE (back.clockOf.empty());

    struct Case
    {
        const char* what;
        int offset;
        std::vector<uint8_t> value;
        bool valid;
    };
    auto le32 = [] (uint32_t v)
    { return std::vector<uint8_t> { (uint8_t) v, (uint8_t) (v >> 8), (uint8_t) (v >> 16), (uint8_t) (v >> 24) }; };
    // Both tempo limits are inclusive, and each is paired with the nearest value outside it. Jam
    // bars of 4 already passed above, so 3 and 5 show that the neighbours of a valid value are
    // refused.
    const std::vector<Case> cases = {
        { "meter 0", 1, { 0 }, false },
        { "meter 8", 1, { 8 }, false },
        { "meter 1", 1, { 1 }, true },
        { "meter -1", 1, { 0xFF }, false },
        { "jam bars 3", 2, { 3 }, false },
        { "jam bars 5", 2, { 5 }, false },
        { "jam bars 0", 2, { 0 }, true },
        { "revision 0", 4, le32 (0), false },
        { "tempo 39999", 8, le32 (39999), false },
        { "tempo 40000", 8, le32 (40000), true },
        { "tempo 208000", 8, le32 (208000), true },
        { "tempo 208001", 8, le32 (208001), false },
        { "tempo negative", 8, le32 ((uint32_t) -120000), false },
    };
    for (const auto& c : cases)
    {
        uint8_t b[timelineBytes];
        buildTimeline (b, t);
        // Overwrites one field of a freshly built valid message, so a refusal can only come from
        // that field.
        std::copy (c.value.begin(), c.value.end(), b + c.offset);
        Timeline x;
        EXPECT_EQ (parseTimeline (b, 36, x), c.valid) << c.what;
    }
    EXPECT_FALSE (parseTimeline (bytes, 35, back));
}

TEST (ControlMessages, reportArithmetic)
{
    // The counters are running totals and the report covers the difference between two snapshots;
    // fraction is passed in and updated by the calls, so its value carries over.
    ReportCounters before, now;
    ReportReadings readings;
    readings.jitterMs = 1.2345;
    readings.head = 77;
    readings.pathLossPercent[0] = 2.25;
    readings.pathLossPercent[1] = 50.0;
    readings.longestMissingRun = 4;
    double fraction = 0.1;

    // Nothing decoded or missing: loss 0 and the smoothed fraction stays.
    ReceiverReport r = makeReceiverReport (before, now, readings, fraction);
    EXPECT_EQ (r.lossPermille, 0);
    EXPECT_EQ (r.latePermille, 0);
    EXPECT_DOUBLE_EQ (fraction, 0.1);
    // The reading for this path is 2.25 %, yet without new packets 255 replaces it.
    EXPECT_EQ (r.pathLoss[0], 255) << "no packets on the path";
    EXPECT_EQ (r.jitterMicros, 1235);
    EXPECT_EQ (r.head, 77);
    EXPECT_EQ (r.longestMissingRun, 4);
    EXPECT_EQ (r.latencySamples, -1);

    // 90 decoded, 10 missing of which 4 were late frames concealed in place (6 late in all, 2 of
    // them after concealment): lost = 10 - (6 - 2) = 6 of 100.
    before.decoded = 1000;
    // Totals start above zero so that using them instead of their differences would be noticed.
    before.missingAtPlay = 50;
    before.late = 30;
    before.lateAfterConcealment = 5;
    now = before;
    now.decoded += 90;
    now.missingAtPlay += 10;
    now.late += 6;
    now.lateAfterConcealment += 2;
    now.concealedInPlace += 20;
    now.pathPackets[0] = 5;
    r = makeReceiverReport (before, now, readings, fraction);
    EXPECT_EQ (r.lossPermille, 60);
    // Moves a twentieth of the way to the new loss: 0.1 - 0.04 × 0.05 = 0.098.
    EXPECT_DOUBLE_EQ (fraction, 0.1 + (0.06 - 0.1) * 0.05);
    EXPECT_EQ (r.latePermille, 50) << "6 of 20 + 100";
    EXPECT_EQ (r.pathLoss[0], 5) << "2.25 % × 2, rounded";
    // Only path 0 gained packets, so the 50 % reading of path 1 is still not reported.
    EXPECT_EQ (r.pathLoss[1], 255);

    // More late than missing: the loss does not go negative.
    now = before;
    now.decoded += 10;
    now.missingAtPlay += 1;
    // 1 missing - (5 late - 0 after concealment) = -4, which becomes 0 of 11 frames.
    now.late += 5;
    r = makeReceiverReport (before, now, readings, fraction);
    EXPECT_EQ (r.lossPermille, 0);
    // 5000 late against 11 frames would be far beyond 1000 permille.
    now.late = before.late + 5000;
    r = makeReceiverReport (before, now, readings, fraction);
    EXPECT_EQ (r.latePermille, 1000) << "capped";
}
