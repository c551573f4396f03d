// Behaviour specific to distortion, saturator, analog warmer and megaphone
// (their shared 2x frame is covered in DriveStageTest.cpp). Most cases run at
// the base rate so that the expected values are exact.

#include "ColourTestSupport.h"

#include <cmath>

using namespace colourtest;

namespace
{
Stereo tone (double hz, float amplitude, int n = 48000) { return Stereo::mono (testkit::sine (hz, 48000.0, n, amplitude)); }

double levelDb (const std::vector<float>& x) { return testkit::rmsDb (tail (x, 24000)); }

double meanOf (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    return sum / (double) x.size();
}
} // namespace

TEST (Distortion, mixZeroReturnsTheInputWhateverTheOutputLevel)
{
    HighQuality flag (false);
    auto fx = make (createDistortion);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Output", 12.0f);
    const auto in = Stereo { testkit::whiteNoise (4096, 1, 0.8f), testkit::whiteNoise (4096, 2, 0.8f) };
    const auto out = render (*fx, in);
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

TEST (Distortion, tubeAtZeroDriveAndBiasPassesASmallSignalAtUnityGain)
{
    for (bool on : { false, true })
    {
        HighQuality flag (on);
        auto fx = make (createDistortion);
        set (*fx, "Drive", 0.0f);
        set (*fx, "Output", 0.0f);
        set (*fx, "Tone", 100.0f);
        EXPECT_NEAR (levelDb (render (*fx, tone (1000.0, 0.01f)).left), levelDb (tone (1000.0, 0.01f).left), 0.1) << on;
    }
}

TEST (Distortion, theDcBlockerRemovesTheBiasOffsetInEveryShapingMode)
{
    HighQuality flag (false);
    for (int mode = 0; mode < 5; ++mode)
        for (float bias : { -50.0f, 50.0f })
        {
            auto fx = make (createDistortion);
            set (*fx, "Mode", (float) mode);
            set (*fx, "Bias", bias);
            const auto out = render (*fx, tone (200.0, 0.5f, 96000));
            EXPECT_LT (std::abs (meanOf (tail (out.left, 48000))), 2.0e-3) << "mode " << mode << " bias " << bias;
        }
}

TEST (Distortion, fuzzFlattensTheNegativeHalfWave)
{
    HighQuality flag (false);
    auto fx = make (createDistortion);
    set (*fx, "Mode", 2.0f);
    set (*fx, "Drive", 0.0f);
    set (*fx, "Output", 0.0f);
    set (*fx, "Tone", 100.0f);
    // A slow square wave: each half settles long enough to read its level
    // before the DC blocker (corner about 38 Hz) moves it much.
    std::vector<float> square (4800);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 600) % 2 == 0 ? 0.05f : -0.05f;
    const auto out = render (*fx, Stereo::mono (square));
    // An edge moves the output by the sum of the two half-wave levels: the
    // positive level plus 55 % of the negative one (2 x the level if symmetric).
    const float rise = out.left[1202] - out.left[1198];
    EXPECT_NEAR (rise, std::tanh (1.5 * 0.05) * (1.0 + 0.55), 0.004);
}

TEST (Saturator, autoGainHoldsThePeakOfAPoint3SineAcrossTheDriveRange)
{
    HighQuality flag (true);
    const auto in = tone (500.0, 0.3f);
    for (int mode = 0; mode < 2; ++mode)
        for (float drive : { 0.0f, 8.0f, 16.0f, 24.0f })
        {
            auto fx = make (createSaturator);
            set (*fx, "Mode", (float) mode);
            set (*fx, "Drive", drive);
            set (*fx, "Soften", 0.0f);
            // The compensation is for the peak: a squashed wave's peak stays near
            // 0.3 (within 1.5 dB: the DC blocker tilts the squarer waves of high drive).
            EXPECT_NEAR (testkit::peakDb (tail (render (*fx, in).left, 24000)), testkit::gainToDb (0.3), 1.5) << "mode " << mode << " drive " << drive;

            auto uncompensated = make (createSaturator);
            set (*uncompensated, "Mode", (float) mode);
            set (*uncompensated, "Drive", drive);
            set (*uncompensated, "Soften", 0.0f);
            set (*uncompensated, "Auto Gain", 0.0f);
            if (drive >= 16.0f)
            {
                EXPECT_GT (testkit::peakDb (tail (render (*uncompensated, in).left, 24000)), testkit::gainToDb (0.3) + 8.0);
            }
        }
}

TEST (Saturator, afterTheWarmUpSilenceGivesSilenceInEveryMode)
{
    // "Tape" leaves the tanh's bias offset to the DC blocker, "Tube" removes it
    // before; either way the warm-up settles it before the first block.
    for (bool on : { false, true })
        for (int mode = 0; mode < 3; ++mode)
        {
            HighQuality flag (on);
            auto fx = make (createSaturator);
            set (*fx, "Mode", (float) mode);
            fx->prepare (48000.0, 512);
            EXPECT_LT (testkit::peakDb (render (*fx, Stereo::silence (9600), 64).left), -120.0) << "mode " << mode;
        }
}

TEST (Saturator, storedModeValuesAreRounded)
{
    HighQuality flag (false);
    const auto in = tone (300.0, 0.5f, 8192);
    const std::pair<float, float> cases[] = { { 1.4f, 1.0f }, { 1.6f, 2.0f }, { 0.4f, 0.0f } };
    for (auto [stored, selected] : cases)
    {
        auto a = make (createSaturator), b = make (createSaturator);
        a->params[0].store (stored);
        set (*b, "Mode", selected);
        EXPECT_EQ (render (*a, in).left, render (*b, in).left) << stored;
    }
}

TEST (AnalogWarmer, neutralSettingsPassTheSignalThroughOnlyTheDcBlockerAndLowPass)
{
    HighQuality flag (false);
    auto fx = make (createAnalogWarmer);
    for (const char* p : { "Warmth", "Saturation", "Tone", "Soften", "Drift", "Output" })
        set (*fx, p, 0.0f);
    EXPECT_NEAR (levelDb (render (*fx, tone (1000.0, 0.5f)).left), levelDb (tone (1000.0, 0.5f).left), 0.05);
}

TEST (AnalogWarmer, saturationStageLiftsASmallSignalByKTimesQ)
{
    HighQuality flag (false);
    auto fx = make (createAnalogWarmer);
    for (const char* p : { "Warmth", "Tone", "Soften", "Drift", "Output" })
        set (*fx, p, 0.0f);
    set (*fx, "Saturation", 30.0f);
    const double k = 1.0 + 3.0 * 0.3, q = 0.3 / std::tanh (0.3 * k);
    EXPECT_NEAR (levelDb (render (*fx, tone (1000.0, 0.001f)).left) - levelDb (tone (1000.0, 0.001f).left), 20.0 * std::log10 (k * q), 0.05);
}

TEST (AnalogWarmer, driftWandersByAtMostAboutPoint15DbAndDiffersBetweenChannels)
{
    HighQuality flag (false);
    auto fx = make (createAnalogWarmer);
    for (const char* p : { "Warmth", "Saturation", "Tone", "Soften", "Output" })
        set (*fx, p, 0.0f);
    set (*fx, "Drift", 100.0f);
    const int n = 48000 * 4;
    const auto in = tone (1000.0, 0.5f, n);
    const auto s = render (*fx, in, 512);
    double lowest = 100.0, highest = -100.0, channelDifference = 0.0;
    for (int block = 4; block < n / 4800; ++block)
    {
        const std::span<const float> l (s.left.data() + block * 4800, 4800);
        const double db = testkit::rmsDb (l) - testkit::rmsDb (std::span<const float> (in.left.data() + block * 4800, 4800));
        lowest = std::min (lowest, db);
        highest = std::max (highest, db);
    }
    for (int i = 0; i < n; ++i)
        channelDifference = std::max (channelDifference, (double) std::abs (s.left[(size_t) i] - s.right[(size_t) i]));
    EXPECT_GT (lowest, -0.2);
    EXPECT_LT (highest, 0.2);
    EXPECT_GT (highest - lowest, 0.01);
    EXPECT_GT (channelDifference, 1.0e-5);
}

TEST (Megaphone, hissSequenceIsTheSameAfterEveryReset)
{
    for (bool on : { false, true })
    {
        HighQuality flag (on);
        auto fx = make (createMegaphone);
        set (*fx, "Hiss", 100.0f);
        render (*fx, tone (700.0, 0.3f, 9000));
        fx->reset();
        const auto first = render (*fx, Stereo::silence (24000), 128);
        render (*fx, tone (900.0, 0.3f, 5000));
        fx->reset();
        const auto second = render (*fx, Stereo::silence (24000), 128);
        EXPECT_EQ (first.left, second.left) << on;
        EXPECT_GT (testkit::rmsDb (tail (first.left, 4800)), -60.0);
    }
}

TEST (Megaphone, monoRunsOneChainForBothChannelsAndLeavesItWhenSwitchedOff)
{
    // Mono runs one chain and copies its state to the other: on a signal that is the
    // same on both sides it must render what the two chains give in stereo, also
    // after mono goes off and on again (the chains then run separately).
    HighQuality flag (false);
    const auto in = Stereo::mono (testkit::whiteNoise (12000, 8, 0.4f));
    auto monoFx = make (createMegaphone), stereoFx = make (createMegaphone);
    set (*stereoFx, "Mono", 0.0f);
    const auto expected = render (*stereoFx, in, 100);
    Stereo got = in;
    set (*monoFx, "Mono", 1.0f);
    for (int start = 0, part = 0; start < 12000; start += 4000, ++part)
    {
        set (*monoFx, "Mono", part == 1 ? 0.0f : 1.0f);
        for (int i = start; i < start + 4000; i += 100)
            monoFx->process (got.left.data() + i, got.right.data() + i, 100);
    }
    EXPECT_EQ (got.left, expected.left);
    EXPECT_EQ (got.right, expected.right);
}

TEST (Megaphone, mixZeroGivesTheInputTimesTheOutputGainAndNoHiss)
{
    HighQuality flag (false);
    auto fx = make (createMegaphone);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Hiss", 100.0f);
    set (*fx, "Output", -6.0f);
    const auto in = Stereo { testkit::whiteNoise (4096, 4, 0.5f), testkit::whiteNoise (4096, 5, 0.5f) };
    const auto out = render (*fx, in);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], in.left[i] * g) << i;
}

TEST (Megaphone, theBandLimitRemovesLowsAndHighs)
{
    HighQuality flag (true);
    auto measure = [] (double hz)
    {
        auto fx = make (createMegaphone);
        set (*fx, "Drive", 0.0f);
        set (*fx, "Mono", 0.0f);
        return levelDb (render (*fx, tone (hz, 0.01f)).left) - levelDb (tone (hz, 0.01f).left);
    };
    const double centre = measure (1400.0);
    EXPECT_GT (centre, 0.0); // the horn peak
    EXPECT_LT (measure (100.0), centre - 30.0);
    EXPECT_LT (measure (12000.0), centre - 30.0);
}
