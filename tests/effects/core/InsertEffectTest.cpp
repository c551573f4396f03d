/*
 * Exercises what InsertEffect and its helpers do for an effect: creation with defaults, clamped
 * parameter writes, restoring stored values, the keyed call and the level meters. PlainEffect is
 * the main subject, a small gain whose output can be worked out by hand and whose three-row table
 * supplies the ranges. Its two stored-layout overrides steer restoreStoredParams, and the remap
 * flag must be set before the restore to have an effect.
 */
#include "effects/core/InsertEffect.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/DummyEffect.h"
#include "tests/support/effects/EffectTestKit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// No default is 0, so a parameter that was never set cannot be mistaken for one holding its
// default.
constexpr ParamInfo plainParams[] = {
    { "Level", -60.0f, 12.0f, -6.0f, "dB", 0.0f, 1, "LEVEL", 0.1f, nullptr, -1, 0 },
    { "Steps", 0.0f, 4.0f, 2.0f, "", 0.0f, 0, "LEVEL", 1.0f, "A|B|C|D|E", -1, 0 },
    { "Width", 0.0f, 200.0f, 100.0f, "%", 0.0f, 0, "LEVEL", 0.0f, nullptr, -1, 0 },
};

/** A gain effect without a key parameter whose stored layout changed once: the
    first stored value of an old record is dropped, the rest move down by one. */
class PlainEffect final : public InsertEffect
{
public:
    int typeCode() const override { return 9002; }
    juce::String name() const override { return "Plain"; }
    int numParams() const override { return 3; }
    const ParamInfo* paramInfo (int index) const override { return &plainParams[index]; }
    // Neither the rate nor the block size matters to this effect; preparing it only clears its
    // memory.
    void prepare (double, int) override { reset(); }
    void reset() override { lastSample = 0.0f; }
    void process (float* left, float* right, int n) override
    {
        // Read once per call, so the gain is constant within a block. Level 0 gives exactly 1,
        // which the metering test relies on.
        const float g = std::pow (10.0f, getParam (0) / 20.0f);
        for (int i = 0; i < n; ++i)
        {
            // One sample of memory, so a wrong block boundary would show.
            const float l = left[i];
            // Only the left channel has memory. The right one is a pure gain, so its output peak
            // can be predicted directly.
            left[i] = g * (l + 0.5f * lastSample);
            right[i] *= g;
            lastSample = l;
        }
    }
    // Used when a record comes without a layout count: three stored values then give two to apply.
    int storedParamCount (int storedValues) const override { return storedValues - 1; }
    // With remap on, stored index 0 becomes -1, which the restore has to skip.
    int mapStoredParamIndex (int storedIndex) const override { return remap ? storedIndex - 1 : storedIndex; }

    bool remap = false;

private:
    float lastSample = 0.0f;
};

// Goes through createEffect, so the defaults are set as for any other effect, and then hands
// ownership over as the concrete type to give tests access to remap. The downcast is valid because
// the object was created as a PlainEffect.
std::unique_ptr<PlainEffect> makePlain()
{
    std::unique_ptr<InsertEffect> out;
    createEffect<PlainEffect> (out);
    return std::unique_ptr<PlainEffect> (static_cast<PlainEffect*> (out.release()));
}
} // namespace

TEST (InsertEffect, createdEffectHoldsDefaultsAndInitialBaseState)
{
    EXPECT_TRUE (testkit::freshEffectHoldsDefaults ([]
                                                    { return testkit::makeDummyEffect(); }));
    EXPECT_TRUE (testkit::freshEffectHoldsDefaults ([]
                                                    { return std::unique_ptr<InsertEffect> (makePlain().release()); }));

    std::unique_ptr<InsertEffect> out;
    // The result equals PlainEffect's numParams, not the size of the parameter storage.
    EXPECT_EQ (createEffect<PlainEffect> (out), 3);
    ASSERT_NE (out, nullptr);
    // -100 dB is the meters' reading for no signal; the metering test expects the same figure from
    // a block of NaN.
    EXPECT_FLOAT_EQ (out->outLevelDb.load(), -100.0f);
    EXPECT_EQ (out->historyCount.load(), 0u);
    EXPECT_FLOAT_EQ (out->reductionDb(), 0.0f);
}

TEST (InsertEffect, setParamClampedClampsToRangeAndTurnsNonFiniteIntoDefault)
{
    auto fx = makePlain();
    struct Case
    {
        int index;
        float value;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 0, -80.0f, -60.0f },
        { 0, 20.0f, 12.0f },
        { 0, 3.5f, 3.5f },
        { 0, nan, -6.0f },
        { 0, inf, -6.0f },
        { 0, -inf, -6.0f },
        { 1, -1.0f, 0.0f },
        { 1, 9.0f, 4.0f },
        { 1, nan, 2.0f },
        { 2, 250.0f, 200.0f },
        { 2, -nan, 100.0f },
    };
    for (const auto& c : cases)
    {
        fx->setParamsToDefaults();
        // 1 and 3 are inside the ranges and are not defaults. If a NaN were simply ignored, Level
        // would stay at 1 instead of returning to -6.
        fx->setParamClamped (c.index, c.index == 0 ? 1.0f : 3.0f); // leave the default first
        fx->setParamClamped (c.index, c.value);
        EXPECT_EQ (fx->getParam (c.index), c.expected) << "param " << c.index << " value " << c.value;
    }

    // Indices outside the table are ignored rather than written past it.
    fx->setParamsToDefaults();
    // One index below the table, the first one past its three rows, and the first one past
    // maxParams.
    fx->setParamClamped (-1, 5.0f);
    fx->setParamClamped (3, 5.0f);
    fx->setParamClamped (InsertEffect::maxParams, 5.0f);
    // Slot 3 can be read but has no row in the table, so it must still hold 0.
    EXPECT_EQ (fx->getParam (3), 0.0f);
}

TEST (InsertEffect, restoreAppliesOnlyTheFirstNumParamsValues)
{
    auto fx = makePlain();
    const float stored[] = { 1.0f, 3.0f, 50.0f, 7.0f, 8.0f };
    // Five values are on offer and the layout count is five as well, so the only limit left is the
    // effect's own three parameters.
    restoreStoredParams (*fx, stored, 5, 5);
    EXPECT_EQ (fx->getParam (0), 1.0f);
    EXPECT_EQ (fx->getParam (1), 3.0f);
    EXPECT_EQ (fx->getParam (2), 50.0f);
    EXPECT_EQ (fx->getParam (3), 0.0f); // beyond the table: untouched
    EXPECT_EQ (fx->getParam (4), 0.0f);
}

TEST (InsertEffect, restoreClampsEveryValueAndSkipsNegativeTargets)
{
    auto fx = makePlain();
    fx->remap = true; // stored 0 -> dropped, stored i -> i - 1
    const float stored[] = { 5.0f, 99.0f, std::numeric_limits<float>::quiet_NaN(), 300.0f };
    // Only stored indices 0 to 2 are visited, because numParams is 3. Index 0 maps to -1 and is
    // dropped, 1 goes to Level and 2 to Steps.
    restoreStoredParams (*fx, stored, 4, 4);
    EXPECT_EQ (fx->getParam (0), 12.0f); // stored 1, clamped to max
    EXPECT_EQ (fx->getParam (1), 2.0f); // stored 2 (NaN) gives the default
    // Had the 300 been applied, it would have been clamped to 200, so 100 shows that Width was
    // left at its default.
    EXPECT_EQ (fx->getParam (2), 100.0f); // stored 3 is not among the first numParams values
}

TEST (InsertEffect, restoreWithoutLayoutCountAppliesStoredParamCountValues)
{
    auto fx = makePlain();
    const float stored[] = { 1.0f, 3.0f, 50.0f };
    restoreStoredParams (*fx, stored, 3, 0); // storedParamCount (3) = 2
    EXPECT_EQ (fx->getParam (0), 1.0f);
    EXPECT_EQ (fx->getParam (1), 3.0f);
    // The third stored value, 50, is held back and Width keeps its default.
    EXPECT_EQ (fx->getParam (2), 100.0f);
}

TEST (InsertEffect, processWithKeyWithoutKeyParameterEqualsProcess)
{
    auto a = makePlain();
    auto b = makePlain();
    // Both instances start from the same cleared state, so any difference comes from the call
    // used.
    a->prepare (48000.0, 64);
    b->prepare (48000.0, 64);
    auto inL = testkit::whiteNoise (64, 3), inR = testkit::whiteNoise (64, 4);
    auto aL = inL, aR = inR, bL = inL, bR = inR;
    const auto key = testkit::sine (1000.0, 48000.0, 64);
    a->process (aL.data(), aR.data(), 64);
    // The key is a strong sine unlike the input, so it would show if it leaked into the result.
    b->processWithKey (bL.data(), bR.data(), key.data(), key.data(), 64);
    EXPECT_EQ (aL, bL);
    EXPECT_EQ (aR, bR);
}

TEST (InsertEffect, processMeteredPeaksFindTheLargestMagnitudeAnywhereAndPassOverNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // The lengths run from a single sample to 67, so the peak and the NaN fall at the start,
        // in the middle and in the last few samples of a block.
        int length, peakAt, nanAt; // nanAt -1: none; peakAt -1: every sample NaN; 12, 1, 5: a NaN after the peak in its lane
    };
    for (const auto& c : { Case { 1, 0, -1 }, Case { 3, 2, -1 }, Case { 8, 5, 0 }, Case { 64, 0, 63 }, Case { 67, 66, 3 }, Case { 7, 4, 6 }, Case { 12, 1, 5 },
                           Case { 5, -1, -1 } })
    {
        auto fx = makePlain();
        fx->setParamClamped (0, 0.0f); // unity gain: the right channel passes unchanged
        fx->prepare (48000.0, 128);
        std::vector<float> left ((size_t) c.length, 0.0f), right ((size_t) c.length);
        for (int i = 0; i < c.length; ++i)
            right[(size_t) i] = c.peakAt < 0 ? nan : (i % 2 == 0 ? 0.1f : -0.2f);
        // Negative on purpose: a maximum taken without the magnitude would stop at the 0.1 of the
        // background.
        if (c.peakAt >= 0)
            right[(size_t) c.peakAt] = -0.75f;
        // Written after the peak, but no case puts both at the same index, so the peak always
        // survives.
        if (c.nanAt >= 0)
            right[(size_t) c.nanAt] = nan;

        // The null pointers mean that no key is supplied. The left input is silent, so the input
        // level comes from the right channel alone.
        fx->processMetered (left.data(), right.data(), nullptr, nullptr, c.length);
        const float expected = c.peakAt < 0 ? 0.0f : 0.75f;
        EXPECT_EQ (fx->outPeakR.load(), expected) << c.length << " samples, peak at " << c.peakAt;
        // A peak of 0.75 reads about -2.5 dB. With nothing but NaN the peak stays 0 and the level
        // rests on the -100 dB floor.
        EXPECT_NEAR (fx->inLevelDb.load(), c.peakAt < 0 ? -100.0f : 20.0f * std::log10 (0.75f), 1e-4f) << c.length << " samples";
    }
}
