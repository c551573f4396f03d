/*
 * Checks chord and key detection at two levels. ChromaAnalyser takes single samples and exposes
 * the level and the twelve pitch classes of its latest spectrum. HarmonyTracker takes chunks: push
 * reports when a new analysis frame is ready, and endChunk then updates the chord and key, so
 * response times are counted in frames rather than chunks. Inputs are synthetic tones whose notes
 * fix the expected answer.
 */
#include "effects/pitch/HarmonyAnalysis.h"
#include "tests/effects/pitch/PitchTestHelpers.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
// Sums one harmonic tone per MIDI note, each at 0.1, so that no note of the chord outweighs
// another.
std::vector<float> chordSignal (std::initializer_list<double> notes, double rate, int n)
{
    std::vector<float> x ((size_t) n, 0.0f);
    for (double note : notes)
    {
        const auto tone = pitchtest::harmonicTone (pitchtest::midiToHz (note), rate, n, 0.1f);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += tone[i];
    }
    return x;
}

/** Feeds x in chunks of 512 through the tracker, as the effects do. */
void feed (HarmonyTracker& tracker, const std::vector<float>& x, int respFrames)
{
    // Stops before an incomplete last chunk: 48000 samples give 93 chunks and leave 384 samples
    // unused.
    for (size_t pos = 0; pos + 512 <= x.size(); pos += 512)
        if (tracker.push (x.data() + pos, 512))
            tracker.endChunk (respFrames, true);
}
} // namespace

TEST (HarmonyAnalysis, TablesMatchTheirDefinitions)
{
    EXPECT_STREQ (chordTypes[3].name, "maj7");
    EXPECT_EQ (chordTypes[6].intervals[2], 6);
    EXPECT_STREQ (scaleTypes[9].name, "Blues");
    EXPECT_EQ (scaleTypes[7].numNotes, 5);

    ChromaAnalyser analyser;
    analyser.prepare (48000.0);
    EXPECT_EQ (analyser.getFftSize(), 8192);
    // A hop of 2064 samples is 43 ms at 48 kHz. The frame counts below follow from it: 250 ms
    // spans 5.8 hops and gives 6, 800 ms spans 18.6 and gives 19. NaN falls back to a single
    // frame.
    EXPECT_EQ (analyser.getHop(), 2064);
    analyser.prepare (96000.0);
    EXPECT_EQ (analyser.getFftSize(), 16384);
    EXPECT_EQ (chordResponseFrames (250.0f), 6);
    EXPECT_EQ (chordResponseFrames (800.0f), 19);
    EXPECT_EQ (chordResponseFrames (std::nanf ("")), 1);
}

TEST (HarmonyAnalysis, MajorTriadIsCMajorAndTheChangeToAMinorNeedsRespFrames)
{
    HarmonyTracker tracker;
    tracker.prepare (48000.0);
    feed (tracker, chordSignal ({ 60, 64, 67 }, 48000.0, 48000), 6);
    EXPECT_EQ (tracker.chord.root, 0);
    EXPECT_EQ (tracker.chord.quality, 0);

    // A minor: the change waits for six winning frames in a row (about 0.26 s).
    const auto aMinor = chordSignal ({ 57, 60, 64 }, 48000.0, 48000);
    int framesUntilChange = 0;
    bool changed = false;
    for (size_t pos = 0; pos + 512 <= aMinor.size() && ! changed; pos += 512)
        if (tracker.push (aMinor.data() + pos, 512))
        {
            ++framesUntilChange;
            tracker.endChunk (6, true);
            // 9 is the pitch class of A, as 57 mod 12 = 9.
            changed = tracker.chord.root == 9;
        }
    ASSERT_TRUE (changed);
    EXPECT_EQ (tracker.chord.quality, 1);
    EXPECT_GE (framesUntilChange, 6);
}

TEST (HarmonyAnalysis, SilenceClearsTheChordAfterThirteenFrames)
{
    HarmonyTracker tracker;
    tracker.prepare (48000.0);
    feed (tracker, chordSignal ({ 60, 64, 67 }, 48000.0, 48000), 6);
    ASSERT_EQ (tracker.chord.root, 0);
    int silentFrames = 0;
    std::vector<float> silence (512, 0.0f);
    // A negative root means no chord. The cap of 100 frames ends the loop, and fails the test, if
    // the chord is never cleared.
    while (tracker.chord.root >= 0 && silentFrames < 100)
        if (tracker.push (silence.data(), 512))
        {
            ++silentFrames;
            tracker.endChunk (6, true);
        }
    // The ring still holds the chord for the first few hops after it stopped.
    EXPECT_GE (silentFrames, 13);
    // A window of 8192 samples spans just under four hops of 2064, so up to four frames can still
    // contain chord sound before the thirteen silent ones begin.
    EXPECT_LE (silentFrames, 13 + 4);
}

TEST (HarmonyAnalysis, TonesOutsideTheAnalysedBandCountAsSilence)
{
    // Only window leakage reaches the 90..3200 Hz bins, far below the 0.0002
    // level under which the chord detector treats a frame as silent.
    for (double hz : { 40.0, 4000.0 })
    {
        ChromaAnalyser analyser;
        analyser.prepare (48000.0);
        const auto x = testkit::sine (hz, 48000.0, 20000, 0.5f);
        for (float s : x)
            analyser.pushSample (s);
        EXPECT_LT (analyser.level, 0.0002f) << hz << " Hz";
    }
    // The counterpart: a tone of the same amplitude inside the band must register. Without it, an
    // analyser stuck at level zero would pass the loop above. A4 is note 69, and 69 mod 12 = 9
    // picks the chroma entry.
    ChromaAnalyser analyser;
    analyser.prepare (48000.0);
    const auto a4 = testkit::sine (440.0, 48000.0, 20000, 0.5f);
    for (float s : a4)
        analyser.pushSample (s);
    EXPECT_GT (analyser.level, 0.01f);
    EXPECT_GT (analyser.chroma[9], 0.9f);
}

TEST (HarmonyAnalysis, OneMinuteOfCMajorScaleSettlesOnCMajor)
{
    HarmonyTracker tracker;
    tracker.prepare (48000.0);
    // One pass sounds each of the seven pitch classes twice for equal time, and A minor has the
    // same notes, so the expected C major cannot come from note durations alone. A pass lasts 14 x
    // 0.5 s = 7 s; the loop adds whole passes and stops after nine, at 63 s.
    const int scale[] { 60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62 };
    const int noteLength = 24000;
    std::vector<float> melody;
    for (int repeat = 0; melody.size() < (size_t) 60 * 48000; ++repeat)
        for (int note : scale)
        {
            const auto tone = pitchtest::harmonicTone (pitchtest::midiToHz (note), 48000.0, noteLength, 0.2f);
            melody.insert (melody.end(), tone.begin(), tone.end());
        }
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { feed (tracker, melody, 6); });
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (tracker.key.key, 0);
    EXPECT_FALSE (tracker.key.minor);
    EXPECT_GT (tracker.key.confidence, 0.0f);
}

TEST (HarmonyAnalysis, SpectrumMatchesAReferenceTransformAndNeverAllocates)
{
    // A 440 Hz sine of amplitude 0.5 under a Hann window peaks near 0.5 x N / 4
    // at its bin, as an unnormalised real transform gives.
    for (double rate : { 48000.0, 192000.0 })
    {
        ChromaAnalyser analyser;
        analyser.prepare (rate);
        const double binHz = rate / analyser.getFftSize();
        // Moves the tone to the centre of a bin, since the expected level below holds only when
        // the energy falls in three bins. At 48 kHz a bin is 5.859 Hz wide, so 440 Hz lies at
        // 75.09 and becomes 75 x 5.859 = 439.45 Hz.
        const double hz = 440.0 / binHz == std::floor (440.0 / binHz) ? 440.0 : std::round (440.0 / binHz) * binHz;
        const auto x = testkit::sine (hz, rate, analyser.getFftSize() + analyser.getHop(), 0.5f);
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             {
            for (float s : x)
                analyser.pushSample (s); });
        EXPECT_EQ (allocations, 0) << rate;
        // level = sqrt (sum of |X|^2) / N: the bin and its two Hann neighbours.
        const double expected = 0.5 / 4.0 * std::sqrt (1.0 + 2.0 * 0.25);
        EXPECT_NEAR (analyser.level, expected, 0.02 * expected) << rate;
        EXPECT_GT (analyser.chroma[9], 0.9f) << rate;
    }
}
