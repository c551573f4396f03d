/*
 * Drives the feedback killer with generated tones and noise at 48 kHz and checks when it places
 * notches, how deep they cut and how they go away. Parameters are set by index before audio is
 * processed, and results are read afterwards from the readouts: slot 0 holds the notch count, the
 * slots after it the notch frequencies, newest first. Detection advances in frames of 1024
 * samples, so the signal lengths decide how many frames the detector has seen.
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

constexpr double rate = 48000.0;
constexpr double binWidth = rate / 2048.0; // 23.4375 Hz

// The position of a name is the parameter index given to setParamClamped and getParam, so the
// order must match the effect's.
enum
{
    pSensitivity,
    pMaxNotches,
    pDepth,
    pRelease,
    pWidth,
    pLearn,
    pHold,
    pClearAll
};

/** A bin-centred sine at -10 dB over white noise at -40 dB RMS (about 55 dB of prominence). */
std::vector<float> feedbackTone (int bin, int numSamples, uint32_t seed = 11u)
{
    // Uniform noise has an RMS of its peak over the square root of 3: a peak of 0.01732 gives
    // 0.01, or -40 dB.
    auto signal = testkit::whiteNoise (numSamples, seed, 0.01f * std::sqrt (3.0f));
    const auto tone = testkit::sine (bin * binWidth, rate, numSamples, (float) testkit::dbToGain (-10.0));
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += tone[i];
    return signal;
}

int activeNotches (const InsertEffect& fx)
{
    return (int) fx.readouts[0].load();
}

TEST (FeedbackKiller, SteadyProminentToneIsNotchedInFrameEightAtHighOnly)
{
    const auto tone = feedbackTone (64, 20 * 1024);
    for (int sensitivity : { 2, 1, 0 })
    {
        auto fx = make (createFeedbackKiller, rate);
        fx->setParamClamped (pSensitivity, (float) sensitivity);
        auto l = tone, r = tone;
        // 7168 samples end seven frames. The next 1024 complete the eighth, so the count must
        // change exactly between the two calls.
        const int upToFrame7 = 7 * 1024;
        fx->process (l.data(), r.data(), upToFrame7);
        EXPECT_EQ (activeNotches (*fx), 0) << "sensitivity " << sensitivity;
        fx->process (l.data() + upToFrame7, r.data() + upToFrame7, 1024);
        EXPECT_EQ (activeNotches (*fx), sensitivity == 2 ? 1 : 0) << "sensitivity " << sensitivity;
        fx->process (l.data() + 8 * 1024, r.data() + 8 * 1024, 12 * 1024);
        // Twelve more frames of the same tone must neither add a second notch for it nor trigger
        // the lower settings.
        EXPECT_EQ (activeNotches (*fx), sensitivity == 2 ? 1 : 0) << "sensitivity " << sensitivity;
        if (sensitivity == 2)
        {
            EXPECT_NEAR (fx->readouts[1].load(), 64 * binWidth, binWidth * 0.1);
            // The notch cuts the tone by about "Depth" (12 dB).
            const std::span<const float> in (tone), out (l);
            // The window starts eight frames after the notch appeared, so its onset is left out.
            // At 1500 Hz a cycle is 32 samples, and 4096 samples hold 128 whole cycles.
            const double cut = testkit::goertzelDb (out.subspan (16 * 1024, 4096), 64 * binWidth, rate)
                               - testkit::goertzelDb (in.subspan (16 * 1024, 4096), 64 * binWidth, rate);
            EXPECT_NEAR (cut, -12.0, 1.0);
        }
    }
}

TEST (FeedbackKiller, OldestNotchIsReplacedWhenTheLimitIsReached)
{
    auto fx = make (createFeedbackKiller, rate);
    fx->setParamClamped (pSensitivity, 2.0f);
    fx->setParamClamped (pMaxNotches, 2.0f);
    // Sixteen frames per tone are twice what detection needs at this sensitivity.
    const int part = 16 * 1024;
    std::vector<float> signal;
    for (int bin : { 64, 128, 192 })
    {
        const auto tone = feedbackTone (bin, part, (uint32_t) bin);
        signal.insert (signal.end(), tone.begin(), tone.end());
    }
    auto l = signal, r = signal;
    run (*fx, l, r);
    EXPECT_EQ (activeNotches (*fx), 2);
    EXPECT_NEAR (fx->readouts[1].load(), 192 * binWidth, binWidth * 0.1) << "newest first";
    EXPECT_NEAR (fx->readouts[2].load(), 128 * binWidth, binWidth * 0.1);
    // With 1500 Hz replaced, 4500 and 3000 Hz fill two slots and the unused third one reads zero.
    EXPECT_EQ (fx->readouts[3].load(), 0.0f);
}

TEST (FeedbackKiller, WithoutNotchesTheAudioPassesBitExact)
{
    auto fx = make (createFeedbackKiller, rate);
    auto noise = testkit::whiteNoise (30000, 3u, 0.3f);
    auto l = noise, r = noise;
    // Blocks of 300 do not divide 1024, so frames end in the middle of a block.
    run (*fx, l, r, 300);
    EXPECT_EQ (activeNotches (*fx), 0);
    EXPECT_EQ (l, noise);
    EXPECT_EQ (r, noise);
}

TEST (FeedbackKiller, ClearAllEmptiesTheNotchesAndResetsItself)
{
    auto fx = make (createFeedbackKiller, rate);
    fx->setParamClamped (pSensitivity, 2.0f);
    runMono (*fx, feedbackTone (100, 12 * 1024));
    ASSERT_EQ (activeNotches (*fx), 1);
    fx->setParamClamped (pClearAll, 1.0f);
    // 64 samples are far less than a frame, so no new notch can form before the count is read.
    runMono (*fx, std::vector<float> (64, 0.0f), 64);
    EXPECT_EQ (activeNotches (*fx), 0);
    EXPECT_EQ (fx->getParam (pClearAll), 0.0f);
}

TEST (FeedbackKiller, PlacingNotchesAllocatesNothing)
{
    // Regression: publishing the notch list used to build a small list on the audio thread.
    auto fx = make (createFeedbackKiller, rate);
    fx->setParamClamped (pSensitivity, 2.0f);
    // Built outside the counted lambda, so the vectors' own allocations are not counted.
    auto l = feedbackTone (64, 16 * 1024), r = l;
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { run (*fx, l, r); });
    EXPECT_EQ (allocations, 0);
    // Shows that a notch was placed during the counted run. Without one, zero allocations would
    // prove nothing.
    EXPECT_EQ (activeNotches (*fx), 1);
}
} // namespace
