// The Visualiser's sound and tempo analysis on a prepared Meter Suite fed by
// process, and the beat pulse and travel of a frame, both without OpenGL.

#include "ui/meters/VisualiserFeatures.h"
#include "ui/meters/VisualiserFrame.h"

#include "tests/support/AllocationGuard.h"
#include "tests/ui/meters/SuiteFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using VisualiserUi::VisualiserFeatures;

namespace
{
// A sine at the suite's test rate that starts at phase zero; amplitude 1 is full scale.
std::vector<float> sine (double hz, float amplitude, int samples)
{
    std::vector<float> out ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / meterstest::rate);
    return out;
}

// Decibels to linear amplitude: -80 dB gives 0.0001.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// A prepared suite and the analysis that reads it. feed pushes audio through the suite's process,
// and tick lets the analysis look at the newest samples. The two are separate, so several ticks
// can read the same audio.
struct Fed
{
    std::unique_ptr<MeterSuiteEffect> suite = meterstest::preparedSuite();
    VisualiserFeatures features;
    double nowMs = 1000.0;

    // The same signal goes to left and right.
    void feed (const std::vector<float>& signal) { meterstest::run (*suite, signal, signal); }
    // Each tick moves the time on by a thirtieth of a second and starts from fresh inputs, so
    // tempo and beat position keep their defaults. A null effect stands for no input.
    void tick (const InsertEffect* effect)
    {
        VisualiserFeatures::Inputs in;
        in.effect = effect;
        in.nowMs = (nowMs += 1000.0 / 30.0);
        features.tick (in);
    }
    void tick() { tick (suite.get()); }
};
} // namespace

//==================================================================================================
TEST (VisualiserFeatures, aFullScaleToneRisesInFourTicksAndFallsByEighteenPercentATick)
{
    Fed f;
    f.feed (sine (1000.0, 1.0f, 9600));
    // The tone is fed once and each tick reads the same samples, so the climb comes from the
    // smoothing alone: band 35, where 1 kHz falls, is still under 0.99 after three ticks and over
    // it after the fourth.
    for (int i = 0; i < 3; ++i)
        f.tick();
    EXPECT_LT (f.features.band (35), 0.99f);
    f.tick();
    EXPECT_GT (f.features.band (35), 0.99f);
    EXPECT_LT (f.features.band (5), 0.05f) << "a 1 kHz tone leaves the bass bands alone";
    EXPECT_GT (f.features.mid, 0.0f);

    // Far more silence than the 2048 samples the analysis reads, so nothing of the tone is left
    // and the band can only fall, to 0.82 of its value in one tick.
    f.feed (std::vector<float> (9600, 0.0f));
    const float before = f.features.band (35);
    f.tick();
    EXPECT_NEAR (f.features.band (35), before * 0.82f, 1.0e-4f);
}

TEST (VisualiserFeatures, aToneAtMinus80dBFSGivesNothingAnywhere)
{
    Fed f;
    f.feed (sine (1000.0, dbToGain (-80.0f), 9600));
    // Ten ticks leave ample time for a slow rise to show; the bands must be exactly zero, not just
    // small.
    for (int i = 0; i < 10; ++i)
        f.tick();
    for (int b = 0; b < VisualiserFeatures::numBands; ++b)
        EXPECT_EQ (f.features.band (b), 0.0f) << "band " << b;
    // Too quiet to light a band is not the same as no input: the effect is there, so the flag
    // stays set.
    EXPECT_TRUE (f.features.hasInput);
}

TEST (VisualiserFeatures, withoutAnEffectEveryBandDecaysByPoint85ATick)
{
    Fed f;
    f.feed (sine (1000.0, 1.0f, 9600));
    f.tick();
    const float level = f.features.band (35);
    // The decay checks below would prove little on a level near zero, so the test stops here if
    // the band did not rise.
    ASSERT_GT (level, 0.5f);
    // Without an effect the factor is 0.85, a slower fall than the 0.82 used when the effect
    // delivers silence.
    f.tick (nullptr);
    EXPECT_FALSE (f.features.hasInput);
    EXPECT_NEAR (f.features.band (35), level * 0.85f, 1.0e-6f);
    f.tick (nullptr);
    EXPECT_NEAR (f.features.band (35), level * 0.85f * 0.85f, 1.0e-6f);

    // An effect whose ring was never prepared decays the same way but counts as input.
    auto unprepared = createMeterSuite();
    // The third decay step in a row: the level is now 0.85 cubed, about 0.614, of where it began.
    // hasInput follows the effect's presence, not whether there are samples to read.
    f.tick (unprepared.get());
    EXPECT_TRUE (f.features.hasInput);
    EXPECT_NEAR (f.features.band (35), level * 0.85f * 0.85f * 0.85f, 1.0e-6f);
}

TEST (VisualiserFeatures, theSmallestKickThatTriggersGivesTheEnvelopeOneThenItsDecay)
{
    // The quietest 60 Hz burst that lifts the bass over its running average plus the margin:
    // it triggers once, and the envelope then falls by 0.88 a tick while the bands fall.
    for (float db = -72.0f; db < 0.0f; db += 0.5f)
    {
        // A new suite and analysis for each level, so the running average of the bass starts from
        // the same state and earlier bursts cannot raise it.
        Fed f;
        f.feed (sine (60.0, dbToGain (db), 9600));
        f.tick();
        // The envelope is either set to exactly 1 by a trigger or, from a fresh start, still
        // exactly 0; a value in between would fail here.
        if (f.features.beatEnvelope < 1.0f)
        {
            EXPECT_EQ (f.features.beatEnvelope, 0.0f);
            continue;
        }
        // Silence lets the bass fall, so the kick cannot trigger again and the two ticks show the
        // decay alone: 0.88, then 0.88 * 0.88 = 0.7744.
        f.feed (std::vector<float> (9600, 0.0f));
        f.tick();
        EXPECT_FLOAT_EQ (f.features.beatEnvelope, 0.88f);
        f.tick();
        EXPECT_FLOAT_EQ (f.features.beatEnvelope, 0.7744f);
        EXPECT_GT (f.features.bass, 0.0f);
        EXPECT_LE (f.features.bass, 1.2f);
        // The first level that triggers is the smallest one, so the louder levels are not tried.
        return;
    }
    FAIL() << "no 60 Hz level triggered the beat";
}

TEST (VisualiserFeatures, aLoudKickSetsTheEnvelopeAndBassWithinRange)
{
    Fed f;
    f.feed (sine (60.0, 1.0f, 9600));
    f.tick();
    EXPECT_EQ (f.features.beatEnvelope, 1.0f);
    EXPECT_GT (f.features.bass, 0.5f);
    EXPECT_LE (f.features.bass, 1.2f);
    // A loud 60 Hz tone must not spill into the high bands.
    EXPECT_LT (f.features.high, 0.05f);
}

TEST (VisualiserFeatures, theRingIsReadAtAnyWriteCount)
{
    // The write counter is a running count: below 2048 and past 2^31 it is negative as a signed
    // number, and the newest samples are still the 2048 before it, modulo the ring.
    for (const int32_t written : { 1000, -3, std::numeric_limits<int32_t>::min() + 700 })
    {
        // The ring is written by hand, not through process, so that the write count can be set to
        // values that would take very long to reach.
        auto suite = createMeterSuite();
        suite->prepare (meterstest::rate, meterstest::block);
        auto& ring = suite->analyserRing;
        ASSERT_EQ (ring.size(), (size_t) InsertEffect::analyserRingLength);
        const auto tone = sine (1000.0, 1.0f, 2048);
        // Unsigned arithmetic wraps cleanly, and the mask keeps the index inside the 8192 slots.
        // For a count of 1000, 1000 - 2048 = -1048 lands on slot 7144, so the tone fills 7144 to
        // 8191 and goes on from 0 to 999.
        for (int i = 0; i < 2048; ++i)
            ring[(size_t) (((uint32_t) written - 2048u + (uint32_t) i) & 8191u)] = tone[(size_t) i];
        suite->analyserPos.store (written);

        VisualiserFeatures features;
        VisualiserFeatures::Inputs in;
        in.effect = suite.get();
        // The time stays the same over all four ticks, yet the band rises fully: the smoothing
        // counts ticks, not milliseconds.
        for (int i = 0; i < 4; ++i)
            features.tick (in);
        EXPECT_GT (features.band (35), 0.99f) << "write count " << written;
    }
}

TEST (VisualiserFeatures, aTickAllocatesNothing)
{
    Fed f;
    f.feed (sine (60.0, 0.5f, 9600));
    // One tick runs before the counting, so work done only the first time is not measured.
    f.tick();
    VisualiserUi::MonitorTempo reading;
    reading.bpm = 128.0f;
    reading.onsetCount = 3;
    reading.lastOnsetMs = 900.0;
    VisualiserFeatures::Inputs in;
    in.effect = f.suite.get();
    in.sourceTempo = reading;
    in.nowMs = 1000.0;
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           { f.features.tick (in); }),
               0);
    // Dropping the source reading moves the tick to the console's beat position, so both ways of
    // finding the beat are counted.
    in.sourceTempo.reset();
    in.beatPosition = 3.5;
    EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                           { f.features.tick (in); }),
               0);
}

//==================================================================================================
TEST (VisualiserTempo, theConsoleTempoIsKeptWithin30To300)
{
    // Tempos outside the range move to the nearer end, 20 to 30 and 400 to 300; NaN has no nearer
    // end and gives 120.
    const std::pair<float, float> cases[] = { { 20.0f, 30.0f }, { 400.0f, 300.0f }, { 128.0f, 128.0f }, { std::nanf (""), 120.0f } };
    for (const auto& [given, used] : cases)
    {
        // No effect is set: the tempo is worked out even when there is no sound to analyse.
        VisualiserFeatures features;
        VisualiserFeatures::Inputs in;
        in.programTempo = given;
        features.tick (in);
        EXPECT_FLOAT_EQ (features.tempoBpm, used) << given;
        EXPECT_FALSE (features.tempoLocked);
    }
}

TEST (VisualiserTempo, theConsoleBeatLandsWhereTheBeatPositionCrossedItsLastWholeNumber)
{
    VisualiserFeatures features;
    VisualiserFeatures::Inputs in;
    in.programTempo = 120.0f;
    in.beatPosition = 10.25;
    in.nowMs = 5000.0;
    features.tick (in);
    // Position 10.25 is a quarter beat past beat 10. At 120 BPM a beat lasts 500 ms, so beat 10
    // fell 125 ms before 5000.
    EXPECT_DOUBLE_EQ (features.beatTimeMs, 4875.0);

    // Stopped audio: the position stays, and so does the reference beat.
    in.nowMs = 9000.0;
    features.tick (in);
    // Reckoning back from the new time would give 8875; an unchanged position must not drag the
    // beat along with the clock.
    EXPECT_DOUBLE_EQ (features.beatTimeMs, 4875.0);
}

TEST (VisualiserTempo, sourceOnsetsNudgeTheBeatOnlyWhenClose)
{
    VisualiserFeatures features;
    VisualiserFeatures::Inputs in;
    VisualiserUi::MonitorTempo reading;
    reading.bpm = 120.0f; // a 500 ms beat
    reading.locked = true;
    reading.onsetCount = 1;
    reading.lastOnsetMs = 1000.0;
    in.sourceTempo = reading;
    features.tick (in);
    // The first onset has no earlier beat to be compared with, so its time is taken whole.
    EXPECT_DOUBLE_EQ (features.beatTimeMs, 1000.0);
    EXPECT_TRUE (features.tempoLocked);
    EXPECT_FLOAT_EQ (features.tempoBpm, 120.0f);

    // 0.1 beat late: the reference moves 0.35 of it.
    reading.onsetCount = 2;
    // Three beats after 1000 is 2500, and the onset at 2550 is 50 ms late. The reference moves by
    // 0.35 * 50 = 17.5 ms from where it stood; it does not jump ahead to the newer beat.
    reading.lastOnsetMs = 1000.0 + 3 * 500.0 + 50.0;
    in.sourceTempo = reading;
    features.tick (in);
    EXPECT_NEAR (features.beatTimeMs, 1017.5, 1.0e-9);

    // The same onset again is not taken twice.
    features.tick (in);
    // onsetCount tells a new onset from an old one: it is still 2, so the same 50 ms are not
    // applied again.
    EXPECT_NEAR (features.beatTimeMs, 1017.5, 1.0e-9);

    // 0.4 beat off: left alone.
    reading.onsetCount = 3;
    // Five beats after 1017.5 is 3517.5, so this onset is 200 ms, or 0.4 beat, off the grid. It is
    // too far away to count as the beat and must not pull the reference.
    reading.lastOnsetMs = 1017.5 + 5 * 500.0 + 200.0;
    in.sourceTempo = reading;
    features.tick (in);
    EXPECT_NEAR (features.beatTimeMs, 1017.5, 1.0e-9);

    // No tempo found: the console's tempo is used, the locked flag follows the reading.
    reading.bpm = 0.0f;
    // A bpm of 0 means that the reading has no tempo yet.
    reading.locked = false;
    in.sourceTempo = reading;
    in.programTempo = 90.0f;
    features.tick (in);
    EXPECT_FLOAT_EQ (features.tempoBpm, 90.0f);
    EXPECT_FALSE (features.tempoLocked);
}

TEST (VisualiserTempo, anOnsetWithoutATimeWaitsForTheNextTick)
{
    VisualiserFeatures features;
    VisualiserFeatures::Inputs in;
    VisualiserUi::MonitorTempo reading;
    reading.bpm = 120.0f;
    reading.onsetCount = 4;
    // The count says there has been an onset, but a time of 0 means its moment is not known yet.
    reading.lastOnsetMs = 0.0;
    in.sourceTempo = reading;
    features.tick (in);
    EXPECT_EQ (features.beatTimeMs, 0.0);
    // The count is still 4, so this works only if the earlier tick did not mark that onset as
    // taken.
    reading.lastOnsetMs = 2500.0;
    in.sourceTempo = reading;
    features.tick (in);
    EXPECT_EQ (features.beatTimeMs, 2500.0);
}

//==================================================================================================
TEST (VisualiserFrame, followingTheTempoThePulseReturnsToOneEveryBeatPeriod)
{
    // The period is 60000 / tempo with the tempo held to 30 to 300: 20 gives the 2000 ms of 30,
    // and 400 gives the 200 ms of 300.
    const std::pair<float, double> cases[] = { { 120.0f, 500.0 }, { 20.0f, 2000.0 }, { 30.0f, 2000.0 }, { 400.0f, 200.0 }, { 300.0f, 200.0 } };
    for (const auto& [tempo, period] : cases)
    {
        EXPECT_DOUBLE_EQ (VisualiserUi::beatPeriodMs (tempo), period) << tempo;
        VisualiserUi::TravelState state;
        VisualiserUi::FrameInputs in;
        in.followTempo = true;
        in.tempoBpm = tempo;
        in.beatTimeMs = 1000.0;
        for (int k = 1; k <= 3; ++k)
        {
            // Whole beats after the reference bring the pulse back to 1, however many have passed;
            // half a beat further on it has dropped to exp(-1.6), about 0.2.
            in.nowMs = 1000.0 + k * period;
            EXPECT_NEAR (VisualiserUi::advanceFrame (state, in).pulse, 1.0f, 1.0e-5f) << tempo << " beat " << k;
            in.nowMs = 1000.0 + (k + 0.5) * period;
            const auto half = VisualiserUi::advanceFrame (state, in);
            EXPECT_NEAR (half.pulse, std::exp (-1.6f), 1.0e-5f);
            EXPECT_NEAR (half.phase, 0.5f, 1.0e-5f);
        }
    }
}

TEST (VisualiserFrame, aFutureBeatStillGivesAPhaseBelowOne)
{
    VisualiserUi::TravelState state;
    VisualiserUi::FrameInputs in;
    in.followTempo = true;
    in.beatTimeMs = 1.0e6;
    // The hard case is a billionth of a millisecond before the beat: wrapping that tiny negative
    // phase by adding one can round to exactly 1.0 as a float, and the phase must stay below 1.
    for (const double now : { 0.0, 1.0e6 - 1.0e-9, 1.0e6 - 250.0, 1.0e6 - 0.5 })
    {
        in.nowMs = now;
        const auto beat = VisualiserUi::advanceFrame (state, in);
        EXPECT_GE (beat.phase, 0.0f) << now;
        EXPECT_LT (beat.phase, 1.0f) << now;
    }
}

TEST (VisualiserFrame, theHeardEnvelopeDrivesThePulseAndTravelGrowsAtMostATenthOfASecond)
{
    VisualiserUi::TravelState state;
    VisualiserUi::FrameInputs in;
    // followTempo is left alone here, so the pulse is the envelope itself and the phase is what is
    // missing to one, 1 - 0.6 = 0.4.
    in.beatEnvelope = 0.6f;
    in.intensity = 2.0f;
    in.nowMs = 10000.0;
    auto beat = VisualiserUi::advanceFrame (state, in);
    EXPECT_FLOAT_EQ (beat.pulse, 0.6f);
    EXPECT_FLOAT_EQ (beat.phase, 0.4f);
    EXPECT_EQ (state.travel, 0.0) << "the first frame has no time before it";

    in.nowMs += 16.0;
    VisualiserUi::advanceFrame (state, in);
    // Travel grows by the seconds passed times a speed that rises with intensity and pulse: 1 +
    // 2.5 * 2 * 0.6 = 4, so 16 ms add 0.064.
    EXPECT_NEAR (state.travel, 0.016 * (1.0 + 2.5 * 2.0 * 0.6), 1.0e-6);

    // A stall of 5 s adds no more than a tenth of a second's worth.
    const double before = state.travel;
    in.nowMs += 5000.0;
    VisualiserUi::advanceFrame (state, in);
    // The step is cut to 0.1 s, so at speed 4 the stall adds 0.4 and not 20, and the picture does
    // not leap.
    EXPECT_NEAR (state.travel - before, 0.1 * (1.0 + 2.5 * 2.0 * 0.6), 1.0e-6);

    // A clock that goes back adds nothing.
    const double after = state.travel;
    in.nowMs -= 100.0;
    VisualiserUi::advanceFrame (state, in);
    // A negative step counts as zero, so travel never runs backwards; the exact comparison shows
    // that not even a small amount was added.
    EXPECT_EQ (state.travel, after);
}
