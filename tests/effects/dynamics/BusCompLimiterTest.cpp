#include "effects/dynamics/BusCompEffect.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "engine/core/ProgramFlags.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/BlockRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using dyntest::set;

namespace
{
constexpr double rate = 48000.0;

float smoothstep (double f)
{
    return (float) (f * f * (3.0 - 2.0 * f));
}
} // namespace

TEST (BusComp, TableLookupInterpolatesAndExtrapolates)
{
    struct Case
    {
        float ratio, threshold, levelDb, expectedReductionDb;
    };
    const Case cases[] = {
        { 0, -15.0f, 2.0f, 35.5f }, // above 0 dB: 34 + 1.5 from points 29 and 30
        { 1, 0.0f, -10.0f, 11.3f }, // 4:1, row 0 dB, point 25
        { 0, -12.5f, -20.0f, 17.35f }, // halfway between rows -15 (19.4) and -10 (15.3)
        { 2, -15.0f, -41.0f, 0.75f }, // 10:1, halfway between points 9 (0) and 10 (1.5)
        { 0, 15.0f, -18.0f, 0.0f }, // the default threshold never acts at -18 dB
        { 2, 15.0f, -18.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto fx = dyntest::make (createBusComp);
        set (*fx, "Ratio", c.ratio);
        set (*fx, "Threshold", c.threshold);
        set (*fx, "Release", 0.0f);
        const float level = (float) testkit::dbToGain (c.levelDb);
        auto l = testkit::constant (24000, level), r = l; // a constant level reads exactly on the peak detector
        dyntest::run (*fx, l, r);
        EXPECT_NEAR (testkit::gainToDb (l.back() / level), -c.expectedReductionDb, 0.02) << c.ratio << " " << c.threshold << " " << c.levelDb;
        auto* bus = dynamic_cast<BusCompEffect*> (fx.get());
        ASSERT_NE (bus, nullptr);
        EXPECT_NEAR (bus->gainReductionDb(), -c.expectedReductionDb, 0.02);
        EXPECT_FLOAT_EQ (bus->fadeLevel(), 1.0f);
    }
}

TEST (BusComp, FadeOutReachesSilenceAlongASmoothstepAndFadesBackIn)
{
    auto fx = dyntest::make (createBusComp);
    set (*fx, "In", 0.0f); // no reduction: the output is the input times the fade
    set (*fx, "Fade", 1.0f);
    auto l = testkit::constant ((int) (10.5 * rate), 0.5f), r = l;
    dyntest::run (*fx, l, r);
    for (double t : { 0.5, 2.5, 5.0, 7.5, 9.5 })
    {
        const auto i = (size_t) (t * rate) - 1;
        EXPECT_NEAR (l[i], 0.5f * smoothstep (1.0 - t / 10.0), 1.0e-4) << t;
    }
    EXPECT_TRUE (std::all_of (l.begin() + (long) (10.0 * rate), l.end(), [] (float s)
                              { return s == 0.0f; }));
    EXPECT_EQ (dynamic_cast<BusCompEffect&> (*fx).fadeLevel(), 0.0f);

    set (*fx, "Fade", 0.0f);
    l = testkit::constant ((int) (5.0 * rate), 0.5f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (l.back(), 0.5f * smoothstep (0.5), 1.0e-4);
}

TEST (BusComp, AfterResetTheFirstBlockUsesNewOutputSettingsAtOnce)
{
    auto fx = dyntest::make (createBusComp);
    auto l = testkit::constant (256, 0.01f), r = l; // the smoothed values settle at the defaults
    dyntest::run (*fx, l, r);
    set (*fx, "Make-Up", 6.0f);
    set (*fx, "Trim", -6.0f);
    set (*fx, "Mix", 50.0f);
    fx->reset();
    l = testkit::constant (4, 0.01f); // far below the +15 dB threshold: no reduction
    r = l;
    dyntest::run (*fx, l, r);
    const float makeUp = std::pow (10.0f, 6.0f / 20.0f), trim = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (l[0], trim * (0.01f + 0.5f * (0.01f * makeUp - 0.01f)), 1.0e-7);
}

TEST (BusComp, AutoReleaseHoldsLongReductionLonger)
{
    auto reductionAfterDrop = [] (double heldSeconds)
    {
        auto fx = dyntest::make (createBusComp);
        set (*fx, "Threshold", -15.0f);
        set (*fx, "Release", 4.0f); // Auto
        auto l = testkit::constant ((int) (heldSeconds * rate), 0.5f);
        const auto quiet = testkit::constant ((int) (0.3 * rate), 0.001f);
        l.insert (l.end(), quiet.begin(), quiet.end());
        auto r = l;
        dyntest::run (*fx, l, r);
        return testkit::gainToDb (l.back() / 0.001f);
    };
    const double afterShort = reductionAfterDrop (0.05), afterLong = reductionAfterDrop (3.0);
    // 4:1 at -15 dB asks 30.7 dB of a -6 dB level. Held 50 ms, only about 14 % of
    // it has moved onto the slow part; held 3 s, about 89 %.
    EXPECT_GT (afterShort, -5.0);
    EXPECT_LT (afterLong, -20.0);
}

TEST (Limiter, NoiseAt24dBNeverExceedsTheCeiling)
{
    for (bool quality64 : { false, true })
    {
        dyntest::ScopedFlag<bool> quality (ProgramFlags::processing64, quality64);
        auto fx = dyntest::make (createLimiter, rate, 1024);
        set (*fx, "Gain", 24.0f);
        const float ceiling = std::pow (10.0f, fx->getParam (1) / 20.0f);
        auto l = testkit::whiteNoise ((int) (60 * rate), 101, 1.0f), r = testkit::whiteNoise ((int) (60 * rate), 102, 1.0f);
        const testkit::BlockRunner runner (1024, 77);
        runner.run (l, r, [&] (float* a, float* b, int n)
                    { fx->process (a, b, n); });
        EXPECT_TRUE (testkit::allFinite (l) && testkit::allFinite (r)) << "seed " << runner.getSeed();
        EXPECT_LE (std::max (testkit::peak (l), testkit::peak (r)), (double) ceiling) << "64-bit " << quality64 << " seed " << runner.getSeed();
        // It limits, it does not mute (the true-peak detector also holds down the peaks between samples).
        EXPECT_GT (testkit::peakDb (l), testkit::gainToDb (ceiling) - (quality64 ? 6.0 : 0.5)) << "64-bit " << quality64;
    }
}

TEST (Limiter, LatencyEqualsTheMeasuredDelay)
{
    struct Case
    {
        bool quality64, liveMode;
        float lookaheadMs, liveChoice;
        int latency, delay;
    };
    const Case cases[] = {
        { false, false, 2.0f, 0.0f, 96, 96 },
        { true, false, 2.0f, 0.0f, 104, 104 },
        { true, true, 2.0f, 0.0f, 0, 1 }, // live mode drops the look-ahead to one sample
        { true, true, 2.0f, 1.0f, 104, 104 }, // "Always on" keeps it
        { true, false, 0.0f, 0.0f, 0, 1 }, // "Lookahead" 0 still delays by one sample
    };
    for (const auto& c : cases)
    {
        dyntest::ScopedFlag<bool> quality (ProgramFlags::processing64, c.quality64);
        dyntest::ScopedFlag<bool> live (ProgramFlags::liveMode, c.liveMode);
        auto fx = dyntest::make (createLimiter);
        set (*fx, "Lookahead", c.lookaheadMs);
        set (*fx, "Live Mode", c.liveChoice);
        EXPECT_EQ (fx->latencySamples(), c.latency) << c.quality64 << c.liveMode << " " << c.lookaheadMs;
        auto l = testkit::impulse (2048, 300, 0.5f), r = l;
        dyntest::run (*fx, l, r, 100);
        EXPECT_EQ (testkit::impulseDelay (l) - 300, c.delay) << c.quality64 << c.liveMode << " " << c.lookaheadMs;
        EXPECT_NEAR (testkit::peak (l), 0.5, 1.0e-6); // below the ceiling the limiter is a pure delay
    }
}

TEST (Limiter, GainRampStartsLookAheadSamplesBeforeThePeak)
{
    dyntest::ScopedFlag<bool> quality (ProgramFlags::processing64, false);
    auto fx = dyntest::make (createLimiter);
    set (*fx, "Gain", 24.0f);
    const int at = 1000, lookAhead = 96;
    auto l = testkit::constant (1200, 0.01f); // the last block holds the peak's output
    l[(size_t) at] = 1.0f;
    auto r = l;
    dyntest::run (*fx, l, r);
    const float ceiling = std::pow (10.0f, -0.3f / 20.0f);
    const float dcOut = 0.01f * std::pow (10.0f, 24.0f / 20.0f);
    EXPECT_NEAR (l[(size_t) (at + lookAhead)], ceiling, 1.0e-5);
    EXPECT_NEAR (l[(size_t) (at - 1)], dcOut, 1.0e-6); // before the ramp
    EXPECT_LT (l[(size_t) (at + lookAhead / 2)], dcOut * 0.7f); // inside the ramp
    EXPECT_GT (l[(size_t) (at + lookAhead / 2)], dcOut * ceiling / 15.8f);
    EXPECT_NEAR (dyntest::readout (*fx, 0), -24.3, 0.05);
}
