#include "effects/time/NoteDivisions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (NoteDivisions, ChoiceNamesMatchTheBeatTable)
{
    const auto names = juce::StringArray::fromTokens (noteDivisions::choices, "|", "");
    ASSERT_EQ (names.size(), noteDivisions::count);
    for (int i = 0; i < names.size(); ++i)
    {
        // "a/b" is a/b whole notes = 4a/b beats; "T" two thirds; "." one and a half.
        auto name = names[i];
        double factor = 1.0;
        if (name.endsWithChar ('T'))
            factor = 2.0 / 3.0;
        else if (name.endsWithChar ('.'))
            factor = 1.5;
        name = name.trimCharactersAtEnd ("T.");
        const double expected = 4.0 * name.upToFirstOccurrenceOf ("/", false, false).getDoubleValue()
                                / name.fromFirstOccurrenceOf ("/", false, false).getDoubleValue() * factor;
        EXPECT_FLOAT_EQ (noteDivisions::beats[(size_t) i], (float) expected) << names[i];
    }
}

TEST (NoteDivisions, ParameterValuesRoundAndClampToAnIndex)
{
    struct Case
    {
        float value;
        int index;
    };
    for (const Case c : { Case { 21.4f, 21 }, Case { -0.4f, 0 }, Case { 9.5f, 10 }, Case { 9.49f, 9 }, Case { 40.0f, 21 },
                          Case { -7.0f, 0 }, Case { std::nanf (""), 0 }, Case { INFINITY, 0 } })
        EXPECT_EQ (noteDivisions::indexFromParam (c.value), c.index) << c.value;
}

TEST (NoteDivisions, SyncedRatesAndDelayTimes)
{
    using namespace noteDivisions;
    EXPECT_DOUBLE_EQ (syncedRateHz (120.0f, beats[10]), 2.0); // 1/4
    EXPECT_DOUBLE_EQ (syncedRateHz (120.0f, beats[15]), 0.5); // 1/1
    EXPECT_DOUBLE_EQ (syncedRateHz (300.0f, beats[0]), 160.0); // 1/128: 5 beats/s over 1/32 beat
    EXPECT_NEAR (syncedRateHz (90.0f, beats[3]), 9.0, 1.0e-6); // 1/16T
    EXPECT_EQ (syncedRateHz (std::nanf (""), beats[10]), 0.0);

    EXPECT_FLOAT_EQ (syncedDelayMs (120.0f, beats[9]), 375.0f); // 1/8.
    EXPECT_FLOAT_EQ (syncedDelayMs (300.0f, beats[0]), 6.25f); // 1/128
    EXPECT_FLOAT_EQ (syncedDelayMs (30.0f, beats[21]), 180000.0f); // 512000 ms asked
    EXPECT_FLOAT_EQ (syncedDelayMs (1000.0f, beats[10]), 150.0f); // tempo clamped to 400
    EXPECT_FLOAT_EQ (syncedDelayMs (5.0f, beats[10]), 3000.0f); // tempo clamped to 20
    EXPECT_FLOAT_EQ (syncedDelayMs (400.0f, beats[0]), 4.6875f);
}

TEST (NoteDivisions, FreePhaseKeepsItsCyclePositionWhenReduced)
{
    const double increment = 0.37 / 48000.0 * 1000.0;
    double phase = 1023.9;
    phase = noteDivisions::advanceFreePhase (phase, 1000, increment);
    const double unreduced = 1023.9 + 1000 * increment;
    EXPECT_LT (phase, 1024.0);
    EXPECT_NEAR (phase - std::floor (phase), unreduced - std::floor (unreduced), 1.0e-9);

    // Sign kept: a negative phase stays negative (the remainder of truncating division).
    EXPECT_NEAR (noteDivisions::advanceFreePhase (-1030.25, 0, 0.0), -6.25, 1.0e-12);
    EXPECT_NEAR (noteDivisions::beatLockedPhase (6.0, noteDivisions::beats[15]), 1.5, 1.0e-12);
}

TEST (NoteDivisions, SyncedBlockPhaseStartsAtTheBeatAndStepsAtTheDivisionRate)
{
    // 1/4 at 120 BPM: 2 Hz, so 2 / 48000 cycles a sample; beat 6.5 is 6.5 cycles in.
    const auto quarter = noteDivisions::syncedBlockPhase (10.0f, 120.0f, 6.5, 48000.0);
    EXPECT_DOUBLE_EQ (quarter.start, 6.5);
    EXPECT_DOUBLE_EQ (quarter.increment, 2.0 / 48000.0);

    // 1/1 is four beats: beat 6 is one and a half cycles; 0.5 Hz at 120 BPM.
    const auto whole = noteDivisions::syncedBlockPhase (15.0f, 120.0f, 6.0, 44100.0);
    EXPECT_DOUBLE_EQ (whole.start, 1.5);
    EXPECT_DOUBLE_EQ (whole.increment, 0.5 / 44100.0);

    // No tempo or no beat position: the LFO stands still at phase 0.
    const auto stopped = noteDivisions::syncedBlockPhase (10.0f, std::nanf (""), std::nan (""), 48000.0);
    EXPECT_EQ (stopped.start, 0.0);
    EXPECT_EQ (stopped.increment, 0.0);
}
