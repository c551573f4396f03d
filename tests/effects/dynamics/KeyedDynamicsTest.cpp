/*
 * Exercises the key filter, the look-ahead delay and the compressor's static curve directly,
 * without building an effect. The filter cases call update() with two limits and the rate, then
 * push a signal through process() one sample at a time, so a filter object used twice carries its
 * state into the second run. The look-ahead cases first check the conversion from milliseconds to
 * samples, then that the ring delays by exactly the number it is given.
 */
#include "effects/dynamics/KeyedDynamics.h"
#include "engine/core/ProgramFlags.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace dynamics;

namespace
{
std::vector<float> filterKey (KeyFilter& f, const std::vector<float>& x)
{
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = f.process (x[i]);
    return y;
}
} // namespace

TEST (KeyFilter, HighPassAtItsMinimumLeavesTheKeyUnfiltered)
{
    const auto noise = testkit::whiteNoise (4096, 7, 0.5f);
    KeyFilter f;
    f.update (20.0f, 20000.0f, 48000.0);
    EXPECT_EQ (filterKey (f, noise), noise);

    f.update (20.5f, 19950.0f, 48000.0); // both limits are still "off"
    EXPECT_EQ (filterKey (f, noise), noise);
}

TEST (KeyFilter, HighPassAndLowPassFollowTheDesignedResponse)
{
    constexpr double rate = 48000.0;
    KeyFilter f;
    f.update (1000.0f, 4000.0f, rate);
    const auto expected = dsp::rbj::highPass (1000.0, rate).magnitudeAt (200.0, rate) * dsp::rbj::lowPass (4000.0, rate).magnitudeAt (200.0, rate);
    const auto y = filterKey (f, testkit::sine (200.0, rate, 48000, 0.5f));
    // Only the last half second is measured, exactly 100 cycles of 200 Hz, so the filter's
    // start-up is left out. Subtracting the input level of 0.5 leaves the filter's own gain,
    // compared with the product of the two designed magnitudes.
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (y, 24000), 200.0, rate) - testkit::gainToDb (0.5), testkit::gainToDb (expected), 0.05);
}

// Regression: a "Key LP" of 19 kHz at a 32 kHz device rate designed an unstable biquad.
TEST (KeyFilter, LowPassAboveNyquistStaysStable)
{
    for (double rate : { 22050.0, 32000.0 })
    {
        KeyFilter f;
        f.update (20.0f, 19000.0f, rate);
        const auto y = filterKey (f, testkit::whiteNoise ((int) rate, 3, 1.0f));
        EXPECT_TRUE (testkit::allFinite (y)) << rate;
        EXPECT_LT (testkit::peak (y), 4.0) << rate;
    }
}

TEST (LookAhead, RingSizeAndLengthFollowTheRateAndLiveMode)
{
    EXPECT_EQ (lookAheadRingSize (48000.0, 0.01), 512u); // 480 + 8 -> 512
    EXPECT_EQ (lookAheadRingSize (48000.0, 0.005), 256u); // 240 + 8 -> 256
    EXPECT_EQ (lookAheadRingSize (1000.0, 0.01), 64u);

    dyntest::ScopedFlag<bool> live (ProgramFlags::liveMode, false);
    EXPECT_EQ (lookAheadSamples (1.0f, 0.0f, 48000.0, 512), 48);
    EXPECT_EQ (lookAheadSamples (0.01f, 0.0f, 48000.0, 512), 0); // 0.48 rounds to 0
    EXPECT_EQ (lookAheadSamples (0.0104f, 0.0f, 48000.0, 512), 0); // 0.4992
    EXPECT_EQ (lookAheadSamples (10.0f, 0.0f, 96000.0, 1024), 960);
    EXPECT_EQ (lookAheadSamples (10.0f, 0.0f, 96000.0, 512), 509); // limited to size - 3
    EXPECT_EQ (lookAheadSamples (1.0f, 0.0f, 48000.0, 0), 0); // unprepared

    ProgramFlags::liveMode.store (true);
    EXPECT_EQ (lookAheadSamples (1.0f, 0.0f, 48000.0, 512), 0); // "Follow"
    EXPECT_EQ (lookAheadSamples (1.0f, 1.0f, 48000.0, 512), 48); // "Always on"
}

TEST (LookAhead, RingDelaysByTheRequestedLength)
{
    LookAheadRing ring;
    ring.prepare (48000.0, 0.01);
    for (int delay : { 0, 1, 48, 509 })
    {
        ring.clear();
        int seenAt = -1;
        for (int i = 0; i < 1200; ++i)
        {
            float l = i == 10 ? 1.0f : 0.0f, r = i == 10 ? -1.0f : 0.0f;
            ring.process (l, r, delay);
            // The opposite signs show up a swap of the channels. seenAt keeps the last match, so a
            // second copy of the impulse later in the run fails as well.
            if (l == 1.0f && r == -1.0f)
                seenAt = i;
        }
        EXPECT_EQ (seenAt, 10 + delay);
    }
}

TEST (CompressorCurve, KneeAndRatioFollowTheStaticCurve)
{
    struct Case
    {
        float over, knee, ratio, expected;
    };
    // Above the knee the result is over * (1/R - 1), so 8 dB at 4:1 gives -6. Inside it, over 3
    // with knee 6 gives -0.75 * (3 + 3)^2 / 12 = -2.25. With knee 0 that second formula would
    // divide by zero, so those rows need the hard-knee path.
    const Case cases[] = {
        { -10.0f, 0.0f, 4.0f, 0.0f },
        { 0.0f, 0.0f, 4.0f, 0.0f },
        { 8.0f, 0.0f, 4.0f, -6.0f },
        { -3.0f, 6.0f, 4.0f, 0.0f },
        { 0.0f, 6.0f, 4.0f, -0.75f * 9.0f / 12.0f }, // (1/R - 1)(K/2)^2 / 2K
        { 3.0f, 6.0f, 4.0f, -2.25f },
        { 12.0f, 6.0f, 2.0f, -6.0f },
        { 20.0f, 6.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (compressorCurveDb (c.over, c.knee, c.ratio), c.expected, 1.0e-5) << c.over << " " << c.knee << " " << c.ratio;
}
