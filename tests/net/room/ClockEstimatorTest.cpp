// The peer clock estimator: sample filtering, the 4-second buckets, the path
// change reset, the 64-point history, the weighted fit and the conversions
// written over it.

#include "net/orvixlink/room/ClockEstimator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tamzo::orvixlink;

namespace
{
// One exchange at local time t1 with the given round trip and true offset; the peer answers at once.
void feed (ClockEstimator& e, int64_t t1, int64_t rtt, int64_t offset)
{
    const int64_t t2 = t1 + rtt / 2 + offset;
    e.addSample (t1, t2, t2, t1 + rtt);
}
} // namespace

TEST (ClockEstimator, peerAheadWithSkewConvertsAfterEightReplies)
{
    // Peer clock = ours + 1 s + 50 ppm; 10 ms each way, 100 µs of turnaround; a probe every 100 ms.
    const auto peerOf = [] (int64_t local)
    { return local + 1000000 + (int64_t) std::llround (local * 50e-6); };
    ClockEstimator e;
    const int64_t start = 5000000;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FALSE (clockToPeer (e, start).has_value()) << i;
        EXPECT_FALSE (clockToLocal (e, peerOf (start), start, nullptr, nullptr).has_value()) << i;
        const int64_t t1 = start + i * 100000;
        e.addSample (t1, peerOf (t1 + 10000), peerOf (t1 + 10100), t1 + 20100);
    }
    ASSERT_TRUE (e.ready());
    const int64_t t = start + 800000;
    const auto peer = clockToPeer (e, t);
    ASSERT_TRUE (peer.has_value());
    EXPECT_NEAR ((double) *peer, (double) peerOf (t), 100.0);
    double error = -1, age = -1;
    const auto local = clockToLocal (e, peerOf (t), t, &error, &age);
    ASSERT_TRUE (local.has_value());
    EXPECT_NEAR ((double) *local, (double) t, 100.0);
    EXPECT_GE (error, 2500.0); // one point so far
    EXPECT_GT (age, 0.0);
}

TEST (ClockEstimator, exactOffsetRoundTripsAndBadRepliesChangeNothing)
{
    ClockEstimator e;
    for (int i = 0; i < 8; ++i)
        feed (e, i * 100000, 20000, 1000000);
    EXPECT_EQ (*clockToPeer (e, 777777), 1777777);
    EXPECT_EQ (*clockToLocal (e, 1777777, 800000, nullptr, nullptr), 777777);

    const auto samples = e.samples;
    const auto bestRtt = e.best.rtt;
    e.addSample (1000000, 1000000, 1000000, 999999); // t4 before t1
    e.addSample (1000000, 1000000, 1030000, 1020000); // the peer held it longer than the round trip
    EXPECT_EQ (e.samples, samples);
    EXPECT_EQ (e.best.rtt, bestRtt);
}

TEST (ClockEstimator, bucketsKeepTheirLowestDelayExchange)
{
    ClockEstimator e;
    feed (e, 0, 20000, 100);
    feed (e, 100000, 12000, 200);
    EXPECT_DOUBLE_EQ (e.best.rtt, 12000);
    EXPECT_DOUBLE_EQ (e.best.offset, 200);
    feed (e, 200000, 12000, 300); // equal is not better
    EXPECT_DOUBLE_EQ (e.best.offset, 200);
    EXPECT_TRUE (e.history.empty());

    feed (e, 4100000, 30000, 400); // a worse sample opens the next bucket
    ASSERT_EQ (e.history.size(), 1u);
    EXPECT_DOUBLE_EQ (e.history.back().rtt, 12000);
    EXPECT_DOUBLE_EQ (e.best.rtt, 30000);
}

TEST (ClockEstimator, pathChangeCutsHistoryAndHistoryKeepsSixtyFour)
{
    ClockEstimator e;
    const int64_t rtts[] = { 10000, 11000, 18000, 18000, 17000 };
    int64_t t = 0;
    for (const auto rtt : rtts)
    {
        feed (e, t, rtt, 0);
        t += ClockEstimator::bucketMicros;
    }
    // History 10, 11, 18, 18; closing the 17 ms best cuts it to the two newest first.
    EXPECT_EQ (e.history.size(), 4u);
    feed (e, t, 17000, 0);
    ASSERT_EQ (e.history.size(), 3u);
    EXPECT_EQ (e.resets, 1);
    EXPECT_DOUBLE_EQ (e.history[0].rtt, 18000);
    EXPECT_DOUBLE_EQ (e.history[2].rtt, 17000);

    ClockEstimator many;
    for (int b = 0; b <= 70; ++b)
        feed (many, b * ClockEstimator::bucketMicros, 10000, b);
    ASSERT_EQ (many.history.size(), 64u);
    EXPECT_DOUBLE_EQ (many.history.front().offset, 6.0);
    EXPECT_DOUBLE_EQ (many.history.back().offset, 69.0);
}

TEST (ClockEstimator, fitSlopeAndBounds)
{
    ClockEstimator e;
    EXPECT_EQ (e.offsetAt (123), 0.0);
    EXPECT_EQ (e.residual(), 1e9);
    // Three points: no slope, the error bound carries the 2 ms of a young estimate.
    for (int b = 0; b < 3; ++b)
        feed (e, b * ClockEstimator::bucketMicros, 10000, 50 * 4 * b);
    EXPECT_EQ (e.skewPpm(), 0.0);
    EXPECT_GE (e.errorBound(), 2500.0);
    feed (e, 3 * ClockEstimator::bucketMicros, 10000, 600);
    EXPECT_GE (e.errorBound(), 500.0);
    EXPECT_LT (e.errorBound(), 2500.0);

    // A steady drift of 50 µs per second over twelve buckets.
    ClockEstimator d;
    for (int b = 0; b < 12; ++b)
        feed (d, b * ClockEstimator::bucketMicros, 10000, 200 * b);
    EXPECT_NEAR (d.skewPpm(), 50.0, 0.01);
    EXPECT_NEAR (d.residual(), 0.0, 1.0);
    // A point with a 2 ms worse round trip counts e^-4 against the others.
    ClockEstimator w;
    feed (w, 0, 10000, 0);
    feed (w, ClockEstimator::bucketMicros, 12000, 1000);
    EXPECT_NEAR (w.offsetAt (0), 1000.0 * std::exp (-4.0) / (1.0 + std::exp (-4.0)), 1e-6);
}
