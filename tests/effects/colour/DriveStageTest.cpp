// The 2x drive stage shared by distortion, saturator, analog warmer,
// megaphone and sub booster, checked on every one of them: latency and the
// measured delay, chunking, silence after the warm-up, recovery from a NaN
// inside the oversampler, and the warm-up spread over blocks after a reset.

#include "ColourTestSupport.h"

#include "effects/colour/ShapingBlocks.h"
#include "tests/support/effects/EffectTestKit.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>
#include <string>

using namespace colourtest;

namespace
{
struct DriveCase
{
    const char* name;
    CreateFn create;
    /** Sets the effect so that an impulse passes linearly (for the latency measurement). */
    void (*makeLinear) (InsertEffect&);
};

void mixToZero (InsertEffect& fx) { set (fx, "Mix", 0.0f); }

void neutralWarmer (InsertEffect& fx)
{
    for (const char* p : { "Warmth", "Saturation", "Tone", "Soften", "Drift", "Output" })
        set (fx, p, 0.0f);
}

void silentSub (InsertEffect& fx) { set (fx, "Amount", 0.0f); }

const DriveCase driveCases[] = {
    { "Distortion", createDistortion, mixToZero },
    { "Saturator", createSaturator, mixToZero },
    { "AnalogWarmer", createAnalogWarmer, neutralWarmer },
    { "Megaphone", createMegaphone, mixToZero },
    { "SubBooster", createSubBooster, silentSub },
};

int expectedOversamplerLatency()
{
    juce::dsp::Oversampling<float> os (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    os.initProcessing (512);
    return (int) std::lround (os.getLatencyInSamples());
}

/** A loud programme signal: a 220 Hz sine plus noise. */
Stereo programme (int n)
{
    auto l = testkit::whiteNoise (n, 11, 0.3f), r = testkit::whiteNoise (n, 12, 0.3f);
    const auto s = testkit::sine (220.0, 48000.0, n, 0.6f);
    for (size_t i = 0; i < s.size(); ++i)
    {
        l[i] += s[i];
        r[i] -= s[i];
    }
    return { l, r };
}

class DriveStage : public ::testing::TestWithParam<DriveCase>
{
};
} // namespace

TEST_P (DriveStage, latencyFollowsTheHighQualityFlagAndMatchesTheImpulseDelay)
{
    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "oversampling" : "base rate");
        HighQuality flag (on);
        auto fx = make (GetParam().create);
        GetParam().makeLinear (*fx);
        const int expected = on ? expectedOversamplerLatency() : 0;
        EXPECT_EQ (fx->latencySamples(), expected);
        if (on)
        {
            EXPECT_GT (expected, 0);
        }

        auto s = Stereo::silence (4096);
        s.left[1000] = s.right[1000] = 0.25f;
        run (*fx, s, 128);
        // The onset (first sample at half the peak), as the generic latency check measures it.
        EXPECT_EQ (testkit::impulseOnset (s.left) - 1000, expected);
    }
}

TEST_P (DriveStage, latencyQueryRereadsTheFlagAtEveryCall)
{
    auto fx = make (GetParam().create);
    {
        HighQuality flag (false);
        EXPECT_EQ (fx->latencySamples(), 0);
    }
    HighQuality flag (true);
    EXPECT_EQ (fx->latencySamples(), expectedOversamplerLatency());
}

TEST_P (DriveStage, longBlockEqualsConsecutivePreparedBlocksBitForBit)
{
    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "oversampling" : "base rate");
        HighQuality flag (on);
        auto whole = make (GetParam().create, 48000.0, 512);
        auto pieces = make (GetParam().create, 48000.0, 512);
        const auto in = programme (3000);
        const auto a = render (*whole, in, 3000);
        const auto b = render (*pieces, in, 512);
        ASSERT_TRUE (testkit::allFinite (a.left));
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }
}

TEST_P (DriveStage, silenceInGivesSilenceOutFromTheFirstBlockAfterPrepare)
{
    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "oversampling" : "base rate");
        HighQuality flag (on);
        for (double rate : { 32000.0, 48000.0, 96000.0 })
        {
            auto fx = make (GetParam().create, rate, 512);
            const auto out = render (*fx, Stereo::silence ((int) rate / 2), 64);
            EXPECT_LT (testkit::peakDb (out.left), -120.0) << rate;
            EXPECT_LT (testkit::peakDb (out.right), -120.0) << rate;
        }
    }
}

TEST_P (DriveStage, resetClearsANaNInsideTheOversampler)
{
    HighQuality flag (true);
    auto fx = make (GetParam().create);
    auto poisoned = programme (512);
    poisoned.left[100] = std::numeric_limits<float>::quiet_NaN();
    poisoned.right[300] = std::numeric_limits<float>::infinity();
    run (*fx, poisoned, 512);
    auto stillPoisoned = render (*fx, programme (512), 512);
    ASSERT_FALSE (testkit::allFinite (stillPoisoned.left) && testkit::allFinite (stillPoisoned.right)) << "the NaN never reached the state";

    fx->reset();
    const auto out = render (*fx, programme (48000), 512);
    EXPECT_TRUE (testkit::allFinite (out.left));
    EXPECT_TRUE (testkit::allFinite (out.right));
    EXPECT_GT (testkit::rmsDb (tail (out.left, 4800)), -40.0);
}

TEST_P (DriveStage, switchingTheFlagWhileRunningStaysFiniteAndChangesTheLatency)
{
    auto fx = make (GetParam().create);
    for (int round = 0; round < 4; ++round)
    {
        HighQuality flag (round % 2 == 0);
        const auto out = render (*fx, programme (2048), 256);
        EXPECT_TRUE (testkit::allFinite (out.left));
        EXPECT_EQ (fx->latencySamples(), round % 2 == 0 ? expectedOversamplerLatency() : 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Colour, DriveStage, ::testing::ValuesIn (driveCases),
                          [] (const ::testing::TestParamInfo<DriveCase>& info)
                          { return std::string (info.param.name); });

// Regression: the silence warm-up used to run a quarter second of processing
// inside the first callback after a reset on the audio thread.
TEST (DriveWarmUp, resetOnTheAudioThreadSpreadsTheWarmUpOverBlocks)
{
    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "oversampling" : "base rate");
        HighQuality flag (on);
        auto fx = make (createSaturator);
        set (*fx, "Output", 12.0f);
        set (*fx, "Auto Gain", 0.0f);
        set (*fx, "Drive", 0.0f);
        const auto tone = Stereo::mono (testkit::sine (1000.0, 48000.0, 48000, 0.01f));
        const double shapedDb = testkit::rmsDb (tail (render (*fx, tone, 64).left, 4800));

        fx->reset();
        auto firstBlocks = tone;
        firstBlocks.left.resize (640);
        firstBlocks.right.resize (640);
        const auto early = render (*fx, firstBlocks, 64);
        // While the warm-up runs the input passes unshaped: 12 dB below the shaped level.
        EXPECT_NEAR (testkit::rmsDb (tail (early.left, 320)), shapedDb - 12.0, 0.5);

        const auto later = render (*fx, tone, 64);
        EXPECT_NEAR (testkit::rmsDb (tail (later.left, 4800)), shapedDb, 0.05);
    }
}

TEST (ShapingBlocks, adaaTanhOfAConstantIsTanhAndOfCloseInputsTanhOfTheirMean)
{
    colour::AdaaTanh t;
    for (double x : { -3.0, -0.5, 0.0, 0.2, 1.7 })
    {
        t.reset();
        t.process (x);
        EXPECT_NEAR (t.process (x), std::tanh (x), 1.0e-12) << x;
    }
    t.reset();
    t.process (0.4);
    EXPECT_NEAR (t.process (0.4 + 5.0e-7), std::tanh (0.4 + 2.5e-7), 1.0e-12);
    // Far from zero the antiderivative must not overflow.
    t.reset();
    t.process (800.0);
    EXPECT_NEAR (t.process (801.0), 1.0, 1.0e-9);
}

TEST (ShapingBlocks, adaaTanhRunMatchesTheOneSampleFormOnEveryKindOfStep)
{
    // The run form works in float without cancellation; the one-sample form is the
    // library's ln cosh in double. Each signal runs in pieces of uneven length.
    struct Case
    {
        const char* what;
        std::vector<double> x;
    };
    std::vector<Case> cases;
    for (const float level : { 0.001f, 0.1f, 1.0f, 6.0f, 40.0f })
    {
        const auto noise = testkit::whiteNoise (3000, 7, level);
        cases.push_back ({ "noise", std::vector<double> (noise.begin(), noise.end()) });
        const auto tone = testkit::sine (3000.0, 96000.0, 3000, level);
        cases.push_back ({ "sine", std::vector<double> (tone.begin(), tone.end()) });
    }
    std::vector<double> steps; // held values, jumps of every size, and steps below 1e-6
    for (int i = 0; i < 3000; ++i)
        steps.push_back ((i / 50) % 2 == 0 ? 0.3 + 1.0e-7 * (i % 7) : -0.2 * (i % 37) + 0.05 * (i % 3));
    cases.push_back ({ "steps", steps });

    for (const auto& c : cases)
    {
        colour::AdaaTanh one, run;
        std::vector<double> expected, got = c.x;
        for (double v : c.x)
            expected.push_back (one.process (v));
        for (size_t start = 0, length = 1; start < got.size(); start += length, length = length % 97 + 13)
            run.processRun (got.data() + start, (int) std::min (length, got.size() - start));
        double error = 0.0, energy = 0.0, worst = 0.0, largest = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            error += (got[i] - expected[i]) * (got[i] - expected[i]);
            energy += expected[i] * expected[i];
            worst = std::max (worst, std::abs (got[i] - expected[i]));
            largest = std::max (largest, std::abs (expected[i]));
        }
        SCOPED_TRACE (std::string (c.what) + " reaching " + std::to_string (largest));
        EXPECT_LT (10.0 * std::log10 (error / energy), -110.0); // the error's RMS against the signal's
        EXPECT_LT (worst, 2.0e-6 * largest); // and no single sample far off
    }

    colour::AdaaTanh t;
    double x[] = { 0.1, std::numeric_limits<double>::quiet_NaN(), 0.2, 0.3 };
    t.processRun (x, 4);
    EXPECT_TRUE (std::isnan (x[1]) && std::isnan (x[2])); // NaN stays NaN where it is an input
    EXPECT_TRUE (std::isfinite (x[0]) && std::isfinite (x[3]));
}

TEST (ShapingBlocks, adaaHardClipIsTransparentForSmallInputAndBoundedForLargeInput)
{
    colour::AdaaHardClip c;
    const auto x = testkit::sine (440.0, 96000.0, 2000, 0.5f);
    double maxError = 0.0;
    double previous = 0.0;
    for (float v : x)
    {
        const double y = c.process (v);
        maxError = std::max (maxError, std::abs (y - 0.5 * (v + previous)));
        previous = v;
    }
    EXPECT_LT (maxError, 1.0e-9); // the ADAA of the identity is the two-point mean
    c.reset();
    for (float v : testkit::whiteNoise (2000, 3, 20.0f))
        EXPECT_LE (std::abs (c.process (v)), 1.0 + 1.0e-12);
}

TEST (ShapingBlocks, toneLowPassClampsItsCutoffBetween5HzAndPoint45OfTheRate)
{
    using colour::ToneLowPass;
    EXPECT_DOUBLE_EQ (ToneLowPass::coefficientFor (1.0, 48000.0), ToneLowPass::coefficientFor (5.0, 48000.0));
    EXPECT_DOUBLE_EQ (ToneLowPass::coefficientFor (40000.0, 48000.0), ToneLowPass::coefficientFor (21600.0, 48000.0));
    EXPECT_DOUBLE_EQ (ToneLowPass::coefficientFor (std::numeric_limits<double>::quiet_NaN(), 48000.0),
                      ToneLowPass::coefficientFor (21600.0, 48000.0));
}
