/*
 * Drives the compressor and the compander with tones, noise and impulses, and compares the output
 * with a gain curve, a measured delay or a filter chain built alongside. The buffers are processed
 * in place, so after a run they hold the output. Level checks read only the tail of a buffer, once
 * the gain has settled, and where a reduction is expected the effect's own readout is mostly
 * checked against the same figure. Comparisons with the input or with a filtered key go sample by
 * sample, so an unexpected delay fails them too.
 */
#include "effects/core/Biquad.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "effects/dynamics/KeyedDynamics.h"
#include "engine/core/ProgramFlags.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using dyntest::set;

namespace
{
constexpr double rate = 48000.0;

// 750 Hz at 48 kHz: 64 samples a period, so sample peaks hit the amplitude exactly.
constexpr double toneHz = 750.0;
} // namespace

TEST (Compressor, SteadySinesSettleOnTheStaticCurve)
{
    // The levels move in exact 4 dB steps up to and including 0 dB. With the threshold at -18 dB,
    // -20 and -16 lie within 3 dB of it, so the 6 dB knee is tested on both sides.
    for (float knee : { 0.0f, 6.0f })
        for (float levelDb = -40.0f; levelDb <= 0.0f; levelDb += 4.0f)
        {
            auto fx = dyntest::make (createCompressor);
            set (*fx, "Threshold", -18.0f);
            set (*fx, "Ratio", 4.0f);
            set (*fx, "Knee", knee);
            // A very short attack with a 2 s release lets the gain hardly recover between the
            // peaks of a 1.33 ms period, so it settles at the curve's value for the peak level.
            set (*fx, "Attack", 0.1f);
            set (*fx, "Release", 2000.0f);

            const float amplitude = (float) testkit::dbToGain (levelDb);
            auto l = testkit::sine (toneHz, rate, 19200, amplitude);
            auto r = l;
            dyntest::run (*fx, l, r);

            // The last 9600 samples are 150 whole periods of 64 samples, so the tone reading is
            // not skewed by a cut-off period.
            const double gainDb = testkit::goertzelDb (dyntest::tail (l, 9600), toneHz, rate) - levelDb;
            // The curve takes the level relative to the threshold. At 0 dB the input is 18 dB
            // over, and a hard knee at 4:1 gives -18 x (1 - 1/4) = -13.5 dB.
            const double expected = dynamics::compressorCurveDb (levelDb + 18.0f, knee, 4.0f);
            EXPECT_NEAR (gainDb, expected, 0.05) << "knee " << knee << " level " << levelDb;
            EXPECT_NEAR (dyntest::readout (*fx, 0), expected, 0.1) << "knee " << knee << " level " << levelDb;
        }
}

TEST (Compressor, RatioOneOrMixZeroIsIdentity)
{
    const auto noise = testkit::whiteNoise (8192, 11, 1.0f);
    struct Case
    {
        float ratio, mix, makeup;
    };
    // The first case has no slope to reduce with, however low the threshold. The second compresses
    // hard and adds 12 dB of makeup, which a mix of 0 must keep out of the output entirely.
    for (const auto& c : { Case { 1.0f, 100.0f, 0.0f }, Case { 20.0f, 0.0f, 12.0f } })
    {
        auto fx = dyntest::make (createCompressor);
        set (*fx, "Threshold", -60.0f);
        set (*fx, "Ratio", c.ratio);
        set (*fx, "Mix", c.mix);
        set (*fx, "Makeup", c.makeup);
        auto l = noise, r = noise;
        dyntest::run (*fx, l, r, 100);
        // Exact equality leaves no room for rounding in the dry path, nor for a delay of even one
        // sample.
        EXPECT_EQ (l, noise) << "ratio " << c.ratio << " mix " << c.mix;
        EXPECT_EQ (r, noise) << "ratio " << c.ratio << " mix " << c.mix;
    }
}

TEST (Compressor, ExternalKeyDrivesReductionAndKeyListenOutputsTheHighPassedKey)
{
    auto fx = dyntest::make (createCompressor);
    set (*fx, "Knee", 0.0f);
    set (*fx, "Attack", 0.1f);
    set (*fx, "Release", 2000.0f);
    // At -40 dB the input is far below the -18 dB threshold and would get no reduction of its own,
    // so the -13.5 dB can only come from the key.
    auto l = testkit::sine (toneHz, rate, 19200, 0.01f), r = l;
    const auto key = testkit::sine (toneHz, rate, 19200, 1.0f); // 18 dB over -18: -13.5 dB at 4:1
    dyntest::run (*fx, l, r, 512, &key, &key);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 9600), toneHz, rate) - testkit::gainToDb (0.01), -13.5, 0.05);

    set (*fx, "Key Listen", 1.0f);
    set (*fx, "Key HP", 1000.0f);
    fx->reset();
    // 100 Hz lies a decade below the 1 kHz high-pass, so the level heard depends on the filter;
    // unfiltered, this key would read about -6 dB.
    const auto lowKey = testkit::sine (100.0, rate, 48000, 0.5f);
    l = testkit::sine (toneHz, rate, 48000, 0.01f);
    r = l;
    dyntest::run (*fx, l, r, 512, &lowKey, &lowKey);
    const double expected = testkit::gainToDb (0.5 * dsp::rbj::highPass (1000.0, rate).magnitudeAt (100.0, rate));
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 24000), 100.0, rate), expected, 0.05);
    // The tail holds 50 whole periods of the key and 375 of the input tone, so the loud key does
    // not leak into the reading at 750 Hz.
    EXPECT_LT (testkit::goertzelDb (dyntest::tail (l, 24000), toneHz, rate), -100.0); // the input is not heard
}

TEST (Compander, LatencyFollowsLookAheadAndLiveModeAndEqualsTheMeasuredDelay)
{
    struct Case
    {
        bool liveMode;
        float liveChoice;
        int expected;
    };
    // 1 ms at 48 kHz is 48 samples. Live mode drops that to 0 unless the effect's own choice is 1.
    const Case cases[] = { { false, 0.0f, 48 }, { true, 0.0f, 0 }, { true, 1.0f, 48 } };
    for (const auto& c : cases)
    {
        // Declared before the effect, the flag is in place while the effect is made and run, and
        // is restored at the end of each pass so that no case affects the next.
        dyntest::ScopedFlag<bool> live (ProgramFlags::liveMode, c.liveMode);
        auto fx = dyntest::make (createCompander);
        set (*fx, "Lookahead", 1.0f);
        set (*fx, "Live Mode", c.liveChoice);
        EXPECT_EQ (fx->latencySamples(), c.expected) << "live " << c.liveMode << " choice " << c.liveChoice;

        auto l = testkit::impulse (1024, 100, 0.5f), r = l;
        dyntest::run (*fx, l, r, 64);
        // With 48 samples of delay the impulse moves from 100 to 148, from the second block of 64
        // into the third, so the delay line must carry it across a block edge.
        EXPECT_EQ (testkit::impulseDelay (l) - 100, c.expected) << "live " << c.liveMode << " choice " << c.liveChoice;
        EXPECT_EQ (testkit::impulseDelay (r) - 100, c.expected);
    }
}

TEST (Compander, ExpanderStageLowersQuietSignalsByAtMostRange)
{
    for (float range : { 0.0f, 12.0f, 24.0f })
    {
        auto fx = dyntest::make (createCompander);
        set (*fx, "Range", range);
        set (*fx, "Exp Rel", 20.0f);
        auto l = testkit::sine (toneHz, rate, 48000, (float) testkit::dbToGain (-75.0)), r = l; // 20 dB under "Exp Thr"
        dyntest::run (*fx, l, r);
        // The output must sit on the range itself, which requires the default expander ratio to
        // ask for at least 24 dB at 20 dB under the threshold.
        EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 9600), toneHz, rate) + 75.0, -range, 0.1) << range;
        EXPECT_NEAR (dyntest::readout (*fx, 1), -range, 0.1) << range;
        EXPECT_EQ (dyntest::readout (*fx, 0), 0.0f); // the compressor stage is at 1:1 by default
    }
}

TEST (Compander, CompressorStageActsOnTheMeanSquare)
{
    auto fx = dyntest::make (createCompander);
    set (*fx, "Comp Thr", -20.0f);
    set (*fx, "Comp Ratio", 4.0f);
    set (*fx, "Knee", 0.0f);
    auto l = testkit::sine (toneHz, rate, 48000, 1.0f), r = l; // mean square of both keys: -3.01 dB
    dyntest::run (*fx, l, r);
    // 4:1 removes 3/4 of the overshoot: -0.75 x (-3.01 + 20) = -12.74 dB. A peak detector would
    // give -15 dB, well outside the tolerance.
    const double expected = -0.75 * (testkit::gainToDb (std::sqrt (0.5)) + 20.0);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 9600), toneHz, rate), expected, 0.1);
    EXPECT_NEAR (dyntest::readout (*fx, 0), expected, 0.2);
}

TEST (Compander, KeyListenOutputsTheFilteredKeyWithoutDelay)
{
    auto fx = dyntest::make (createCompander);
    set (*fx, "Key Listen", 1.0f);
    set (*fx, "Key HP", 300.0f);
    set (*fx, "Key LP", 3000.0f);
    const auto key = testkit::whiteNoise (4800, 5, 0.5f);
    auto l = testkit::sine (toneHz, rate, 4800, 0.5f), r = l;
    dyntest::run (*fx, l, r, 256, &key, &key);

    dsp::Biquad hp, lp;
    hp.setCoefficients (dsp::rbj::highPass (300.0, rate));
    lp.setCoefficients (dsp::rbj::lowPass (3000.0, rate));
    std::vector<float> expected (key.size());
    for (size_t i = 0; i < key.size(); ++i)
        expected[i] = (float) lp.processSample (hp.processSample (key[i]));
    EXPECT_LT (testkit::differenceDb (l, expected), -120.0);
    EXPECT_LT (testkit::differenceDb (r, expected), -120.0);
}
