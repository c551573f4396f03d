/*
 * Sings synthetic notes into the pitch corrector and checks the corrected sound, the published
 * readouts and the latency. makeCorrector gives each test a prepared effect; sing builds the tone,
 * runs it through and hands back the left channel. The effect keeps its state between calls to
 * sing, so a test can follow one note with another. Readouts are read after processing and reflect
 * the end of the signal.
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
std::unique_ptr<InsertEffect> makeCorrector (double rate = 48000.0)
{
    std::unique_ptr<InsertEffect> fx;
    EXPECT_EQ (createPitchCorrector (fx), 13);
    fx->prepare (rate, 512);
    return fx;
}

/** Processes a sung note and returns the left output. */
std::vector<float> sing (InsertEffect& fx, double note, int n, const std::vector<float>* key = nullptr)
{
    // Both channels carry the same tone, and an optional key signal is fed to both sides. It has
    // to cover the n samples of the note.
    auto left = harmonicTone (midiToHz (note), 48000.0, n);
    auto right = left;
    runBlocks (fx, left, right, 512, key, key);
    return left;
}
} // namespace

TEST (PitchCorrector, DescribesItself)
{
    auto fx = makeCorrector();
    EXPECT_EQ (fx->typeCode(), 56);
    EXPECT_EQ (fx->name(), "Pitch Corrector");
    EXPECT_EQ (fx->keyParamIndex(), 12);
    EXPECT_FALSE (fx->hasVisual());
    EXPECT_STREQ (fx->paramInfo (8)->choices, "Quality|Low|Ultra Low");
    EXPECT_FLOAT_EQ (fx->paramInfo (9)->def, 2.0f);
}

TEST (PitchCorrector, PullsASharpA4To440HzWithinTwoCents)
{
    auto fx = makeCorrector();
    const int n = 48000;
    const auto out = sing (*fx, 69.3, n);
    // Measured from 0.2 s after the voice reaches the output.
    const size_t from = (size_t) fx->latencySamples() + 9600;
    EXPECT_NEAR (centsBetween (measuredHz (out, 48000.0, from), 440.0), 0.0, 2.0);
    // For a note of 69.3 the readouts are the detected note, the target note, the distance in
    // cents and a flag that is 1 while a pitch is found. The distance is positive for a sharp
    // note: 69.3 - 69 = 30 cents.
    EXPECT_NEAR (fx->readouts[0].load(), 69.3f, 0.05f);
    EXPECT_FLOAT_EQ (fx->readouts[1].load(), 69.0f);
    EXPECT_NEAR (fx->readouts[2].load(), 30.0f, 5.0f);
    EXPECT_FLOAT_EQ (fx->readouts[3].load(), 1.0f);
}

TEST (PitchCorrector, TargetsFollowScaleStyleAndSnapMode)
{
    struct Case
    {
        const char* what;
        float scale, style, key, snap;
        double sung;
        float target;
        bool cMajorOnKey;
    };
    // 63.6 is nearest to 64 when all semitones are allowed. In C major 66.2 is 0.8 from G (67) but
    // 1.2 from F (65), so G wins. With the C triad on the key input, G is also the nearest chord
    // tone, as E (64) is 2.2 away. Key 2 is D, which the robot style turns into the constant note
    // 50, seven semitones below the sung 57.
    const Case cases[] {
        { "chromatic lifts a note 40 cents flat", 2, 0, 0, 0, 63.6, 64.0f, false },
        { "hard tune in C major snaps F# +20 to the nearer G", 0, 1, 0, 0, 66.2, 67.0f, false },
        { "Both prefers the chord tone G", 0, 0, 0, 2, 66.2, 67.0f, true },
        { "robot holds D3 whatever is sung", 0, 2, 2, 0, 57.0, 50.0f, false },
    };
    for (const auto& c : cases)
    {
        auto fx = makeCorrector();
        setParam (*fx, "Scale", c.scale);
        setParam (*fx, "Style", c.style);
        setParam (*fx, "Key", c.key);
        setParam (*fx, "Snap to", c.snap);
        std::vector<float> key (48000, 0.0f);
        if (c.cMajorOnKey)
            for (double note : { 48.0, 52.0, 55.0 })
            {
                const auto tone = harmonicTone (midiToHz (note), 48000.0, 48000, 0.1f);
                for (size_t i = 0; i < key.size(); ++i)
                    key[i] += tone[i];
            }
        const auto out = sing (*fx, c.sung, 48000, c.cMajorOnKey ? &key : nullptr);
        EXPECT_FLOAT_EQ (fx->readouts[1].load(), c.target) << c.what;
        // Checks the sound as well as the readout, since a right target says nothing about the
        // shift actually applied. The first half second is left out while the correction settles.
        EXPECT_NEAR (centsBetween (measuredHz (out, 48000.0, 24000), midiToHz (c.target)), 0.0, 5.0) << c.what;
        const auto state = dynamic_cast<PitchCorrectorEffect&> (*fx).getState();
        // Runs without a key signal must report false, so both outcomes are covered.
        EXPECT_EQ (state.keyInput, c.cMajorOnKey) << c.what;
        if (c.cMajorOnKey)
        {
            EXPECT_EQ (state.chordRoot, 0) << c.what;
        }
    }
}

TEST (PitchCorrector, LatencyMatchesTheDryDelayForEveryRangeAndLatencyChoice)
{
    const int quality[] { 2102, 1528, 993 };
    for (int latencyChoice = 0; latencyChoice < 3; ++latencyChoice)
        for (int range = 0; range < 3; ++range)
        {
            auto fx = makeCorrector();
            setParam (*fx, "Range", (float) range);
            setParam (*fx, "Latency", (float) latencyChoice);
            setParam (*fx, "Mix", 0);
            // Range matters only for latency choice 0. The other two fix the delay at 704 samples
            // (14.7 ms) or 514 (10.7 ms) whatever the range.
            const int expected = latencyChoice == 0 ? quality[range] : (latencyChoice == 1 ? 704 : 514);
            EXPECT_EQ (fx->latencySamples(), expected);
            auto left = testkit::impulse (6000, 50);
            auto right = left;
            runBlocks (*fx, left, right, 256);
            EXPECT_EQ (testkit::impulseDelay (left), 50 + expected) << "range " << range << " latency " << latencyChoice;
            // With Mix at 0 the impulse must return at its full height of 1. That holds only if
            // the dry path delays by whole samples and at unity gain, as interpolation between
            // samples would spread the peak.
            EXPECT_FLOAT_EQ (left[(size_t) (50 + expected)], 1.0f);
        }
}

// Pins the unfiltered main input: a NaN used to reach the shifter's rings.
TEST (PitchCorrector, NonFiniteInputDoesNotReachTheOutput)
{
    auto fx = makeCorrector();
    auto left = harmonicTone (220.0, 48000.0, 24000);
    auto right = left;
    left[3000] = std::numeric_limits<float>::quiet_NaN();
    right[7000] = -std::numeric_limits<float>::infinity();
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { runBlocks (*fx, left, right, 512); });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (left));
    EXPECT_TRUE (testkit::allFinite (right));
    // Silence would also count as finite, so this proves that the voice is still heard after the
    // bad samples.
    EXPECT_GT (testkit::rmsDb (std::span<const float> (left).subspan (12000)), -30.0);
}

TEST (PitchCorrector, UltraLowLatencyDetectsNothingBelow280Hz)
{
    auto fx = makeCorrector();
    setParam (*fx, "Latency", 2);
    // The order matters: the low note must leave the flag at 0 first, so that the 1 after the
    // second note shows detection starting on the same effect.
    sing (*fx, 57.0, 24000); // 220 Hz
    EXPECT_FLOAT_EQ (fx->readouts[3].load(), 0.0f);
    sing (*fx, 64.0, 24000); // 330 Hz
    EXPECT_FLOAT_EQ (fx->readouts[3].load(), 1.0f);
    EXPECT_NEAR (fx->readouts[0].load(), 64.0f, 0.05f);
}
