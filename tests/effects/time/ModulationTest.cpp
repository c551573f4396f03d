/*
 * Drives modulation and envelope effects through the InsertEffect interface and compares the
 * output with levels, delays and switch points worked out by hand. A test makes an effect from its
 * create function, sets parameters by name, and sends a buffer through timetest::run or, where the
 * beat has to advance between blocks, through runWithClock. Beat position and pan law are globals
 * in ProgramFlags, so they must be set before the run that depends on them. Choices such as shape,
 * note or mode are passed as float indices.
 */
#include "TimeTestUtil.h"

#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>

using timetest::set;

namespace
{
/** Processes in blocks of blockSize, advancing the beat clock after each block as the engine does. */
timetest::Stereo runWithClock (InsertEffect& fx, timetest::Stereo in, int blockSize, double rate, float tempo)
{
    for (size_t start = 0; start < in.left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, in.left.size() - start);
        fx.process (in.left.data() + start, in.right.data() + start, n);
        // The position counts beats: 480 samples at 120 BPM and 48 kHz add 480 x 2 / 48000 = 0.02.
        // It moves after process, so during a block it holds the position of the block's first
        // sample.
        ProgramFlags::beatPosition.store (ProgramFlags::beatPosition.load() + n * (double) tempo / 60.0 / rate);
    }
    return in;
}
} // namespace

TEST (Flanger, LongestSweepStaysWithinItsLine)
{
    auto fx = timetest::make (createFlanger);
    set (*fx, "Delay", 8.0f);
    set (*fx, "Depth", 100.0f);
    set (*fx, "Feedback", 0.0f);
    set (*fx, "Mix", 100.0f);
    set (*fx, "Rate", 0.5f);
    // The click period must exceed the longest delay of 729.6 samples, or an echo would land in
    // the next window and be measured as a short delay. At 0.5 Hz the 96000 samples cover one full
    // sweep.
    const int period = 1024;
    const auto out = timetest::run (*fx, timetest::stereo (testkit::clicks (96000, period)), 128);
    int longest = 0, shortest = period;
    for (int start = 0; start + period <= 96000; start += period)
    {
        const int d = testkit::impulseDelay (std::span<const float> (out.left.data() + start, (size_t) period));
        longest = std::max (longest, d);
        shortest = std::min (shortest, d);
    }
    // (0.9 + 1) x 8 ms = 15.2 ms = 729.6 samples; (1 - 0.9) x 8 ms = 38.4 samples.
    EXPECT_LE (longest, 730);
    EXPECT_GE (longest, 725);
    EXPECT_NEAR (shortest, 38, 2);
}

TEST (Tremolo, SyncedLfoAtOneBarCompletesOneCycleEveryTwoSecondsOfBeatClock)
{
    timetest::BeatClock clock (true, 0.0, 120.0f);
    auto fx = timetest::make (createTremolo);
    set (*fx, "Sync", 1.0f);
    set (*fx, "Note", 15.0f); // 1/1
    set (*fx, "Shape", 3.0f); // Saw Up: gain = cycle position
    set (*fx, "Depth", 100.0f);
    set (*fx, "Smooth", 0.0f);
    const auto out = runWithClock (*fx, timetest::stereo (testkit::constant (48000 * 5, 1.0f)), 480, 48000.0, 120.0f);
    // With an input of 1.0 the output is the gain itself. The saw rises by about 1/96000 per
    // sample, so a drop of more than 0.5 marks a wrap; the 240000 samples have room for two, at
    // 96000 and 192000.
    std::vector<int> wraps;
    for (size_t i = 1; i < out.left.size(); ++i)
        if (out.left[i] < out.left[i - 1] - 0.5f)
            wraps.push_back ((int) i);
    ASSERT_EQ (wraps.size(), 2u);
    // One sample of tolerance for the beat clock summed block by block in double.
    EXPECT_NEAR (wraps[0], 96000, 1);
    EXPECT_NEAR (wraps[1] - wraps[0], 96000, 1);
}

TEST (Tremolo, SyncedWithTheClockStoppedPassesAudioBitExact)
{
    timetest::BeatClock clock (false, 12.3);
    const auto noise = testkit::whiteNoise (9600, 6);
    for (CreateFunction create : { createTremolo, createAutoPan })
    {
        auto fx = timetest::make (create);
        set (*fx, "Sync", 1.0f);
        const auto out = timetest::run (*fx, timetest::stereo (noise));
        EXPECT_EQ (out.left, noise) << fx->name();
        EXPECT_EQ (out.right, noise) << fx->name();
    }
}

TEST (Tremolo, FullDepthSquareSwitchesBetweenFullLevelAndSilence)
{
    auto fx = timetest::make (createTremolo);
    set (*fx, "Sync", 0.0f);
    set (*fx, "Rate", 10.0f);
    set (*fx, "Shape", 2.0f);
    set (*fx, "Depth", 100.0f);
    set (*fx, "Smooth", 0.1f); // below 0.2 ms: no smoothing
    set (*fx, "Stereo", 180.0f);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::constant (9600, 1.0f)));
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_TRUE (out.left[i] == 1.0f || out.left[i] == 0.0f) << i;
        if (i % 2400 != 0) // at a switch the two phases may round to the same side
        {
            ASSERT_EQ (out.left[i] + out.right[i], 1.0f) << "opposite phase at " << i;
        }
    }
    EXPECT_EQ (out.left[0], 1.0f);
    EXPECT_EQ (out.left[2400], 0.0f);
}

TEST (AutoPan, PanLawSetsTheCentreGain)
{
    // The pan law is a global that outlives the test, so it is put back at the end. The checks in
    // between are EXPECT, not ASSERT: a failed ASSERT would return early and skip the restore.
    const float savedLaw = ProgramFlags::panLawDb.load();
    struct Case
    {
        float lawDb, centre, expectedLeft, expectedRight;
    };
    // -3 dB is 10^(-3 / 20) = 0.708 and -6 dB is 0.501. The hard left and right cases expect 1 and
    // 0, so the law must not change the level there.
    for (const Case c : { Case { -3.0f, 0.0f, 0.708f, 0.708f }, Case { -6.0f, 0.0f, 0.501f, 0.501f }, Case { -3.0f, 100.0f, 0.0f, 1.0f },
                          Case { -4.5f, -100.0f, 1.0f, 0.0f } })
    {
        ProgramFlags::panLawDb.store (c.lawDb);
        auto fx = timetest::make (createAutoPan);
        set (*fx, "Sync", 0.0f);
        set (*fx, "Depth", 0.0f);
        set (*fx, "Centre", c.centre);
        const auto out = timetest::run (*fx, timetest::stereo (testkit::constant (4800, 1.0f)));
        EXPECT_NEAR (out.left.back(), c.expectedLeft, 0.001f) << c.lawDb << " dB, centre " << c.centre;
        EXPECT_NEAR (out.right.back(), c.expectedRight, 0.001f) << c.lawDb << " dB, centre " << c.centre;
    }
    ProgramFlags::panLawDb.store (savedLaw);
}

TEST (WideChorus, ModeOffIsBitExactPassThrough)
{
    auto fx = timetest::make (createDimensionChorus);
    set (*fx, "Mode", 0.0f);
    const auto a = testkit::whiteNoise (4800, 1), b = testkit::whiteNoise (4800, 2);
    const auto out = timetest::run (*fx, { a, b });
    EXPECT_EQ (out.left, a);
    EXPECT_EQ (out.right, b);
}

TEST (WideChorus, LowPassStaysStableAtLowSampleRates)
{
    // Regression: the fixed 9 kHz low-pass lies above Nyquist at 16 kHz; unclamped, its
    // poles leave the unit circle and the output turns non-finite.
    auto fx = timetest::make (createDimensionChorus, 16000.0);
    set (*fx, "Mode", 5.0f);
    set (*fx, "Mix", 100.0f);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::whiteNoise (32000, 3, 0.5f)));
    EXPECT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right));
    EXPECT_LT (testkit::peak (out.left), 2.0);
    // Silence would also be finite and below the peak limit, so a minimum level is needed as well.
    EXPECT_GT (testkit::rms (out.left), 0.05);
}

TEST (WideChorus, WidthZeroMakesTheWetSignalMono)
{
    auto fx = timetest::make (createDimensionChorus);
    set (*fx, "Mode", 7.0f);
    set (*fx, "Width", 0.0f);
    set (*fx, "Mix", 100.0f);
    // Both sides get the same noise, so the dry part is equal left and right and a difference can
    // only come from the wet part.
    const auto in = testkit::whiteNoise (9600, 4, 0.5f);
    const auto out = timetest::run (*fx, { in, in });
    // Dry stays at half level under the wet signal; the wet part is the same on both sides.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i] - 0.5f * in[i], out.right[i] - 0.5f * in[i], 1.0e-6f) << i;
}

TEST (Chorus, MixZeroIsDryAndSyncedRateLocksToTheBeat)
{
    auto fx = timetest::make (createChorus);
    set (*fx, "Mix", 0.0f);
    const auto noise = testkit::whiteNoise (4800, 9);
    EXPECT_EQ (timetest::run (*fx, timetest::stereo (noise)).left, noise);

    // Two synced choruses, one started later: the same beat position gives the same output.
    timetest::BeatClock clock (true, 0.0, 120.0f);
    auto a = timetest::make (createChorus);
    auto b = timetest::make (createChorus);
    for (auto* fxp : { a.get(), b.get() })
    {
        set (*fxp, "Sync", 1.0f);
        set (*fxp, "Note", 10.0f);
        set (*fxp, "Feedback", 0.0f);
        set (*fxp, "Mix", 100.0f);
    }
    const auto in = testkit::sine (440.0, 48000.0, 4800);
    ProgramFlags::beatPosition.store (5.25);
    const auto outA = timetest::run (*a, timetest::stereo (in), 4800);
    // b first runs from another position, so it carries a different history than a. reset has to
    // clear that, and the position is stored again before the second run so that both outputs
    // start from 5.25.
    ProgramFlags::beatPosition.store (1.0);
    timetest::run (*b, timetest::stereo (in), 4800);
    b->reset();
    ProgramFlags::beatPosition.store (5.25);
    const auto outB = timetest::run (*b, timetest::stereo (in), 4800);
    EXPECT_LT (testkit::differenceDb (outA.left, outB.left), -100.0);
}

TEST (Phaser, TwoStagesPlaceOneNotchAtTheCentreFrequency)
{
    // Returns the level relative to a full-scale sine, whose RMS is sqrt (0.5), so 0 dB means
    // unity gain. The first 12000 samples are left out as settling time.
    auto measure = [] (double frequencyHz)
    {
        auto fx = timetest::make (createPhaser);
        set (*fx, "Stages", 0.0f); // 2 stages
        set (*fx, "Depth", 0.0f); // no sweep
        set (*fx, "Feedback", 0.0f);
        // The notch needs dry and shifted signal in equal parts: each of the two stages turns the
        // phase by 90 degrees at the centre, and the 180 degrees together cancel the dry half.
        set (*fx, "Mix", 50.0f);
        set (*fx, "Freq", 800.0f);
        const auto out = timetest::run (*fx, timetest::stereo (testkit::sine (frequencyHz, 48000.0, 24000)));
        return testkit::rmsDb (std::span<const float> (out.left.data() + 12000, 12000)) - testkit::gainToDb (std::sqrt (0.5));
    };
    EXPECT_LT (measure (800.0), -40.0);
    EXPECT_GT (measure (100.0), -1.5);
    EXPECT_GT (measure (8000.0), -1.5);
}

TEST (Phaser, FullFeedbackStaysBounded)
{
    auto fx = timetest::make (createPhaser);
    set (*fx, "Stages", 4.0f);
    set (*fx, "Feedback", -95.0f);
    set (*fx, "Mix", 100.0f);
    const auto out = timetest::run (*fx, timetest::stereo (testkit::whiteNoise (48000, 5, 1.0f)), 3);
    EXPECT_TRUE (testkit::allFinite (out.left));
    EXPECT_LT (testkit::peak (out.left), 8.0);
}

TEST (AutoWah, EnvelopeSweepsTheBandPassFromMinToMax)
{
    auto levelDb = [] (double frequencyHz, float amplitude, float sensitivityDb)
    {
        auto fx = timetest::make (createAutoWah);
        set (*fx, "Sensitivity", sensitivityDb);
        const auto out = timetest::run (*fx, timetest::stereo (testkit::sine (frequencyHz, 48000.0, 24000, amplitude)));
        return testkit::rmsDb (std::span<const float> (out.left.data() + 12000, 12000)) - testkit::gainToDb (amplitude / std::sqrt (2.0));
    };
    // Quiet input: the filter rests at "Min" (300 Hz), unity at its centre.
    EXPECT_NEAR (levelDb (300.0, 0.001f, 0.0f), 0.0, 0.5);
    EXPECT_LT (levelDb (2500.0, 0.001f, 0.0f), -12.0);
    // Loud input: fully open at "Max" (2500 Hz).
    EXPECT_NEAR (levelDb (2500.0, 0.5f, 40.0f), 0.0, 1.0);

    auto dry = timetest::make (createAutoWah);
    set (*dry, "Mix", 0.0f);
    const auto noise = testkit::whiteNoise (4800, 2);
    EXPECT_EQ (timetest::run (*dry, timetest::stereo (noise)).left, noise);
}

TEST (EnvelopeShaper, TempoCurveStartsEachBeatSilentAndRisesToFullLevel)
{
    for (const float smoothMs : { 0.0f, 3.0f })
    {
        timetest::BeatClock clock (true, 0.0, 120.0f);
        auto fx = timetest::make (createEnvShaper);
        set (*fx, "Smooth", smoothMs);
        // One beat is 24000 samples, exactly 100 blocks of 240, so the beats checked below begin
        // on block edges.
        const auto out = runWithClock (*fx, timetest::stereo (testkit::constant (48000 * 2, 1.0f)), 240, 48000.0, 120.0f);
        for (const int beatStart : { 24000, 48000, 72000 })
        {
            const auto start = (size_t) beatStart;
            // Unsmoothed, the gain is near 0 right after the beat. Smoothing over 3 ms, or 144
            // samples, delays and rounds off that dip, so the lowest value in the next 1000
            // samples is tested instead.
            if (smoothMs == 0.0f)
            {
                EXPECT_LT (out.left[start + 1], 0.01f) << beatStart;
            }
            else
            {
                EXPECT_LT (*std::min_element (out.left.begin() + (long) start, out.left.begin() + (long) start + 1000), 0.25f) << beatStart;
            }
            EXPECT_GT (out.left[start + 17000], 0.99f) << beatStart; // ~2/3 of the beat
        }
        EXPECT_GT (fx->readouts[1].load(), 0.9f); // position near the end of a beat
    }
}

TEST (EnvelopeShaper, KeyTriggerFiresOnceWhileTheKeyStaysAbove)
{
    timetest::BeatClock clock (false);
    auto fx = timetest::make (createEnvShaper);
    set (*fx, "Trigger", 1.0f);
    set (*fx, "Smooth", 0.0f);
    // After reset the envelope rests at the curve's end (full level) until the first trigger.
    auto quiet = timetest::run (*fx, timetest::stereo (testkit::constant (4800, 0.01f)));
    EXPECT_FLOAT_EQ (quiet.left.back(), 0.01f);

    // The same effect runs on without a reset, so its input steps from 0.01 to 0.5 and crosses the
    // trigger level once.
    const auto out = timetest::run (*fx, timetest::stereo (testkit::constant (48000, 0.5f)));
    EXPECT_LT (out.left[100], 0.05f); // triggered: the curve starts at 0
    EXPECT_NEAR (out.left[47999], 0.5f, 1.0e-4f);
    // By sample 24000 the curve has run out; a second trigger would send the gain back to 0 and
    // pull the output under 0.49.
    for (size_t i = 24000; i < out.left.size(); ++i)
        ASSERT_GT (out.left[i], 0.49f) << "no second trigger at " << i;
}

TEST (Flanger, FeedbackSignPlacesTheCombPeaks)
{
    auto peakDb = [] (float feedback, double frequencyHz)
    {
        auto fx = timetest::make (createFlanger);
        set (*fx, "Depth", 0.0f); // a fixed 2 ms comb
        set (*fx, "Feedback", feedback);
        set (*fx, "Mix", 100.0f);
        const auto out = timetest::run (*fx, timetest::stereo (testkit::sine (frequencyHz, 48000.0, 48000, 0.1f)));
        // 24000 samples hold 125 cycles of 250 Hz and 250 cycles of 500 Hz, so the measured
        // stretch ends on whole cycles; the skipped first half gives the resonance time to build
        // up.
        return testkit::goertzelDb (std::span<const float> (out.left.data() + 24000, 24000), frequencyHz, 48000.0);
    };
    // Positive feedback peaks at multiples of 1 / 2 ms = 500 Hz, negative feedback half-way between.
    EXPECT_GT (peakDb (95.0f, 500.0), peakDb (95.0f, 250.0) + 20.0);
    // At 250 Hz a 2 ms delay is half a cycle, so the echo returns inverted; the negative sign
    // inverts it again and it adds to the input. At 500 Hz the echo returns in phase and the sign
    // turns it against the input.
    EXPECT_GT (peakDb (-95.0f, 250.0), peakDb (-95.0f, 500.0) + 20.0);
}

TEST (Tremolo, RandomShapeRepeatsAfterReset)
{
    auto fx = timetest::make (createTremolo);
    set (*fx, "Sync", 0.0f);
    set (*fx, "Shape", 5.0f);
    set (*fx, "Rate", 20.0f);
    set (*fx, "Depth", 100.0f);
    const auto in = timetest::stereo (testkit::constant (24000, 1.0f));
    const auto first = timetest::run (*fx, in, 333);
    // reset has to restart the random sequence as well as the cycle, or the exact comparison below
    // fails.
    fx->reset();
    const auto second = timetest::run (*fx, in, 333);
    EXPECT_EQ (first.left, second.left);
    // A new held value every 50 ms cycle: the level changes, but not within a cycle once smoothed.
    EXPECT_GT (testkit::peak (first.left) - *std::min_element (first.left.begin(), first.left.end()), 0.2);
    // 20 Hz is 2400 samples per cycle, so both indices lie late in the first cycle, where the
    // glide to the held value is over.
    EXPECT_NEAR (first.left[2000], first.left[2300], 1.0e-4f);
}
