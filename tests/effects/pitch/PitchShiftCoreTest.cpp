#include "effects/pitch/PitchShiftCore.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace
{
/** A voice-like tone: eight harmonics falling 6 dB per octave. */
std::vector<float> harmonicTone (double f0, double rate, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double ph = 2.0 * std::numbers::pi * f0 * i / rate;
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin (k * ph + 0.7 * k) / k;
        x[(size_t) i] = (float) (0.3 * v);
    }
    return x;
}

/** Runs a mono signal through voice 0 of the core in chunks of 256, giving
    every voiced frame the same shift. Returns the voice output and, when
    asked, the period of every analysed frame (0 when unvoiced). */
std::vector<float> runCore (PitchShiftCore& core, const std::vector<float>& input, float shift,
                            std::vector<float>* periods = nullptr, bool fixedGrain = false)
{
    std::vector<float> out (input.size(), 0.0f);
    PitchShiftCore::VoiceParams params;
    params.fixedGrain = fixedGrain;
    for (size_t pos = 0; pos < input.size(); pos += 256)
    {
        const int n = (int) std::min<size_t> (256, input.size() - pos);
        const int64_t start = core.getInputCount();
        core.analyseChunk (input.data() + pos, n, [&] (PitchShiftCore::Frame& f)
                           {
            if (f.voiced)
                f.shift[0] = shift;
            if (periods != nullptr)
                periods->push_back (f.voiced ? f.period : 0.0f); });
        float* outs[1] { out.data() + pos };
        core.synthesiseChunk (start, 1, params, outs);
    }
    return out;
}

std::span<const float> tail (const std::vector<float>& x, size_t from) { return { x.data() + from, x.size() - from }; }
} // namespace

TEST (PitchShiftCore, LatencyFollowsRangeAt48k)
{
    PitchShiftCore core;
    core.prepare (48000.0);
    const int expected[] { 2102, 1528, 993, 704, 514 };
    for (int r = 0; r < 5; ++r)
    {
        core.setRange (r);
        EXPECT_EQ (core.getLatency(), expected[r]) << "range " << r;
        EXPECT_EQ (PitchShiftCore::latencyFor (48000.0, r), expected[r]);
    }
    EXPECT_EQ (core.getHop(), 130);
    EXPECT_EQ (core.getDecimation(), 4);
}

TEST (PitchShiftCore, PureTonesGiveThePeriodWithinHalfAPercent)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double f : { 80.0, 150.0, 220.0, 440.0, 800.0 })
        {
            PitchShiftCore core;
            core.prepare (rate);
            core.setRange (0);
            std::vector<float> periods;
            runCore (core, testkit::sine (f, rate, (int) (0.4 * rate), 0.5f), 0.0f, &periods);
            ASSERT_GT (periods.size(), 60u);
            int voiced = 0;
            for (size_t i = periods.size() - 40; i < periods.size(); ++i)
            {
                ASSERT_GT (periods[i], 0.0f) << rate << " Hz rate, " << f << " Hz tone, frame " << i;
                EXPECT_NEAR (periods[i], rate / f, 0.005 * rate / f) << rate << " Hz rate, " << f << " Hz tone";
                ++voiced;
            }
            EXPECT_EQ (voiced, 40);
        }
}

TEST (PitchShiftCore, ShiftZeroReproducesTheInputDelayedByTheLatency)
{
    PitchShiftCore core;
    core.prepare (48000.0);
    const auto input = harmonicTone (196.0, 48000.0, 48000);
    const auto out = runCore (core, input, 0.0f);
    const int latency = core.getLatency();
    std::vector<float> ref, got;
    for (size_t i = 12000; i < input.size(); ++i)
    {
        got.push_back (out[i]);
        ref.push_back (input[i - (size_t) latency]);
    }
    const double snrDb = testkit::rmsDb (ref) - testkit::differenceDb (got, ref);
    EXPECT_GT (snrDb, 20.0);
    EXPECT_NEAR (testkit::rmsDb (got), testkit::rmsDb (ref), 0.5);
}

/** Median period that a fresh detector finds in the second half of x. */
double medianPeriodOf (const std::vector<float>& x, double rate)
{
    PitchShiftCore detector;
    detector.prepare (rate);
    detector.setRange (0);
    std::vector<float> periods;
    runCore (detector, x, 0.0f, &periods);
    std::vector<float> steady;
    for (size_t i = periods.size() / 2; i < periods.size(); ++i)
        if (periods[i] > 0.0f)
            steady.push_back (periods[i]);
    if (steady.size() < periods.size() / 4)
        return 0.0;
    std::nth_element (steady.begin(), steady.begin() + (long) steady.size() / 2, steady.end());
    return steady[steady.size() / 2];
}

TEST (PitchShiftCore, OctaveShiftsDoubleAndHalveTheFundamental)
{
    struct Case
    {
        double inHz;
        float shift;
        bool fixedGrain;
    };
    // Down-shifts use grains one input period long: with longer grains an
    // exact octave down rebuilds the input itself (the weight normalisation
    // removes the grain envelope), see the harmoniser notes.
    for (const Case c : { Case { 220.0, 12.0f, false }, Case { 220.0, -12.0f, true }, Case { 150.0, 12.0f, true },
                          Case { 330.0, -12.0f, true }, Case { 196.0, 7.0f, false }, Case { 196.0, -5.0f, false } })
    {
        PitchShiftCore core;
        core.prepare (48000.0);
        const auto out = runCore (core, harmonicTone (c.inHz, 48000.0, 2 * 48000), c.shift, nullptr, c.fixedGrain);
        ASSERT_TRUE (testkit::allFinite (out));
        const double expectedHz = c.inHz * std::exp2 (c.shift / 12.0);
        const double period = medianPeriodOf (out, 48000.0);
        ASSERT_GT (period, 0.0) << c.inHz << " Hz shifted by " << c.shift;
        EXPECT_NEAR (48000.0 / period, expectedHz, 0.01 * expectedHz) << c.inHz << " Hz shifted by " << c.shift;
    }
}

// Pins the integer window scaling: at 96 kHz a 70 Hz voice has grains longer
// than 1024 samples, which used to be rectangular and buzz when shifted.
TEST (PitchShiftCore, LongGrainsKeepTheirHannShapeWhenShifted)
{
    const double rate = 96000.0;
    PitchShiftCore core;
    core.prepare (rate);
    core.setRange (0);
    const auto out = runCore (core, testkit::sine (70.0, rate, 3 * 96000, 0.5f), 7.0f);
    const auto steady = tail (out, 96000);
    const double target = 70.0 * std::exp2 (7.0 / 12.0);
    const double fundamental = testkit::goertzelAmplitude (steady, target, rate);
    double spurious = 0.0;
    for (double f = 400.0; f < 4000.0; f += 37.0)
        spurious = std::max (spurious, testkit::goertzelAmplitude (steady, f, rate));
    EXPECT_GT (testkit::gainToDb (fundamental) - testkit::gainToDb (spurious), 40.0);
}

TEST (PitchShiftCore, OctaveDropIsHeldFor24FramesAndShowsFromThe27th)
{
    PitchShiftCore core;
    core.prepare (48000.0);
    core.setRange (0);
    const int dropAt = 130 * 200; // the input count of frame 200
    std::vector<float> input ((size_t) dropAt + 130 * 100);
    double phase = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = (float) (0.5 * std::sin (phase));
        phase += 2.0 * std::numbers::pi * ((int) i < dropAt ? 220.0 : 110.0) / 48000.0;
    }
    std::vector<float> periods; // periods[i] belongs to frame i + 1
    runCore (core, input, 0.0f, &periods);
    const float oldPeriod = 48000.0f / 220.0f, newPeriod = 48000.0f / 110.0f;
    int firstNew = -1;
    for (size_t i = 200; i < periods.size(); ++i)
        if (std::abs (periods[i] - newPeriod) < 0.01f * newPeriod)
        {
            firstNew = (int) i + 1;
            break;
        }
    // The analysis frame spans 12 hops, so frames 201..212 straddle the drop;
    // the new period is refused as an octave jump for 24 frames and then needs
    // three of five median values.
    const int firstUnmixed = 200 + 12;
    ASSERT_GT (firstNew, 0);
    EXPECT_GE (firstNew, firstUnmixed + 23);
    EXPECT_LE (firstNew, firstUnmixed + 26);
    for (int frame = 150; frame < firstNew; ++frame)
        EXPECT_NEAR (periods[(size_t) frame - 1], oldPeriod, 0.03f * oldPeriod) << "frame " << frame;
}

TEST (PitchShiftCore, QuietInputIsUnvoicedWithoutHold)
{
    PitchShiftCore core;
    core.prepare (48000.0);
    const float amplitude = (float) testkit::dbToGain (-70.0 + 3.0); // rms 20 dB below the -50 dB gate
    std::vector<float> periods;
    runCore (core, testkit::sine (220.0, 48000.0, 24000, amplitude), 0.0f, &periods);
    // Every hop gives a frame, quiet or not: an empty list would pass the check below.
    ASSERT_EQ (periods.size(), (size_t) (24000 / core.getHop()));
    for (float p : periods)
        EXPECT_EQ (p, 0.0f);
}

TEST (PitchShiftCore, ProcessingAllocatesNothing)
{
    PitchShiftCore core;
    core.prepare (48000.0);
    const auto input = harmonicTone (150.0, 48000.0, 48000);
    std::vector<float> out (input.size());
    PitchShiftCore::VoiceParams params;
    params.formantSemitones = 3.0f;
    params.glideMs = 30.0f;
    float* outs[4] { out.data(), out.data(), out.data(), out.data() };
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (size_t pos = 0; pos + 256 <= input.size(); pos += 256)
        {
            const int64_t start = core.getInputCount();
            core.analyseChunk (input.data() + pos, 256, [] (PitchShiftCore::Frame& f) {
                for (int v = 0; v < 4; ++v)
                    f.shift[v] = (float) (v * 3 - 4);
            });
            core.synthesiseChunk (start, 4, params, outs);
        } });
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (testkit::allFinite (out));
}
