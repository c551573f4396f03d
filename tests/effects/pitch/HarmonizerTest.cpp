/*
 * Runs the harmoniser over whole buffers of synthetic audio and checks both the sound it writes
 * back and the state it reports. makeHarmonizer supplies a fresh, prepared effect, parameters are
 * set by name, and runBlocks then overwrites left and right in place. The voices are told apart
 * from the dry signal by turning Dry down to -60, or by muting them when the dry path itself is
 * under test. Pitch and level are measured well into the output, once the detector has locked and
 * the latency has passed.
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
std::unique_ptr<InsertEffect> makeHarmonizer (double rate = 48000.0)
{
    std::unique_ptr<InsertEffect> fx;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, so it compiles only in
    // a function returning void.
    EXPECT_EQ (createHarmonizer (fx), 36);
    fx->prepare (rate, 512);
    return fx;
}

// Returns a snapshot by value, to be taken after processing. The cast is to a reference, so an
// effect of another type throws std::bad_cast instead of yielding a null pointer.
HarmonizerEffect::State stateOf (InsertEffect& fx) { return dynamic_cast<HarmonizerEffect&> (fx).getState(); }
} // namespace

TEST (Harmonizer, DescribesItself)
{
    auto fx = makeHarmonizer();
    EXPECT_EQ (fx->typeCode(), 17);
    EXPECT_EQ (fx->name(), "Harmonizer");
    EXPECT_EQ (fx->keyParamIndex(), 27);
    EXPECT_FALSE (fx->hasVisual());
    EXPECT_STREQ (fx->paramInfo (27)->choices, "@key");
    EXPECT_STREQ (fx->paramInfo (35)->name, "V4 Solo");
    EXPECT_FLOAT_EQ (fx->paramInfo (6)->def, 250.0f);
}

TEST (Harmonizer, TargetNotesFollowScaleChordAndFixedModes)
{
    struct Case
    {
        const char* what;
        float mode; // 0 scale, 1 chord, 2 fixed
        double sungNote;
        float interval1, interval2;
        int target1, target2;
        bool chordOnKey;
    };
    // Worked from the sung note: E4 (64) up two scale steps is G = 67, up four is B = 71. F#4
    // counts from F (65), which gives A = 69 and C = 72. Fixed mode adds semitones: 64 - 12 = 52
    // and 64 + 7 = 71. Around D (62) the nearest tones of the C triad are E = 64 above and C = 60
    // below.
    const Case cases[] {
        { "E4 in C major, +2 and +4 scale steps", 0, 64, 2, 4, 67, 71, false },
        { "F#4 snaps to F first, then steps", 0, 66, 2, 4, 69, 72, false },
        { "fixed octave below and a fifth above", 2, 64, -12, 7, 52, 71, false },
        { "chord tones around D over a C triad", 1, 62, 1, -1, 64, 60, true },
    };
    for (const auto& c : cases)
    {
        auto fx = makeHarmonizer();
        // No key is chosen here, so the scale targets rest on the default key being C major.
        setParam (*fx, "Key Mode", 0);
        setParam (*fx, "Mode", c.mode);
        setParam (*fx, "V1 Interval", c.interval1);
        setParam (*fx, "V2 Interval", c.interval2);
        setParam (*fx, "Pitch Lock", 100);
        const int n = 48000;
        auto left = harmonicTone (midiToHz (c.sungNote), 48000.0, n);
        auto right = left;
        std::vector<float> keyL (n, 0.0f);
        if (c.chordOnKey)
            for (double note : { 60.0, 64.0, 67.0 })
            {
                const auto tone = harmonicTone (midiToHz (note), 48000.0, n, 0.1f);
                for (int i = 0; i < n; ++i)
                    keyL[(size_t) i] += tone[(size_t) i];
            }
        runBlocks (*fx, left, right, 480, c.chordOnKey ? &keyL : nullptr, c.chordOnKey ? &keyL : nullptr);
        const auto s = stateOf (*fx);
        EXPECT_TRUE (s.voiced) << c.what;
        // The held note is the sung one before snapping to the scale: 66 for F#4, although its
        // steps count from 65.
        EXPECT_EQ (s.heldNote, (int) c.sungNote) << c.what;
        EXPECT_EQ (s.targetNotes[0], c.target1) << c.what;
        EXPECT_EQ (s.targetNotes[1], c.target2) << c.what;
        // The voice count stays at its default, which leaves the third voice without a target; -1
        // marks that.
        EXPECT_EQ (s.targetNotes[2], -1) << c.what;
        if (c.chordOnKey)
        {
            // Root 0 is pitch class C and quality 0 is the major triad.
            EXPECT_EQ (s.chordRoot, 0) << c.what;
            EXPECT_EQ (s.chordQuality, 0) << c.what;
        }
    }
}

// With the voice panned hard right, the left channel shows how far the dry signal is down and the
// right one carries the shifted voice. A fifth above 196 Hz is 196 x 2^(7/12) = 293.7 Hz, where 5
// cents is about 0.85 Hz.
TEST (Harmonizer, VoicesComeOutAtTheirTargetPitch)
{
    auto fx = makeHarmonizer();
    setParam (*fx, "Key Mode", 0);
    setParam (*fx, "Mode", 2);
    setParam (*fx, "Voices", 1);
    setParam (*fx, "V1 Interval", 7);
    setParam (*fx, "V1 Pan", 100);
    setParam (*fx, "Pitch Lock", 100);
    setParam (*fx, "Humanize", 0);
    setParam (*fx, "Dry", -60);
    const int n = 2 * 48000;
    auto left = harmonicTone (196.0, 48000.0, n);
    auto right = left;
    runBlocks (*fx, left, right, 512);
    EXPECT_LT (testkit::rmsDb (std::span<const float> (left).subspan (24000)), -60.0);
    EXPECT_NEAR (centsBetween (measuredHz (right, 48000.0, 24000), 196.0 * std::exp2 (7.0 / 12.0)), 0.0, 5.0);
}

TEST (Harmonizer, PanAndLevelMovedBetweenBlocksApplyFromTheNextBlock)
{
    // Pans and levels are converted again only when they move.
    auto fx = makeHarmonizer();
    setParam (*fx, "Key Mode", 0);
    setParam (*fx, "Voices", 1);
    setParam (*fx, "Dry", -60);
    setParam (*fx, "V1 Pan", 100);
    const auto tone = harmonicTone (220.0, 48000.0, 4 * 24000);
    struct Segment
    {
        const char* param;
        float value;
        bool leftSounds, rightSounds;
    };
    // Settings add up from row to row on the same effect. The last row still has the pan at -100,
    // so lowering the level must silence the left side as well.
    const Segment segments[] { { "V1 Pan", 100, false, true }, { "V1 Pan", -100, true, false }, { "V1 Level", -60, false, false } };
    size_t start = 24000; // the first half second lets the detector lock
    auto left = std::vector<float> (tone.begin(), tone.begin() + (long) start), right = left;
    runBlocks (*fx, left, right, 512);
    for (const auto& segment : segments)
    {
        setParam (*fx, segment.param, segment.value);
        // Slices of one long tone follow on without a phase break, so the detector sees a steady
        // voice across each change. 24000 + 3 x 24000 uses up exactly the 96000 samples made
        // above.
        left.assign (tone.begin() + (long) start, tone.begin() + (long) start + 24000);
        right = left;
        runBlocks (*fx, left, right, 512);
        // Skips the first quarter second of the segment, where sound from before the change can
        // still come out because of the latency.
        const double leftDb = testkit::rmsDb (std::span<const float> (left).subspan (12000));
        const double rightDb = testkit::rmsDb (std::span<const float> (right).subspan (12000));
        EXPECT_EQ (leftDb > -40.0, segment.leftSounds) << segment.param << " " << segment.value << ": " << leftDb << " dB";
        EXPECT_EQ (rightDb > -40.0, segment.rightSounds) << segment.param << " " << segment.value << ": " << rightDb << " dB";
        start += 24000;
    }
}

// Muting the two voices leaves the dry path, whose delay must equal the reported latency: at range
// 0 the impulse at 100 has to appear at 100 + 2102 = 2202.
TEST (Harmonizer, LatencyFollowsRangeAndMatchesTheDryDelay)
{
    const int expected[] { 2102, 1528, 993 };
    for (int range = 0; range < 3; ++range)
    {
        auto fx = makeHarmonizer();
        setParam (*fx, "Range", (float) range);
        for (const char* mute : { "V1 Mute", "V2 Mute" })
            setParam (*fx, mute, 1);
        fx->reset();
        EXPECT_EQ (fx->latencySamples(), expected[range]);
        auto left = testkit::impulse (8192, 100);
        auto right = left;
        runBlocks (*fx, left, right, 300);
        EXPECT_EQ (testkit::impulseDelay (left), 100 + expected[range]) << "range " << range;
        EXPECT_EQ (testkit::impulseDelay (right), 100 + expected[range]) << "range " << range;
        EXPECT_EQ (stateOf (*fx).latency, expected[range]);
    }
}

TEST (Harmonizer, SoloOfAVoiceNotInUseDoesNotSilenceVoiceOne)
{
    auto fx = makeHarmonizer();
    setParam (*fx, "Voices", 1);
    setParam (*fx, "V2 Solo", 1);
    setParam (*fx, "Dry", -60);
    setParam (*fx, "Key Mode", 0);
    auto left = harmonicTone (220.0, 48000.0, 48000);
    auto right = left;
    runBlocks (*fx, left, right, 512);
    // Dry is at -60, so a level above -30 dB has to come from voice one. If the solo of the unused
    // voice counted, voice one would be muted and the output would fall far below this.
    EXPECT_GT (testkit::rmsDb (std::span<const float> (left).subspan (24000)), -30.0);
}

TEST (Harmonizer, NonFiniteInputIsCleanedAndProcessingAllocatesNothing)
{
    auto fx = makeHarmonizer();
    setParam (*fx, "Voices", 4);
    auto left = harmonicTone (180.0, 48000.0, 48000);
    auto right = left;
    // The bad samples fall in different blocks of 512: key in block 0, left in block 1, right in
    // block 3. Each input thus meets one in a block where the others are finite.
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[2000] = std::numeric_limits<float>::infinity();
    std::vector<float> keyL (left.size(), 0.1f);
    keyL[500] = std::numeric_limits<float>::quiet_NaN();
    // The buffers are filled before counting starts, so the count covers processing alone.
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { runBlocks (*fx, left, right, 512, &keyL, nullptr); });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (left));
    EXPECT_TRUE (testkit::allFinite (right));
}

TEST (Harmonizer, PitchLockChoosesBetweenTheTargetAndTheSingersDeviation)
{
    // E4 sung 30 cents sharp, a fixed fifth above: lock 100 % tunes the voice
    // to B4 exactly, lock 0 % keeps the 30 cents.
    const std::pair<float, double> cases[] { { 100.0f, 71.0 }, { 0.0f, 71.3 } };
    // The two expected notes lie 30 cents apart, six times the tolerance, so neither lock setting
    // can pass with the other's result.
    for (auto [lock, expectedNote] : cases)
    {
        auto fx = makeHarmonizer();
        setParam (*fx, "Key Mode", 0);
        setParam (*fx, "Mode", 2);
        setParam (*fx, "Voices", 1);
        setParam (*fx, "V1 Interval", 7);
        setParam (*fx, "V1 Pan", 100);
        setParam (*fx, "Humanize", 0);
        setParam (*fx, "Dry", -60);
        setParam (*fx, "Pitch Lock", lock);
        auto left = harmonicTone (midiToHz (64.3), 48000.0, 48000);
        auto right = left;
        runBlocks (*fx, left, right, 512);
        EXPECT_NEAR (centsBetween (measuredHz (right, 48000.0, 24000), midiToHz (expectedNote)), 0.0, 5.0) << "lock " << lock;
    }
}
