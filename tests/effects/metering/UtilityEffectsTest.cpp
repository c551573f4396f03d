/*
 * Checks the VU meter, spectrum, test tone and utility effects against values worked out by hand.
 * Each test builds an effect, sets parameters by their index in the table, runs a signal through
 * it in place and then compares the output buffers or the meter's getters. Some effects glide to
 * new settings, so it matters whether a parameter is set before the first audio, followed by
 * reset(), or changed in mid-run.
 */
#include "MeteringTestSupport.h"
#include "effects/metering/MeteringEffects.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <cmath>

namespace
{
using namespace metering_test;

// ---- VU meter -----------------------------------------------------------------------------

TEST (VuMeter, FullScaleSquareSettlesNearEighteenPointNineAtTheMinus18Calibration)
{
    // No parameter is set, so the default calibration of -18 dBFS applies and adds 18 dB. The
    // full-scale square reads 0.9 dB above that.
    auto vu = make (createVuMeter, 48000.0);
    std::vector<float> square (48000);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f; // 1 kHz
    runMono (*vu, square);
    const auto& meter = as<VuMeterEffect> (vu);
    EXPECT_NEAR (meter.needleDb (0), 18.9, 0.1);
    EXPECT_NEAR (meter.needleDb (3), 18.9, 0.1) << "channel 3 answers for the right";
    EXPECT_TRUE (meter.peakLamp (1));
}

// The expected -102 is a floor of -120 dB plus the 18 dB of the default calibration, so silence
// gives a finite reading and not minus infinity.
TEST (VuMeter, SilenceReadsTheFloorPlusTheOffset)
{
    auto vu = make (createVuMeter, 48000.0);
    runMono (*vu, std::vector<float> (4800, 0.0f));
    EXPECT_NEAR (as<VuMeterEffect> (vu).needleDb (0), -102.0, 1e-3);
}

// The hold is counted down by block lengths. The block with the peak starts it at 24000 samples,
// 23552 samples of silence leave 448, and the next block of 512 uses them up, so the lamp goes
// out. The 0.965 pass must stay dark throughout.
TEST (VuMeter, LampLightsAtPoint966NotAtPoint965AndHoldsInWholeBlocks)
{
    for (float level : { 0.966f, 0.965f })
    {
        auto vu = make (createVuMeter, 48000.0);
        vu->setParamClamped (3, 0.5f); // hold 24000 samples
        std::vector<float> block (512, 0.0f);
        block[100] = level;
        runMono (*vu, block);
        const auto& meter = as<VuMeterEffect> (vu);
        EXPECT_EQ (meter.peakLamp (0), level >= 0.966f) << level;

        runMono (*vu, std::vector<float> (23552, 0.0f)); // 46 blocks: 24000 - 23552 = 448 left
        EXPECT_EQ (meter.peakLamp (0), level >= 0.966f);
        runMono (*vu, std::vector<float> (512, 0.0f));
        EXPECT_FALSE (meter.peakLamp (0));
    }
}

// After 240 samples, one time constant of 5 ms, the reading has covered 1 - 1/e = 63.2 % of the
// way to 0.5. That is 0.316 or -10.0 dB, and with the 18 dB of calibration the needle shows about
// 8.0.
TEST (VuMeter, PpmRisesWithinFiveMilliseconds)
{
    auto vu = make (createVuMeter, 48000.0);
    vu->setParamClamped (1, 1.0f);
    runMono (*vu, testkit::constant (240, 0.5f), 240); // 5 ms
    EXPECT_NEAR (as<VuMeterEffect> (vu).needleDb (0), 20.0 * std::log10 (0.5 * (1.0 - std::exp (-1.0))) + 18.0, 0.1);
}

// ---- spectrum -------------------------------------------------------------------------------

TEST (Spectrum, KeepsTheLast16384SamplesAndPassesAudioBitExact)
{
    // Created without the make() helper because the first part needs an effect on which prepare()
    // has not been called.
    std::unique_ptr<InsertEffect> fx;
    createSpectrum (fx);
    auto& spectrum = as<SpectrumEffect> (fx);

    auto unprepared = testkit::whiteNoise (64, 1u);
    auto copy = unprepared;
    fx->process (copy.data(), copy.data(), 64);
    EXPECT_EQ (spectrum.writeCount.load(), 0u) << "before prepare nothing is kept";

    // The maximum block is 20000, so the whole signal can go through in one call that is longer
    // than the ring.
    fx->prepare (48000.0, 20000);
    auto left = testkit::whiteNoise (20000, 2u), right = testkit::whiteNoise (20000, 3u);
    const auto inL = left, inR = right;
    fx->process (left.data(), right.data(), 20000);
    EXPECT_EQ (left, inL);
    EXPECT_EQ (right, inR);
    EXPECT_EQ (spectrum.writeCount.load(), 20000u);
    // The ring holds samples 3616 to 19999, as 20000 - 16384 = 3616. The mask replaces a modulo
    // and needs a power-of-two length: sample 16384 lands in slot 0 and sample 19999 in slot 3615,
    // just before the oldest one.
    for (uint32_t j = 0; j < (uint32_t) SpectrumEffect::ringLength; ++j)
    {
        const uint32_t sample = 20000u - (uint32_t) SpectrumEffect::ringLength + j;
        ASSERT_EQ (spectrum.ringL[sample & (SpectrumEffect::ringLength - 1)], inL[sample]);
        ASSERT_EQ (spectrum.ringR[sample & (SpectrumEffect::ringLength - 1)], inR[sample]);
    }
}

// ---- test tone ------------------------------------------------------------------------------

TEST (TestTone, SweepOfTwoSecondsRestartsAfter96000Samples)
{
    auto tone = make (createTestTone, 48000.0);
    tone->setParamClamped (0, 6.0f); // Sweep
    tone->setParamClamped (5, 2.0f);
    // Starts the sweep from its beginning with the new settings, so that its wrap falls at 2 s *
    // 48000 = sample 96000.
    tone->reset();
    std::vector<float> l (97000, 0.0f), r (97000, 0.0f);
    run (*tone, l, r);

    // Instantaneous frequency from zero crossings just before and after the wrap.
    auto crossingsPerSecond = [&] (size_t from, size_t length)
    {
        int crossings = 0;
        for (size_t i = from + 1; i < from + length; ++i)
            crossings += (l[i - 1] < 0.0f) != (l[i] < 0.0f);
        // A sine crosses zero twice per cycle, hence the 2. In a window of 960 samples one
        // crossing counts for 25 Hz, so the limit of 200 Hz allows fewer than 8 crossings.
        return crossings * 48000.0 / (2.0 * (double) length);
    };
    EXPECT_GT (crossingsPerSecond (95000, 960), 15000.0);
    EXPECT_LT (crossingsPerSecond (96010, 960), 200.0);
    EXPECT_NEAR (testkit::peakDb (std::span<const float> (l).subspan (0, 48000)), -18.0, 0.1);
}

// 20 kHz is above the 16 kHz Nyquist limit of this rate and would fold down to 12 kHz. The tone
// must stop at 0.49 * 32000 = 15680 Hz instead.
TEST (TestTone, PhaseIncrementIsLimitedBelowNyquist)
{
    auto tone = make (createTestTone, 32000.0);
    tone->setParamClamped (1, 20000.0f);
    tone->reset();
    std::vector<float> l (16384), r (16384);
    run (*tone, l, r);
    EXPECT_NEAR (testkit::fftPeakFrequency (l, 32000.0), 15680.0, 5.0);
}

// Equal buffers show that reset() also restarts the noise generator. In the second part the right
// channel must keep its 0.25 exactly, while the left gets a tone of -18 dB, about 0.126, on top
// and peaks near 0.376.
TEST (TestTone, ResetRestartsTheSameNoiseAndLeftOnlyKeepsTheRightInAddMode)
{
    auto tone = make (createTestTone, 48000.0);
    tone->setParamClamped (0, 4.0f); // White
    tone->reset();
    std::vector<float> a (1024, 0.0f), b (1024, 0.0f), scratch (1024, 0.0f);
    run (*tone, a, scratch);
    tone->reset();
    run (*tone, b, scratch);
    EXPECT_EQ (a, b);
    EXPECT_NEAR (tone->readouts[0].load(), -18.0f, 0.01f);

    tone->setParamClamped (0, 0.0f);
    tone->setParamClamped (3, 1.0f); // Left
    tone->setParamClamped (4, 1.0f); // Add
    auto left = testkit::constant (512, 0.25f), right = testkit::constant (512, 0.25f);
    tone->process (left.data(), right.data(), 512);
    EXPECT_EQ (right, testkit::constant (512, 0.25f));
    EXPECT_GT (testkit::peak (left), 0.3);
}

// ---- utility --------------------------------------------------------------------------------

TEST (Utility, DefaultsAreBitExactAndPanRightMovesALeftSignalAtPoint707)
{
    auto utility = make (createUtility, 48000.0);
    auto left = testkit::whiteNoise (4096, 5u), right = testkit::whiteNoise (4096, 6u);
    const auto inL = left, inR = right;
    run (*utility, left, right);
    EXPECT_EQ (left, inL);
    EXPECT_EQ (right, inR);

    utility->setParamClamped (1, 100.0f);
    // Jumps to the new pan position; without it the output could still be gliding from the centre.
    utility->reset();
    auto l = testkit::constant (1024, 0.5f), r = testkit::constant (1024, 0.0f);
    run (*utility, l, r);
    EXPECT_NEAR (testkit::peak (l), 0.0, 1e-6);
    EXPECT_NEAR (r.back(), 0.5f * 0.70710677f, 1e-6);
}

// Every case uses a new effect, so no setting carries over. The first one fixes the order of
// steps: 0.2 and 0.6 swap to 0.6 and 0.2, then the left is muted, giving 0 and 0.2. Muting before
// the swap would give 0.6 and 0. Mid is half the sum, so width 0 turns 0.6 and 0.2 into 0.4 on
// both sides.
TEST (Utility, SwitchesAndModes)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> settings;
        float inL, inR, outL, outR;
    };
    const std::vector<Case> cases {
        { "swap then mute L silences what came from the right", { { 5, 1.0f }, { 7, 1.0f } }, 0.2f, 0.6f, 0.0f, 0.2f },
        { "side solo of a mono signal is silent", { { 10, 2.0f } }, 0.4f, 0.4f, 0.0f, 0.0f },
        { "mid solo of opposite sides is silent", { { 10, 1.0f } }, 0.4f, -0.4f, 0.0f, 0.0f },
        { "width 0 gives the mid on both sides", { { 2, 0.0f } }, 0.6f, 0.2f, 0.4f, 0.4f },
        { "phase L inverts the left", { { 3, 1.0f } }, 0.3f, 0.1f, -0.3f, 0.1f },
        { "+6 dB", { { 0, 6.0f } }, 0.1f, 0.1f, 0.19953f, 0.19953f },
    };
    for (const auto& c : cases)
    {
        auto utility = make (createUtility, 48000.0);
        // Set before any audio, so the effect has to start at these values. A glide of 500 samples
        // would still be far from its target at the end of the 256 samples.
        for (auto [index, value] : c.settings)
            utility->setParamClamped (index, value);
        auto l = testkit::constant (256, c.inL), r = testkit::constant (256, c.inR);
        run (*utility, l, r);
        EXPECT_NEAR (l.back(), c.outL, 1e-4) << c.what;
        EXPECT_NEAR (r.back(), c.outR, 1e-4) << c.what;
    }
}

TEST (Utility, GainStepGlidesWithA500SampleTimeConstant)
{
    auto utility = make (createUtility, 48000.0);
    // Audio at 0 dB has to run first; a gain set before the first block would apply at once and
    // there would be no glide to measure.
    auto warm = testkit::constant (64, 1.0f);
    runMono (*utility, warm);
    utility->setParamClamped (0, 6.0f);
    auto l = testkit::constant (500, 1.0f), r = l;
    run (*utility, l, r);
    const double target = testkit::dbToGain (6.0);
    // Each sample covers 1/500 = 0.002 of the remaining distance. From 1.0 towards 1.9953,
    // 0.998^500 = 0.3675 of the distance is left after 500 samples, so the gain is about 1.63.
    const double expected = target + (1.0 - target) * std::pow (1.0 - 0.002, 500.0);
    EXPECT_NEAR (l.back(), expected, 1e-4);
}
} // namespace
