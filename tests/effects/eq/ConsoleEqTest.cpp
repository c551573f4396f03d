/*
 * Drives the console EQ from outside: first its parameter table, then its audio path. Each test
 * builds a fresh effect at 48 kHz and, where sound matters, sets controls by name and either
 * compares samples exactly or measures a response from an impulse. The impulse tests leave Drive
 * at 0, since a tanh stage would make the response depend on level.
 */
#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

TEST (ConsoleEq, DescribesItselfAndKeepsThePersistentParameterOrder)
{
    auto fx = make (createConsoleEq);
    EXPECT_EQ (fx->typeCode(), 72);
    EXPECT_EQ (fx->name(), "Console EQ");
    EXPECT_FALSE (fx->hasVisual());
    ASSERT_EQ (fx->numParams(), 10);
    const char* names[] = { "EQ In", "Input Gain", "High Pass", "Low", "Low Freq", "Mid", "Mid Freq", "High", "Drive", "Output" };
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ (fx->paramInfo (i)->name, names[i]);
    EXPECT_STREQ (fx->paramInfo (2)->choices, "Off|50 Hz|80 Hz|160 Hz|300 Hz");
    EXPECT_STREQ (fx->paramInfo (6)->choices, "0.36 kHz|0.7 kHz|1.6 kHz|3.2 kHz|4.8 kHz|7.2 kHz");
    EXPECT_STREQ (fx->paramInfo (7)->section, "HIGH SHELF 12 kHz");
    EXPECT_EQ (fx->paramInfo (6)->def, 2.0f);
}

TEST (ConsoleEq, DefaultsPassAudioUnchanged)
{
    auto fx = make (createConsoleEq);
    const auto input = testkit::whiteNoise (8192, 5);
    auto l = input, r = input;
    // 77 does not divide 8192, so 106 full blocks (8162 samples) are followed by one of 30; uneven
    // block ends must not alter a sample either.
    run (*fx, l, r, 77);
    EXPECT_TRUE (bitIdentical (l, input));
    EXPECT_TRUE (bitIdentical (r, input));
}

TEST (ConsoleEq, DriveMapsThroughScaledTanhWithMakeUp)
{
    // The rows fit m tanh(k x) / k with k = 1 + 3d and m = 1 + d/2 for a drive d of 0 to 1. At
    // 100% an input of 1 gives 1.5 x 0.9993 / 4 = 0.3747, and a tiny input just gets m. At 0% the
    // stage must drop out, because tanh(1) is 0.76, not 1. EQ In at 0 leaves the drive working.
    struct Case
    {
        float drivePercent, eqIn, input;
        double expected;
    } cases[] = {
        { 100, 1, 1.0f, 0.3747 },
        { 100, 0, 1.0f, 0.3747 },
        { 100, 1, -1.0f, -0.3747 },
        { 100, 1, 0.001f, 0.0015 },
        { 50, 1, 1.0f, std::tanh (2.5) / 2.5 * 1.25 },
        { 0, 1, 1.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        auto fx = make (createConsoleEq);
        set (*fx, "Drive", c.drivePercent);
        set (*fx, "EQ In", c.eqIn);
        std::vector<float> l (64, c.input), r (64, c.input);
        fx->process (l.data(), r.data(), 64);
        EXPECT_NEAR (l[63], c.expected, std::abs (c.expected) * 2.0e-4) << c.drivePercent << "% in " << c.input;
        EXPECT_EQ (l[63], r[63]);
    }
}

TEST (ConsoleEq, HighPassIsEighteenDbPerOctaveButterworth)
{
    auto fx = make (createConsoleEq);
    set (*fx, "High Pass", 4.0f); // 300 Hz
    const auto h = impulseResponse (*fx, 96000);
    EXPECT_NEAR (responseDb (h, 300.0, rate), -3.01, 0.1);
    // 75 and 37.5 Hz are one octave apart and far below the 300 Hz corner, where the slope has
    // reached its final value.
    EXPECT_NEAR (responseDb (h, 75.0, rate) - responseDb (h, 37.5, rate), 18.0, 0.3);
    EXPECT_NEAR (responseDb (h, 5000.0, rate), 0.0, 0.01);
}

TEST (ConsoleEq, ShelvesAndBellAreCookbookFiltersWithQ09)
{
    auto fx = make (createConsoleEq);
    set (*fx, "Low", 8.0f);
    set (*fx, "Low Freq", 2.0f); // 110 Hz
    set (*fx, "Mid", -6.0f);
    set (*fx, "Mid Freq", 3.0f); // 3.2 kHz
    set (*fx, "High", 5.0f);
    set (*fx, "Input Gain", -4.0f);
    set (*fx, "Output", 2.0f);
    const auto h = impulseResponse (*fx, 96000);
    for (double f : { 50.0, 110.0, 1000.0, 3200.0, 15000.0 })
    {
        // -2 dB is Input Gain -4 plus Output +2; sections in series add in dB.
        const double expected = -2.0 + cookbook (Kind::lowShelf, 110.0, rate, 0.9, 8.0).magnitudeDb (f, rate)
                                + cookbook (Kind::bell, 3200.0, rate, 0.9, -6.0).magnitudeDb (f, rate)
                                + cookbook (Kind::highShelf, 12000.0, rate, 0.9, 5.0).magnitudeDb (f, rate);
        EXPECT_NEAR (responseDb (h, f, rate), expected, 0.05) << f;
    }
}

TEST (ConsoleEq, GainsWithinFiveThousandthsOfADbLeaveTheirSectionOut)
{
    for (float lowDb : { 0.004f, 0.006f })
    {
        auto fx = make (createConsoleEq);
        set (*fx, "Low", lowDb);
        const auto input = testkit::whiteNoise (4096, 9);
        auto l = input, r = input;
        run (*fx, l, r);
        EXPECT_EQ (bitIdentical (l, input), lowDb < 0.005f) << lowDb;
    }
}
} // namespace
