/*
 * Checks the Voice Changer on noise, voice-like tones and silence: latency per range, pitch
 * accuracy, the input-peak readout, and finite output at extreme settings. Every effect comes
 * prepared from makeVoiceChanger, and runBlocks then replaces the input in place, so anything
 * needed from the input must be taken before that call. Pitch is measured on the second half of a
 * two-second render, once the effect has settled.
 */
#include "effects/pitch/PitchEffects.h"
#include "tests/effects/pitch/PitchTestHelpers.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace pitchtest;

namespace
{
std::unique_ptr<InsertEffect> makeVoiceChanger()
{
    std::unique_ptr<InsertEffect> fx;
    EXPECT_EQ (createVoiceChanger (fx), 9);
    fx->prepare (48000.0, 512);
    return fx;
}
} // namespace

TEST (VoiceChanger, LatencyFollowsRangeAndMixZeroIsTheExactlyDelayedDry)
{
    // Indexed by the Range value. The 8000 samples rendered are well above the longest latency, so
    // each range leaves thousands to compare.
    const int expected[] { 2102, 1528, 993 };
    for (int range = 0; range < 3; ++range)
    {
        auto fx = makeVoiceChanger();
        EXPECT_EQ (fx->typeCode(), 55);
        EXPECT_EQ (fx->name(), "Voice Changer");
        setParam (*fx, "Range", (float) range);
        setParam (*fx, "Mix", 0);
        EXPECT_EQ (fx->latencySamples(), expected[range]);
        auto left = testkit::whiteNoise (8000, 7, 0.5f);
        auto right = testkit::whiteNoise (8000, 8, 0.5f);
        const auto inL = left, inR = right;
        runBlocks (*fx, left, right, 500);
        for (size_t i = (size_t) expected[range]; i < left.size(); ++i)
        {
            // Exact float equality: the dry path may only be delayed, not scaled or interpolated.
            // ASSERT stops at the first mismatch instead of reporting thousands.
            ASSERT_EQ (left[i], inL[i - (size_t) expected[range]]) << "range " << range << " sample " << i;
            ASSERT_EQ (right[i], inR[i - (size_t) expected[range]]) << "range " << range << " sample " << i;
        }
    }
}

TEST (VoiceChanger, PitchUpAnOctaveTurns220HzInto440Hz)
{
    auto fx = makeVoiceChanger();
    setParam (*fx, "Pitch", 12);
    auto left = harmonicTone (220.0, 48000.0, 2 * 48000);
    auto right = left;
    // The readout is the input peak of the last block (256 samples here): not the
    // output's, nor the whole run's, nor an average.
    const size_t lastBlock = left.size() - left.size() % 512;
    // Has to be computed before runBlocks, which overwrites left with the output.
    float lastInputPeak = 0.0f;
    for (size_t i = lastBlock; i < left.size(); ++i)
        lastInputPeak = std::max (lastInputPeak, std::abs (left[i]));
    runBlocks (*fx, left, right, 512);
    EXPECT_NEAR (measuredHz (left, 48000.0, 24000), 440.0, 2.0);
    EXPECT_NEAR (fx->readouts[0].load(), lastInputPeak, 1.0e-6f);
}

TEST (VoiceChanger, RobotCharacterHoldsAGlissandoOnOneNote)
{
    auto fx = makeVoiceChanger();
    setParam (*fx, "Character", 3);
    const int n = 2 * 48000;
    std::vector<float> left ((size_t) n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Glides from 180 to 240 Hz, about five semitones, so an output that still followed the
        // input could not stay within the tolerance below.
        const double hz = 180.0 + 60.0 * i / n;
        double v = 0.0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin (k * phase) / k;
        left[(size_t) i] = (float) (0.3 * v);
        // The phase is accumulated because the frequency changes: computing it as hz times elapsed
        // time would make the glide run too far.
        phase += 2.0 * std::numbers::pi * hz / 48000.0;
    }
    auto right = left;
    runBlocks (*fx, left, right, 512);
    // Note 48 is about 130.8 Hz, well below the whole glide, so the held note cannot be mistaken
    // for the input's own pitch.
    EXPECT_NEAR (centsBetween (measuredHz (left, 48000.0, 24000), midiToHz (48.0)), 0.0, 20.0);
}

TEST (VoiceChanger, WhisperOnSilenceIsSilentAndExtremesStayFinite)
{
    auto fx = makeVoiceChanger();
    setParam (*fx, "Character", 5);
    std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
    runBlocks (*fx, left, right, 512);
    // Exactly zero, so even a faint noise floor added by the effect fails.
    EXPECT_EQ (testkit::peak (left), 0.0);

    for (float character : { 4.0f, 6.0f, 7.0f })
    {
        auto other = makeVoiceChanger();
        setParam (*other, "Character", character);
        setParam (*other, "Formant", 12);
        setParam (*other, "Pitch", -12);
        setParam (*other, "Whisper", 100);
        auto l = harmonicTone (150.0, 48000.0, 24000, 0.9f);
        auto r = l;
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             { runBlocks (*other, l, r, 512); });
        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (testkit::allFinite (l));
        EXPECT_LT (testkit::peak (l), 4.0);
    }
}
