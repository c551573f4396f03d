/*
 * Feeds synthetic click tracks to a tempo analysis and checks the tempo, confidence, onset count
 * and lock it reports. The signals go through runAnalysis in blocks, with a separate Transform
 * that has to be prepared for the analysis before anything is analysed. The analysis keeps its
 * state from one runAnalysis call to the next, and the tests on silence, on a tempo jump and on
 * recorded readouts rely on that by feeding one analysis several signals in turn. Other cases
 * cover tempo folding, frame sizes at different rates and allocation.
 */
#include "engine/io/TempoAnalysis.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Signals.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/** Runs an analysis over a mono signal in 512-sample blocks; returns the
    first time in seconds at which it reported a lock, or -1. */
double runAnalysis (TempoAnalysis& analysis, TempoAnalysis::Transform& transform, const std::vector<float>& signal,
                    const TempoAnalysis::Detection& detection = TempoAnalysis::monitorDetection())
{
    double lockedAt = -1.0;
    constexpr int block = 512;
    for (size_t pos = 0; pos < signal.size(); pos += block)
    {
        // The last block may be short: 88200 samples make 172 full blocks and one of 136.
        const int n = (int) std::min<size_t> (block, signal.size() - pos);
        analysis.process (signal.data() + pos, signal.data() + pos, n, detection, transform);
        // Only the first lock is kept, timed at the end of its block and counted from the start of
        // this signal. An analysis that is already locked on entry reports after one block, 512 /
        // 48000 = 0.0107 s.
        if (lockedAt < 0.0 && analysis.lockedOut)
            lockedAt = (double) (pos + (size_t) n) / analysis.getSampleRate();
    }
    return lockedAt;
}

std::vector<float> clickTrack (double bpm, double sampleRate, double seconds)
{
    // The click spacing is rounded to whole samples: 128 BPM gives 22500 at 48 kHz, and 20672
    // instead of 20671.875 at 44.1 kHz. That error is far below the 1 % tolerance of the tests.
    return testkit::clicks ((int) (seconds * sampleRate), (int) std::lround (sampleRate * 60.0 / bpm), 0.5f, 100);
}

TEST (TempoAnalysis, ClickTracksLockWithinOnePercentInsideTenSeconds)
{
    struct Case
    {
        double bpm, rate;
    };
    for (const auto& c : { Case { 90.0, 48000.0 }, Case { 128.0, 48000.0 }, Case { 150.0, 48000.0 }, Case { 128.0, 44100.0 }, Case { 128.0, 96000.0 } })
    {
        TempoAnalysis analysis;
        analysis.prepare (c.rate);
        TempoAnalysis::Transform transform;
        transform.prepareFor (analysis);

        const double lockedAt = runAnalysis (analysis, transform, clickTrack (c.bpm, c.rate, 10.0));
        // runAnalysis returns -1 without a lock, so a positive time means it locked somewhere
        // within the ten seconds fed.
        EXPECT_GT (lockedAt, 0.0) << c.bpm << " BPM at " << c.rate << " Hz never locked";
        EXPECT_TRUE (analysis.lockedOut);
        EXPECT_NEAR (analysis.tempo, c.bpm, c.bpm * 0.01) << c.bpm << " BPM at " << c.rate << " Hz";
        // The slowest case, 90 BPM, has about 15 clicks in ten seconds, so this bound leaves room
        // for missed ones.
        EXPECT_GT (analysis.onsetCount, 5);
        EXPECT_GT (analysis.confidence, 0.2f);
    }
}

TEST (TempoAnalysis, SilenceDropsTheConfidenceAndKeepsTheLock)
{
    TempoAnalysis analysis;
    analysis.prepare (48000.0);
    TempoAnalysis::Transform transform;
    transform.prepareFor (analysis);

    ASSERT_GT (runAnalysis (analysis, transform, clickTrack (128.0, 48000.0, 10.0)), 0.0);
    const int onsets = analysis.onsetCount;

    // Eight seconds of zeros follow on the same analysis. Confidence has to fall to exactly 0
    // while tempo and lock stay, so a caller that needs to know whether music is present must look
    // at confidence, not at lockedOut.
    runAnalysis (analysis, transform, std::vector<float> (48000 * 8, 0.0f));
    EXPECT_TRUE (analysis.lockedOut);
    EXPECT_NEAR (analysis.tempo, 128.0, 1.28);
    EXPECT_EQ (analysis.confidence, 0.0f);
    EXPECT_EQ (analysis.onsetCount, onsets);
}

TEST (TempoAnalysis, ResetStateUnlocksAndClearsTheResult)
{
    TempoAnalysis analysis;
    analysis.prepare (48000.0);
    TempoAnalysis::Transform transform;
    transform.prepareFor (analysis);
    ASSERT_GT (runAnalysis (analysis, transform, clickTrack (128.0, 48000.0, 10.0)), 0.0);

    // Neither prepare() nor prepareFor() is repeated after this, so the reset must leave the sizes
    // and the transform usable for the second run.
    analysis.resetState();
    EXPECT_FALSE (analysis.lockedOut);
    EXPECT_EQ (analysis.tempo, 0.0f);
    EXPECT_EQ (analysis.onsetCount, 0);

    // It locks again from scratch, on another tempo.
    EXPECT_GT (runAnalysis (analysis, transform, clickTrack (90.0, 48000.0, 10.0)), 0.0);
    EXPECT_NEAR (analysis.tempo, 90.0, 0.9);
}

TEST (TempoAnalysis, FoldingAndFrameSizes)
{
    // Folding halves or doubles until the tempo is in range. 170 becomes 85 and 60 becomes 120, so
    // 85 lies inside the range while 60 and 170 lie outside.
    EXPECT_FLOAT_EQ (TempoAnalysis::foldTempo (200.0f), 100.0f);
    EXPECT_FLOAT_EQ (TempoAnalysis::foldTempo (60.0f), 120.0f);
    EXPECT_FLOAT_EQ (TempoAnalysis::foldTempo (170.0f), 85.0f);
    EXPECT_FLOAT_EQ (TempoAnalysis::foldTempo (128.0f), 128.0f);
    // Doubling 0.5 eight times would give 128, yet the result is 0: tempos this low are rejected,
    // not folded. Infinity, which halving cannot bring down, gives 0 as well.
    EXPECT_EQ (TempoAnalysis::foldTempo (0.5f), 0.0f);
    EXPECT_EQ (TempoAnalysis::foldTempo (std::numeric_limits<float>::infinity()), 0.0f);

    TempoAnalysis analysis;
    analysis.prepare (96000.0);
    EXPECT_EQ (analysis.getHop(), 512);
    EXPECT_EQ (analysis.getFrameSize(), 2048);
    // 96000 / 512 = 187.5 hops per second. The frame is four hops long, 2048 = 2^11, which is the
    // order checked next.
    EXPECT_FLOAT_EQ (analysis.getHopsPerSecond(), 187.5f);
    EXPECT_EQ (analysis.fftOrder(), 11);
    // The same object is prepared again: at 44.1 kHz hop and frame halve to 256 and 2^10 = 1024.
    analysis.prepare (44100.0);
    EXPECT_EQ (analysis.getHop(), 256);
    EXPECT_EQ (analysis.fftOrder(), 10);
}

TEST (TempoAnalysis, ProcessAllocatesNothingAndSkipsAnUnreadyTransform)
{
    TempoAnalysis analysis;
    analysis.prepare (48000.0);
    TempoAnalysis::Transform transform;
    // Built outside the counted section, since making the vector allocates.
    const auto clicks = clickTrack (128.0, 48000.0, 3.0);

    runAnalysis (analysis, transform, clicks); // no transform yet: nothing analysed
    EXPECT_EQ (analysis.onsetCount, 0);

    transform.prepareFor (analysis);
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         { runAnalysis (analysis, transform, clicks); });
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (analysis.onsetCount, 0);
}
} // namespace

namespace
{
TEST (TempoAnalysis, LockedTrackerTakesOverATenPercentJumpOnlyAfterAgreeingEstimates)
{
    TempoAnalysis analysis;
    analysis.prepare (48000.0);
    TempoAnalysis::Transform transform;
    transform.prepareFor (analysis);
    ASSERT_GT (runAnalysis (analysis, transform, clickTrack (128.0, 48000.0, 10.0)), 0.0);

    // Right after the jump the lock holds the old tempo; later it follows.
    const auto faster = clickTrack (140.8, 48000.0, 20.0);
    // The track is split after one second, which holds only two or three clicks at 140.8 BPM (128
    // * 1.1). That is too little evidence to move a held lock.
    std::vector<float> firstSecond (faster.begin(), faster.begin() + 48000);
    runAnalysis (analysis, transform, firstSecond);
    EXPECT_NEAR (analysis.tempo, 128.0, 1.28);
    std::vector<float> rest (faster.begin() + 48000, faster.end());
    runAnalysis (analysis, transform, rest);
    EXPECT_TRUE (analysis.lockedOut);
    EXPECT_NEAR (analysis.tempo, 140.8, 1.41);
}
} // namespace

namespace
{
/** The result after 2, 4, 6 and 8 seconds of clicks over pink noise. */
struct TempoReadout
{
    // These are copies of the running analysis, so onsets counts from the start of the signal, not
    // from the previous readout.
    float tempo, confidence;
    int onsets;
    bool locked;
};

std::array<TempoReadout, 4> readoutsOfClicksOverNoise (double bpm, double rate, const TempoAnalysis::Detection& detection)
{
    TempoAnalysis analysis;
    analysis.prepare (rate);
    TempoAnalysis::Transform transform;
    transform.prepareFor (analysis);

    const int secondSamples = (int) rate;
    auto signal = clickTrack (bpm, rate, 8.0);
    // The stored readouts hold only for this exact noise, so changing an argument here means
    // recording the table again.
    const auto noise = testkit::pinkNoise ((int) signal.size(), 7, 0.05f);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += noise[i];

    std::array<TempoReadout, 4> readouts {};
    for (size_t r = 0; r < readouts.size(); ++r)
    {
        const auto from = signal.begin() + (std::ptrdiff_t) (2 * r * (size_t) secondSamples);
        // One analysis takes all four two-second slices, so each readout builds on the earlier
        // ones. Slicing also affects the blocks: at 48 kHz, 96000 samples end in a short block of
        // 256.
        runAnalysis (analysis, transform, std::vector<float> (from, from + 2 * secondSamples), detection);
        readouts[r] = { analysis.tempo, analysis.confidence, analysis.onsetCount, analysis.lockedOut };
    }
    return readouts;
}

// The transform and the autocorrelation were rewritten for speed (a radix-two
// transform in place of the framework's, partial sums, only the lags the pick
// reads); the readouts are those the framework-transform build gave for the
// same signals (recorded from it with this test's printout).
TEST (TempoAnalysis, ReadoutsMatchTheFrameworkTransformBuild)
{
    TempoAnalysis::Detection wide;
    wide.onsetMultiplier = 2.5f;
    wide.minBpm = 60.0f;
    wide.maxBpm = 200.0f;
    struct Case
    {
        double bpm, rate;
        TempoAnalysis::Detection detection;
        std::array<TempoReadout, 4> expected;
    };
    // Confidence alone does not make a lock: the first case has 1.0 after two seconds and is still
    // unlocked, while the third is locked at 0.324818.
    const Case cases[] = {
        { 128.0, 48000.0, TempoAnalysis::monitorDetection(), { { { 127.845901f, 1.0f, 5, false }, { 127.868217f, 1.0f, 9, true }, { 127.878922f, 1.0f, 13, true }, { 127.887009f, 1.0f, 19, true } } } },
        { 97.0, 44100.0, wide, { { { 96.867020f, 0.830919f, 4, false }, { 96.831848f, 1.0f, 7, true }, { 96.868332f, 1.0f, 10, true }, { 96.877136f, 1.0f, 13, true } } } },
        { 141.0, 96000.0, TempoAnalysis::monitorDetection(), { { { 140.802872f, 0.159425f, 7, false }, { 140.777145f, 0.260972f, 17, false }, { 140.775360f, 0.324818f, 28, true }, { 140.780380f, 0.358485f, 38, true } } } },
    };
    for (const auto& c : cases)
    {
        const auto got = readoutsOfClicksOverNoise (c.bpm, c.rate, c.detection);
        bool same = true;
        for (size_t r = 0; r < got.size(); ++r)
        {
            const auto& e = c.expected[r];
            // Tempo may differ by 0.1 %, about 0.13 BPM at 128, and confidence by 0.001; onsets
            // and lock must match exactly. The flag gathers all four readouts, so a case fails
            // once, with its whole row printed.
            same = same && std::abs (got[r].tempo - e.tempo) <= 1e-3f * e.tempo && std::abs (got[r].confidence - e.confidence) <= 1e-3f
                   && got[r].onsets == e.onsets && got[r].locked == e.locked;
        }
        // Written in the form of the initialisers above, so the output can be compared with the
        // table field by field.
        std::string rows;
        for (const auto& g : got)
            rows += "{ " + std::to_string (g.tempo) + "f, " + std::to_string (g.confidence) + "f, " + std::to_string (g.onsets) + ", "
                    + (g.locked ? "true" : "false") + " }, ";
        EXPECT_TRUE (same) << c.bpm << " BPM at " << c.rate << " Hz gave " << rows;
    }
}
} // namespace
