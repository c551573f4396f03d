/*
 * Runs whole signals through the Transposer and checks the result: reported latency against the
 * real delay, measured pitch against the requested one, and bounded output under wild parameter
 * values. Each case builds a freshly prepared effect, sets the parameters it needs and lets
 * runBlocks overwrite the input vectors, so a test that compares with its input copies it first.
 * The noise, tone and pitch comparisons leave out the early part of the render, before the delayed
 * signal has settled in.
 */
#include "effects/pitch/PitchEffects.h"
#include "tests/effects/pitch/PitchTestHelpers.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <limits>

using namespace pitchtest;

namespace
{
// The factory fills fx, so it has to run before prepare. The 512 frames given to prepare are the
// largest block any test here passes.
std::unique_ptr<InsertEffect> makeTransposer (double rate = 48000.0)
{
    std::unique_ptr<InsertEffect> fx;
    EXPECT_EQ (createTransposerEffect (fx), 5);
    fx->prepare (rate, 512);
    return fx;
}
} // namespace

TEST (Transposer, LatencyFollowsWindowAndEqualsTheImpulseDelay)
{
    const std::pair<float, int> cases[] { { 20.0f, 2715 }, { 50.0f, 2955 }, { 100.0f, 3568 } };
    for (auto [windowMs, expected] : cases)
    {
        auto fx = makeTransposer();
        EXPECT_EQ (fx->typeCode(), 32);
        EXPECT_EQ (fx->name(), "Transposer");
        setParam (*fx, "Window", windowMs);
        EXPECT_EQ (fx->latencySamples(), expected) << windowMs << " ms";
        // With the impulse at 6000 of 16384 samples, even the longest latency, 3568, puts it at
        // 9568, well inside the buffer.
        auto left = testkit::impulse (16384, 6000);
        auto right = left;
        runBlocks (*fx, left, right, 512);
        EXPECT_EQ (testkit::impulseDelay (left), 6000 + expected) << windowMs << " ms";
        EXPECT_NEAR (left[(size_t) (6000 + expected)], 1.0f, 1e-4f);
    }
}

TEST (Transposer, TransposeZeroAtFullMixIsTheDelayedInput)
{
    auto fx = makeTransposer();
    const int latency = fx->latencySamples();
    auto left = testkit::whiteNoise (48000, 3, 0.5f);
    auto right = testkit::whiteNoise (48000, 4, 0.5f);
    const auto inL = left, inR = right;
    runBlocks (*fx, left, right, 441);
    std::vector<float> got, want;
    // Starting at 8000 keeps i - latency positive and skips the start-up. The channels carry
    // different noise, so swapped channels fail too.
    for (size_t i = 8000; i < left.size(); ++i)
    {
        got.push_back (left[i]);
        want.push_back (inL[i - (size_t) latency]);
        got.push_back (right[i]);
        want.push_back (inR[i - (size_t) latency]);
    }
    EXPECT_LT (testkit::differenceDb (got, want), -90.0);
}

TEST (Transposer, ShiftsAcrossTheWholeRangeMeasureWithinHalfAPercent)
{
    const std::pair<float, float> shifts[] { { -12, -50 }, { -12, 0 }, { -7, 0 }, { -1, 0 }, { 0, 50 }, { 5, 0 }, { 12, 0 }, { 12, 50 } };
    for (auto [transpose, fine] : shifts)
    {
        auto fx = makeTransposer();
        setParam (*fx, "Transpose", transpose);
        setParam (*fx, "Fine", fine);
        auto left = harmonicTone (220.0, 48000.0, 48000);
        auto right = left;
        runBlocks (*fx, left, right, 512);
        // For -12 semitones and -50 cents this is 220 x 2^(-12.5 / 12), about 106.9 Hz, with a
        // tolerance of about 0.53 Hz.
        const double expected = 220.0 * std::exp2 ((transpose + fine / 100.0) / 12.0);
        const double measured = measuredHz (left, 48000.0, 9600);
        EXPECT_NEAR (measured, expected, 0.005 * expected) << transpose << " st " << fine << " ct";
    }
}

// Pins the unlimited pitch ratio: out-of-range or NaN values written straight
// into the parameters used to widen the kernel beyond its 52-tap rows.
TEST (Transposer, NonFiniteAndOutOfRangeParametersStayBoundedAndFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][4] { { nan, nan, nan, nan }, { 1e9f, 1e9f, 1e9f, 1e9f }, { -1e9f, -1e9f, -1e9f, -1e9f }, { 40.0f, 0.0f, 3.0f, 100.0f }, { std::numeric_limits<float>::infinity(), 0.0f, 50.0f, 100.0f } };
    for (const auto& values : cases)
    {
        auto fx = makeTransposer();
        // Stores directly into the parameters, past setParamClamped, so the effect itself has to
        // cope with the values.
        for (int i = 0; i < 4; ++i)
            fx->params[(size_t) i].store (values[i]);
        auto left = harmonicTone (300.0, 48000.0, 24000, 0.5f);
        auto right = left;
        const int latency = fx->latencySamples();
        // The bounds are the latencies of the 20 ms and 100 ms windows.
        EXPECT_GE (latency, 2715);
        EXPECT_LE (latency, 3568);
        const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                             { runBlocks (*fx, left, right, 512); });
        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (testkit::allFinite (left));
        EXPECT_LT (testkit::peak (left), 2.0);
    }
}

TEST (Transposer, MixZeroKeepsTheDryPathAlignedWithTheLatency)
{
    auto fx = makeTransposer();
    setParam (*fx, "Mix", 0);
    // With Mix at 0 this must stay inaudible: any wet leak would add a tone near 749 Hz, 500 x
    // 2^(7 / 12).
    setParam (*fx, "Transpose", 7);
    auto left = testkit::sine (500.0, 48000.0, 24000, 0.5f);
    auto right = left;
    const auto input = left;
    runBlocks (*fx, left, right, 512);
    const int latency = fx->latencySamples();
    std::vector<float> got (left.begin() + 8000, left.end());
    std::vector<float> want (input.begin() + 8000 - latency, input.end() - latency);
    // The dry path sits at the fractional latency (2954.93 samples), within
    // one sample of the reported one: a 500 Hz tone matches to about -33 dB.
    EXPECT_LT (testkit::differenceDb (got, want), -25.0);
}
