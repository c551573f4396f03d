#include "engine/record/RetroRecorder.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

TEST (RetroRecorder, holds304SecondsAndNoRingWhenOffOrWithoutARate)
{
    EXPECT_EQ (RetroRecorder::capacityFor (48000.0), 14592000);
    EXPECT_EQ (RetroRecorder::capacityFor (44100.0), 13406400);
    EXPECT_EQ (RetroRecorder::capacityFor (1000.0), 0);
    EXPECT_EQ (RetroRecorder::capacityFor (std::numeric_limits<double>::quiet_NaN()), 0);

    RetroRecorder rec;
    rec.rebuild();
    EXPECT_EQ (rec.ring.load(), nullptr) << "no device has started yet";

    rec.sampleRate = 48000.0;
    rec.enabled = false;
    rec.rebuild();
    EXPECT_EQ (rec.ring.load(), nullptr);

    rec.enabled = true;
    rec.rebuild();
    ASSERT_NE (rec.ring.load(), nullptr);
    EXPECT_EQ (rec.ring.load()->capacity, 14592000);
}

TEST (RetroRecorder, blocksAcrossTheEndOfTheRingWrapAndReadBackInOrder)
{
    RetroRecorder rec;
    rec.sampleRate = 2000.0; // small ring: 608000 frames
    rec.rebuild();
    auto* ring = rec.ring.load();
    ASSERT_NE (ring, nullptr);
    const int capacity = ring->capacity;

    std::vector<float> l (4096), r (4096);
    int64_t frame = 0;
    const int blocks = capacity / 4096 + 3;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 4096; ++i, ++frame)
        {
            l[(size_t) i] = (float) (frame % 100000);
            r[(size_t) i] = -(float) (frame % 100000);
        }
        rec.writeBlock (l.data(), r.data(), 4096);
    }
    EXPECT_EQ (ring->writePos.load(), (int64_t) blocks * 4096);

    juce::AudioBuffer<float> out;
    const int got = rec.copyRecent (out);
    EXPECT_EQ (got, 600000); // 300 s of the 304 held
    const int64_t first = frame - got;
    for (int i : { 0, 1, got / 2, got - 1 })
    {
        EXPECT_EQ (out.getSample (0, i), (float) ((first + i) % 100000)) << i;
        EXPECT_EQ (out.getSample (1, i), -(float) ((first + i) % 100000)) << i;
    }
}

TEST (RetroRecorder, oldRingsAreFreedOnlyAfterTheGracePeriod)
{
    RetroRecorder rec;
    rec.sampleRate = 2000.0;
    rec.rebuild();
    const auto replacedMs = juce::Time::getMillisecondCounterHiRes();
    rec.rebuild(); // replaces the first
    rec.rebuild(); // and the second, within 3 s
    EXPECT_EQ (rec.pendingReleases(), 2);

    // The time of the first release, read as the loop runs (late on a loaded machine, never early).
    double firstFreedAfterMs = -1.0;
    EXPECT_TRUE (testkit::pumpUntil (
        [&]
        {
            if (rec.pendingReleases() < 2 && firstFreedAfterMs < 0.0)
                firstFreedAfterMs = juce::Time::getMillisecondCounterHiRes() - replacedMs;
            return rec.pendingReleases() == 0;
        },
        15000));
    EXPECT_GE (firstFreedAfterMs, RetroRecorder::releaseDelayMs - 10.0) << "freed before 3000 ms";
}

// Regression: retired rings were freed only by message-loop timers, so a
// recorder destroyed before they fired (program exit, tests) leaked them.
TEST (RetroRecorder, destructionFreesRingsStillWaitingForTheirGracePeriod)
{
    auto rec = std::make_unique<RetroRecorder>();
    rec->sampleRate = 2000.0;
    rec->rebuild();
    rec->rebuild();
    rec->rebuild();
    EXPECT_EQ (rec->pendingReleases(), 2);
    rec.reset(); // frees both; the timers that fire later find nothing to free
    EXPECT_TRUE (testkit::pumpPastTimers (RetroRecorder::releaseDelayMs + 100));
}
