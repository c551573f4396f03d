/*
 * Checks the sub booster by measuring single frequencies, peaks and individual samples of rendered
 * tones and noise. The cases cover the generated octave, its silence on tiny input, the output
 * ceiling, the mono fold of lows and the plain gain path. The HighQuality flag selects
 * oversampling here, so cases that set it do so before building the effect.
 */
#include "ColourTestSupport.h"

#include <cmath>

using namespace colourtest;

TEST (SubBooster, octaveModeAddsAComponentOneOctaveBelowA100HzSine)
{
    for (bool on : { false, true })
    {
        HighQuality flag (on);
        auto fx = make (createSubBooster);
        const auto in = Stereo::mono (testkit::sine (100.0, 48000.0, 96000, 0.5f));
        const auto out = render (*fx, in);
        const auto settled = tail (out.left, 48000);
        const double inputDb = testkit::goertzelDb (tail (in.left, 48000), 100.0, 48000.0);
        // The input has no 50 Hz content, and one second holds whole cycles of both 50 and 100 Hz,
        // so the input tone does not leak into this reading.
        EXPECT_GT (testkit::goertzelDb (settled, 50.0, 48000.0) - inputDb, -20.0) << on;
        EXPECT_TRUE (testkit::allFinite (out.left));
    }
}

TEST (SubBooster, nearSilenceNeverTogglesTheDivider)
{
    auto fx = make (createSubBooster);
    set (*fx, "Amount", 100.0f);
    const auto in = Stereo::mono (testkit::sine (100.0, 48000.0, 48000, 0.000005f));
    const auto out = render (*fx, in);
    // The input peaks near -106 dBFS. The whole render is measured, without skipping the start, so
    // a divider toggling in the first samples would count too.
    EXPECT_LT (testkit::goertzelDb (out.left, 50.0, 48000.0), -140.0);
}

// Regression: in float the soft clip reached 1.0 for loud input; it is now
// limited to 0.999, also after the down-sampling filter.
TEST (SubBooster, safeKeepsEveryOutputSampleBelowFullScaleInBothModes)
{
    for (bool on : { false, true })
        for (float mode : { 0.0f, 1.0f })
        {
            HighQuality flag (on);
            auto fx = make (createSubBooster);
            set (*fx, "Mode", mode);
            set (*fx, "Amount", 100.0f);
            set (*fx, "Output", 6.0f);
            // The sine alone peaks about 29.5 dB over full scale, before the noise and the 6 dB of
            // output gain are added.
            auto loud = testkit::sine (60.0, 48000.0, 48000, 30.0f);
            const auto noise = testkit::whiteNoise (48000, 12, 20.0f);
            for (size_t i = 0; i < loud.size(); ++i)
                loud[i] += noise[i];
            const auto out = render (*fx, Stereo::mono (loud));
            // The bound is the float 0.999 widened to double. The double literal 0.999 is a
            // slightly different number, and a sample exactly at the ceiling could fail against
            // it.
            EXPECT_LE (testkit::peak (out.left), (double) 0.999f) << "oversampling " << on << " mode " << mode;
            EXPECT_LE (testkit::peak (out.right), (double) 0.999f);
            EXPECT_GT (testkit::peak (out.left), 0.99); // the clip is reached
        }
}

TEST (SubBooster, monoBelowFoldsLowsOfOneChannelIntoBoth)
{
    HighQuality flag (false);
    auto fx = make (createSubBooster);
    set (*fx, "Amount", 0.0f);
    set (*fx, "Mono Below", 1.0f);
    const auto low = testkit::sine (40.0, 48000.0, 48000, 0.5f);
    auto out = render (*fx, Stereo { low, std::vector<float> (low.size(), 0.0f) });
    const double inDb = testkit::goertzelDb (tail (low, 24000), 40.0, 48000.0);
    // Folding averages the channels: (0.5 + 0) / 2 = 0.25, half the input amplitude, hence -6 dB
    // on both sides.
    EXPECT_NEAR (testkit::goertzelDb (tail (out.left, 24000), 40.0, 48000.0) - inDb, -6.0, 0.3);
    EXPECT_NEAR (testkit::goertzelDb (tail (out.right, 24000), 40.0, 48000.0) - inDb, -6.0, 0.3);
}

TEST (SubBooster, amountZeroInBoostModeLeavesOnlyTheOutputGain)
{
    // Without oversampling there is no resampling filter or delay to disturb the sample-by-sample
    // comparison at the end.
    HighQuality flag (false);
    auto fx = make (createSubBooster);
    set (*fx, "Mode", 1.0f);
    set (*fx, "Amount", 0.0f);
    // The soft clip would bend the waveform, so it is off and a pure gain of about 0.501 remains.
    set (*fx, "Safe", 0.0f);
    set (*fx, "Output", -6.0f);
    const auto in = testkit::whiteNoise (8192, 13, 0.5f);
    const auto out = render (*fx, Stereo::mono (in));
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], in[i] * g, 1.0e-6f) << i;
}
