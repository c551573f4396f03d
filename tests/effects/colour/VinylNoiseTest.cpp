/*
 * Renders the vinyl effect over silence, noise or a sine and judges the finished buffers, mostly
 * by exact comparison. Where one source or the plain signal path is under test, allSourcesOff
 * mutes everything first and the test turns back on only what it measures. The tests on instances
 * and on reset leave the sources at their defaults and need only two renders that differ.
 */
#include "ColourTestSupport.h"

#include <cmath>
#include <string>

using namespace colourtest;

namespace
{
/** Every synthesised source off and no warp: the effect only passes its input. */
void allSourcesOff (InsertEffect& fx)
{
    // Crackle goes off at 0, the four sources below at -80.
    set (fx, "Crackle", 0.0f);
    for (const char* p : { "Tick", "Hiss", "Rumble", "Hum" })
        set (fx, p, -80.0f);
    // The undelayed-programme test compares output and input sample for sample, so the warp has to
    // be out of the path too.
    set (fx, "Warp", 0.0f);
}
} // namespace

TEST (VinylNoise, everySourceAtItsFloorIsExactSilence)
{
    auto fx = make (createVinylNoise);
    allSourcesOff (*fx);
    const auto out = render (*fx, Stereo::silence (48000));
    EXPECT_EQ (testkit::peak (out.left), 0.0);
    // Exact zero is demanded, not a low level: a source merely turned down to -80 dB would fail
    // here.
    EXPECT_EQ (testkit::peak (out.right), 0.0);

    // Each source on its own is audible, so the silence above is each one's floor.
    const std::pair<const char*, float> sources[] = { { "Crackle", 100.0f }, { "Tick", 0.0f }, { "Hiss", -20.0f }, { "Rumble", -20.0f }, { "Hum", -20.0f } };
    for (auto [name, value] : sources)
    {
        // A fresh effect for each source, so a failure names that source and nothing switched on
        // earlier adds to the level.
        auto one = make (createVinylNoise);
        allSourcesOff (*one);
        set (*one, name, value);
        set (*one, "Speed", 2.0f); // a tick within the second
        EXPECT_GT (testkit::peakDb (render (*one, Stereo::silence (48000)).left), -80.0) << name;
    }
}

TEST (VinylNoise, noiseLevelAtItsFloorSilencesEverySource)
{
    // The sources keep their default settings here, so the silence has to come from Noise alone.
    auto fx = make (createVinylNoise);
    set (*fx, "Noise", -80.0f);
    set (*fx, "Warp", 0.0f);
    const auto out = render (*fx, Stereo::silence (48000));
    EXPECT_EQ (testkit::peak (out.left), 0.0);
}

TEST (VinylNoise, twoInstancesPlayDifferentNoise)
{
    auto a = make (createVinylNoise), b = make (createVinylNoise);
    const auto outA = render (*a, Stereo::silence (24000)), outB = render (*b, Stereo::silence (24000));
    EXPECT_GT (testkit::differenceDb (outA.left, outB.left), -80.0);
    // The two channels of one instance must differ as well, so the noise is not a mono signal
    // copied to both sides.
    EXPECT_GT (testkit::differenceDb (outA.left, outA.right), -80.0);
    EXPECT_TRUE (a->isGenerator());
}

TEST (VinylNoise, resetDoesNotRestartTheRandomSequences)
{
    auto fx = make (createVinylNoise);
    const auto first = render (*fx, Stereo::silence (4800));
    fx->reset();
    // Had reset reseeded the generators, this render would repeat the first one.
    const auto second = render (*fx, Stereo::silence (4800));
    EXPECT_GT (testkit::differenceDb (first.left, second.left), -80.0);
}

TEST (VinylNoise, noiseOnlyCarriesNoInputSignal)
{
    auto fx = make (createVinylNoise);
    allSourcesOff (*fx);
    set (*fx, "Noise only", 1.0f);
    // Mix 0 alone hands the input through, as the next test shows, so a zero output means that
    // Noise only also removes the dry signal.
    set (*fx, "Mix", 0.0f);
    const auto out = render (*fx, Stereo::mono (testkit::sine (440.0, 48000.0, 4800, 0.9f)));
    EXPECT_EQ (testkit::peak (out.left), 0.0);
}

TEST (VinylNoise, mixZeroGivesTheInputTimesTheOutputGain)
{
    auto fx = make (createVinylNoise);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Out", -6.0f);
    const auto in = testkit::whiteNoise (4800, 21, 0.5f);
    const auto out = render (*fx, Stereo::mono (in));
    // -6 dB is a factor of about 0.501, so an input sample of 0.4 must come out near 0.2.
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], in[i] * g) << i;
}

TEST (VinylNoise, withoutWarpOrBandLimitTheProgrammeIsUndelayed)
{
    auto fx = make (createVinylNoise);
    allSourcesOff (*fx);
    // With the band limit at these two ends no filter may touch the signal, because the vectors
    // are compared for equality.
    set (*fx, "Age LP", 20000.0f);
    set (*fx, "Age HP", 20.0f);
    const auto in = testkit::whiteNoise (4800, 22, 0.5f);
    EXPECT_EQ (render (*fx, Stereo::mono (in)).left, in);
}

TEST (VinylNoise, tickRepeatsOncePerRevolution)
{
    auto fx = make (createVinylNoise);
    allSourcesOff (*fx);
    set (*fx, "Tick", 0.0f);
    set (*fx, "Speed", 1.0f); // 45 rpm
    const auto out = render (*fx, Stereo::silence (48000 * 5), 512);
    std::vector<int> onsets;
    // An onset is a step from exact zero to a non-zero sample. This works only while the other
    // sources give true zeros between the ticks.
    for (size_t i = 1; i < out.left.size(); ++i)
        if (out.left[i - 1] == 0.0f && out.left[i] != 0.0f)
            onsets.push_back ((int) i);
    // One turn at 45 rpm takes 60 / 45 = 1.333 s, or 64000 samples, so the five seconds hold 3.75
    // turns and at least three onsets.
    ASSERT_GE (onsets.size(), 3u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR ((onsets[i] - onsets[i - 1]) / 48000.0, 60.0 / 45.0, 0.001);
}

TEST (VinylNoise, ageLowPassIsKeptBelowNyquistAtLowRates)
{
    auto fx = make (createVinylNoise, 32000.0);
    allSourcesOff (*fx);
    // Nyquist is 16 kHz at this rate, so the requested 19 kHz lies above it and cannot be used as
    // it stands.
    set (*fx, "Age LP", 19000.0f);
    const auto out = render (*fx, Stereo { testkit::whiteNoise (32000, 23, 0.5f), testkit::whiteNoise (32000, 24, 0.5f) });
    EXPECT_TRUE (testkit::allFinite (out.left));
    // The input stays within about 0.5, so a peak of 2 or more would point to a filter that is
    // running away.
    EXPECT_LT (testkit::peak (out.left), 2.0);
}
