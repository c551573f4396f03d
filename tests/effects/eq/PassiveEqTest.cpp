/*
 * Exercises the passive EQ insert by comparing its output with fixed sample values, with cookbook
 * curves or with a second instance. The effect colours the signal by an amount that grows with
 * level, so the tests that measure filter gain use very small tones or impulses. Filter memory and
 * gliding values survive between runs, so the order of runs within a test matters.
 */
#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

TEST (PassiveEq, DescribesItselfAndKeepsThePersistentParameterOrder)
{
    auto fx = make (createPassiveEq);
    EXPECT_EQ (fx->typeCode(), 57);
    EXPECT_EQ (fx->name(), "Passive EQ");
    EXPECT_FALSE (fx->hasVisual());
    ASSERT_EQ (fx->numParams(), 10);
    const char* names[] = { "Low Freq", "Low Boost", "Low Atten", "High Freq", "High Boost", "Bandwidth", "Atten Freq", "High Atten", "Output", "EQ In" };
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ (fx->paramInfo (i)->name, names[i]);
    EXPECT_STREQ (fx->paramInfo (3)->choices, "3 kHz|4 kHz|5 kHz|8 kHz|10 kHz|12 kHz|16 kHz");
    EXPECT_STREQ (fx->paramInfo (6)->choices, "5 kHz|10 kHz|20 kHz");
    EXPECT_EQ (fx->paramInfo (5)->def, 4.0f);
    // A choice index, not a frequency: 2 selects 60 Hz.
    EXPECT_EQ (fx->paramInfo (0)->def, 2.0f);
}

TEST (PassiveEq, DefaultColourationMapsOneTo1012)
{
    struct Case
    {
        float input;
        // The excess grows with the square of the level, 0.012 at 1.0 but 0.003 at 0.5, and keeps
        // the sign of the input.
        float expected;
    } cases[] = { { 1.0f, 1.012f }, { 0.5f, 0.503f }, { -1.0f, -1.012f }, { 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        auto fx = make (createPassiveEq);
        std::vector<float> l (32, c.input), r (32, c.input);
        fx->process (l.data(), r.data(), 32);
        EXPECT_NEAR (l[0], c.expected, 1.0e-6f) << c.input;
        EXPECT_NEAR (r[31], c.expected, 1.0e-6f) << c.input;
    }
}

// Gives the gain in dB at one frequency, as output level minus input level over the second half of
// a one-second tone; the first half lets the filters settle. The run also leaves its mark on the
// effect's filter memory.
double levelChangeAt (InsertEffect& fx, double frequencyHz)
{
    const auto input = testkit::sine (frequencyHz, rate, 48000, 0.01f); // small: colouration below 0.002 dB
    auto l = input, r = input;
    run (fx, l, r);
    const std::span<const float> out (l.data() + 24000, 24000), in (input.data() + 24000, 24000);
    return testkit::goertzelDb (out, frequencyHz, rate) - testkit::goertzelDb (in, frequencyHz, rate);
}

// Regression: the settings used to be summed into one integer key, so two
// different settings with the same sum kept the old coefficients.
TEST (PassiveEq, ASettingChangeWithACollidingOldKeyStillUpdatesTheFilters)
{
    struct Setting
    {
        float lowBoost, bandwidth, lowFreq, highAtten;
    };
    struct Case
    {
        const char* what;
        Setting before, after;
    } cases[] = {
        // int(10 x Low Boost) + 7 x int(10 x Bandwidth): 70 + 0 == 0 + 70.
        { "boost vs bandwidth", { 7.0f, 0.0f, 2.0f, 0.0f }, { 0.0f, 1.0f, 2.0f, 0.0f } },
        // Low frequency 30 Hz vs 20 Hz with Low Boost 1.0 (30 + 0 == 20 + 10).
        { "frequency vs boost", { 0.0f, 4.0f, 1.0f, 0.0f }, { 1.0f, 4.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        auto apply = [] (InsertEffect& fx, const Setting& s)
        {
            set (fx, "Low Boost", s.lowBoost);
            set (fx, "Bandwidth", s.bandwidth);
            set (fx, "Low Freq", s.lowFreq);
            set (fx, "High Atten", s.highAtten);
        };
        auto changed = make (createPassiveEq);
        apply (*changed, c.before);
        // The result is unused, but the run makes the effect work with the old setting first;
        // without it the change below would have nothing stale to keep.
        levelChangeAt (*changed, 40.0);
        apply (*changed, c.after);

        auto fresh = make (createPassiveEq);
        apply (*fresh, c.after);
        EXPECT_NEAR (levelChangeAt (*changed, 25.0), levelChangeAt (*fresh, 25.0), 0.01) << c.what;
    }
}

TEST (PassiveEq, KnobsAreHeardInTenthSteps)
{
    auto reference = make (createPassiveEq);
    auto moved = make (createPassiveEq);
    // Both instances get the same input history, so their filter memories stay equal and a
    // difference can only come from the knob.
    set (*reference, "High Boost", 2.0f);
    set (*moved, "High Boost", 2.0f);
    const auto input = testkit::whiteNoise (4096, 21, 0.3f);
    auto rl = input, rr = input, ml = input, mr = input;
    run (*reference, rl, rr);
    run (*moved, ml, mr);

    set (*moved, "High Boost", 2.05f);
    rl = rr = ml = mr = input;
    run (*reference, rl, rr);
    run (*moved, ml, mr);
    EXPECT_TRUE (bitIdentical (rl, ml)) << "2.05 truncates to the same step as 2.00";

    // In tenths, 2.05 is still step 20, while 2.1 is step 21.
    set (*moved, "High Boost", 2.1f);
    rl = rr = ml = mr = input;
    run (*reference, rl, rr);
    run (*moved, ml, mr);
    EXPECT_FALSE (bitIdentical (rl, ml));
}

TEST (PassiveEq, LowBoostAndAttenuationAreSlopeShelvesAtOneAnd22TimesTheFrequency)
{
    auto fx = make (createPassiveEq);
    set (*fx, "Low Freq", 2.0f); // 60 Hz
    set (*fx, "Low Boost", 10.0f);
    set (*fx, "Low Atten", 10.0f);
    set (*fx, "High Boost", 5.0f);
    set (*fx, "Bandwidth", 10.0f);
    set (*fx, "High Freq", 3.0f); // 8 kHz
    set (*fx, "Atten Freq", 2.0f); // shelf at 10 kHz
    set (*fx, "High Atten", 5.0f);
    // A small impulse keeps the colouration negligible; responseDb gets the same 0.001 so that
    // levels are read relative to it.
    const auto h = impulseResponse (*fx, 96000, 0.001f);
    for (double f : { 20.0, 60.0, 132.0, 1000.0, 8000.0, 15000.0 })
    {
        // 132 Hz is 2.2 times the 60 Hz setting. With the two low shelves at different
        // frequencies, boost and cut do not simply cancel; deep bass ends near 13.5 - 17.5 = -4
        // dB.
        const double expected = cookbook (Kind::lowShelf, 60.0, rate, slopeQ (13.5, 0.6), 13.5).magnitudeDb (f, rate)
                                + cookbook (Kind::lowShelf, 132.0, rate, slopeQ (-17.5, 0.6), -17.5).magnitudeDb (f, rate)
                                + cookbook (Kind::bell, 8000.0, rate, 1.8, 8.0).magnitudeDb (f, rate)
                                + cookbook (Kind::highShelf, 10000.0, rate, slopeQ (-8.0, 0.6), -8.0).magnitudeDb (f, rate);
        EXPECT_NEAR (responseDb (h, f, rate, 0.001), expected, 0.05) << f;
    }
}

TEST (PassiveEq, EqOutCrossFadesToTheDrySignalWhileOutputGainGlides)
{
    auto fx = make (createPassiveEq);
    set (*fx, "High Boost", 10.0f);
    const auto input = testkit::whiteNoise (4096, 4, 0.5f);
    auto l = input, r = input;
    run (*fx, l, r);

    set (*fx, "EQ In", 0.0f);
    l = r = input;
    run (*fx, l, r);
    // After ~4000 samples (40 time constants of 100 samples) only the dry path is left.
    const std::span<const float> out (l.data() + 3000, 1096), in (input.data() + 3000, 1096);
    // The limit also demands that the colouration is gone: an excess of 0.003 at a level of 0.5
    // would be far above -100 dB.
    EXPECT_LT (testkit::differenceDb (out, in), -100.0);

    set (*fx, "Output", -12.0f);
    std::vector<float> one (1, 1.0f), two (1, 1.0f);
    // One sample shows one glide step: the target gain is about 0.251, so the output moves from 1
    // to about 0.9985. With the EQ out, the input is no longer raised to 1.012.
    fx->process (one.data(), two.data(), 1);
    EXPECT_NEAR (one[0], 1.0f + (std::pow (10.0f, -12.0f / 20.0f) - 1.0f) * 0.002f, 1.0e-4f) << "0.2 % of the way per sample";
}
} // namespace
