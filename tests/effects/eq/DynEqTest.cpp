/*
 * Tests the dynamic EQ as a parametric EQ with extra rows: the shared part must match the plain EQ
 * row by row and bit by bit, and the dynamics are then checked on band 3 alone. The usual path is
 * to set band 3 up, run a steady 1 kHz tone, and compare the gain change the effect publishes with
 * the change measured in the output. Bands are named from 1 in the parameters but counted from 0
 * in the published readout, so "B3" is band 2 there.
 */
#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Analysis.h"
#include "tests/support/BlockRunner.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <random>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

// Cross-casts the effect to its readout interface, which the tests need for the published gain
// change. The result refers into the effect itself, so the effect must outlive it.
DynEq::Info& info (InsertEffect& fx)
{
    auto* i = dynamic_cast<DynEq::Info*> (&fx);
    EXPECT_NE (i, nullptr);
    return *i;
}

/** Band 3 as a 1 kHz bell whose dynamics follow a tone closely (fast attack, slow release). */
void setUpBand3 (InsertEffect& fx, float mode, float thresholdDb, float ratio, float rangeDb, float gainDb = 0.0f)
{
    set (fx, "B3 Freq", 1000.0f);
    set (fx, "B3 Q", 2.0f);
    set (fx, "B3 Gain", gainDb);
    set (fx, "B3 Dynamics", mode);
    set (fx, "B3 Threshold", thresholdDb);
    set (fx, "B3 Ratio", ratio);
    set (fx, "B3 Range", rangeDb);
    set (fx, "B3 Attack", 0.1f);
    // 0.1 ms and 2000 ms are the ends of the Attack and Release rows. The envelope rises to the
    // tone's peak almost at once and hardly falls between peaks, so the level read is close to the
    // peak level.
    set (fx, "B3 Release", 2000.0f);
}

TEST (DynamicEq, ParameterTableExtendsTheEqAndEndsAtTheKeySource)
{
    auto fx = make (createDynEqEffect);
    EXPECT_EQ (fx->typeCode(), 35);
    EXPECT_EQ (fx->name(), "Dynamic EQ");
    // 38 parametric EQ rows, six dynamics rows for each of six bands, and the key source: 38 + 36
    // + 1 = 75, so the last index is 74.
    ASSERT_EQ (fx->numParams(), 75);
    EXPECT_EQ (fx->keyParamIndex(), 74);

    std::unique_ptr<InsertEffect> eq;
    createEqEffect (eq);
    for (int i = 0; i < 38; ++i)
        EXPECT_STREQ (fx->paramInfo (i)->name, eq->paramInfo (i)->name) << i;

    // The dynamics rows of band b start at 38 + 6 (b - 1). Band 6 therefore runs from 68 to 73,
    // and checking the first and last of its rows pins the spacing of the blocks between.
    struct Row
    {
        int index;
        const char* name;
        float min, max, def;
        const char* unit;
        const char* section;
    } rows[] = {
        { 38, "B1 Dynamics", 0, 2, 0, "", "BAND 1" },
        { 39, "B1 Threshold", -60, 0, -24, "dB", "BAND 1" },
        { 40, "B1 Ratio", 1, 20, 3, ":1", "BAND 1" },
        { 41, "B1 Attack", 0.1f, 200, 12, "ms", "BAND 1" },
        { 42, "B1 Release", 10, 2000, 150, "ms", "BAND 1" },
        { 43, "B1 Range", 0, 24, 12, "dB", "BAND 1" },
        { 68, "B6 Dynamics", 0, 2, 0, "", "BAND 6" },
        { 73, "B6 Range", 0, 24, 12, "dB", "BAND 6" },
        { 74, "Key Source", 0, 6000, 0, "", "KEY" },
    };
    for (const auto& r : rows)
    {
        const auto* p = fx->paramInfo (r.index);
        ASSERT_NE (p, nullptr) << r.index;
        EXPECT_STREQ (p->name, r.name);
        EXPECT_EQ (p->min, r.min) << r.name;
        EXPECT_EQ (p->max, r.max) << r.name;
        EXPECT_EQ (p->def, r.def) << r.name;
        EXPECT_STREQ (p->unit, r.unit) << r.name;
        EXPECT_STREQ (p->section, r.section) << r.name;
    }
    EXPECT_STREQ (fx->paramInfo (38)->choices, "Off|Compress|Expand");
    EXPECT_EQ (fx->paramInfo (41)->step, 0.1f);
    EXPECT_TRUE (fx->paramInfo (74)->isKeySource());
    // A negative index falls back to row 0, unlike an index past the end, which gives null.
    EXPECT_EQ (fx->paramInfo (-1), fx->paramInfo (0));
}

// Regression: indices past the band table used to read beyond it.
TEST (DynamicEq, ParamInfoPastTheTableIsNull)
{
    auto fx = make (createDynEqEffect);
    for (int i : { 75, 76, 113, 1000 })
        EXPECT_EQ (fx->paramInfo (i), nullptr) << i;
}

TEST (DynamicEq, WithAllBandsOffItIsBitIdenticalToTheParametricEq)
{
    const uint32_t seed = 20261221;
    std::mt19937 rng (seed);
    auto dyn = make (createDynEqEffect);
    auto eq = make (createEqEffect);
    for (int i = 0; i < 38; ++i)
    {
        const auto* p = eq->paramInfo (i);
        const float v = std::uniform_real_distribution<float> (p->min, p->max) (rng);
        // Rows with a step of 1 or more are switches and lists, so the random value is rounded to
        // an entry: 2.6 on a slope row becomes 3. Continuous rows keep their fraction.
        const float stored = p->step >= 1.0f ? std::round (v) : v;
        eq->setParamClamped (i, stored);
        dyn->setParamClamped (i, stored);
    }
    // Leave the dynamics rows at their defaults but move thresholds: "Off" must ignore them.
    set (*dyn, "B2 Threshold", -60.0f);

    const auto input = testkit::whiteNoise (16384, seed, 0.5f);
    auto dl = input, dr = testkit::whiteNoise (16384, seed + 1, 0.5f);
    // The copies must be taken before either run, because processing overwrites its buffers.
    auto el = dl, er = dr;
    testkit::BlockRunner runner (512, seed);
    runner.run (dl, dr, [&] (float* l, float* r, int n)
                { dyn->process (l, r, n); });
    runner.run (el, er, [&] (float* l, float* r, int n)
                { eq->process (l, r, n); });
    EXPECT_TRUE (bitIdentical (dl, el)) << "seed " << seed;
    EXPECT_TRUE (bitIdentical (dr, er)) << "seed " << seed;
    // -1 and 6 lie just outside the six bands, and the readout must answer 0 there too.
    for (int b = -1; b <= 6; ++b)
        EXPECT_EQ (info (*dyn).dynamicGainDb (b), 0.0f) << b;
}

TEST (DynamicEq, ALoudInBandToneSettlesToThePredictedGainChange)
{
    // A 1 kHz tone at amplitude 0.5 (-6.02 dB) on band 3 at 1 kHz: the detector
    // passes it at 0 dB, so the change is min((level - threshold) x (1 - 1/ratio), range),
    // and the total band gain is limited to +-30 dB.
    const double levelDb = 20.0 * std::log10 (0.5);
    // Worked values: -6.02 dB is 23.98 dB over a threshold of -30, and x 0.75 gives 17.98 dB. With
    // -60 and 20:1 the change would be 53.98 x 0.95 = 51.3 dB, so the range holds it at 24. Adding
    // a band gain of -18 makes -42, which the total limit holds at -30. In the last row the tone
    // is under the threshold, so only the static 3 dB remains.
    struct Case
    {
        const char* what;
        float mode, thresholdDb, ratio, rangeDb, gainDb;
        double expectedChangeDb, expectedTotalDb;
    } cases[] = {
        { "compress 4:1", 1, -30, 4, 24, 0, -(levelDb + 30) * 0.75, -(levelDb + 30) * 0.75 },
        { "expand 4:1", 2, -30, 4, 24, 0, (levelDb + 30) * 0.75, (levelDb + 30) * 0.75 },
        { "range limits", 1, -60, 20, 24, 0, -24, -24 },
        { "total limited", 1, -60, 20, 24, -18, -24, -30 },
        { "below threshold", 1, -3, 4, 24, 3, 0, 3 },
    };

    for (const auto& c : cases)
    {
        auto fx = make (createDynEqEffect);
        setUpBand3 (*fx, c.mode, c.thresholdDb, c.ratio, c.rangeDb, c.gainDb);
        auto l = testkit::sine (1000.0, rate, 48000, 0.5f);
        auto r = l;
        run (*fx, l, r, 480);
        EXPECT_NEAR (info (*fx).dynamicGainDb (2), c.expectedChangeDb, 0.5) << c.what;
        // The last quarter second, after the gain has settled. It holds exactly 250 cycles of 48
        // samples, so the tone falls on a whole number of periods.
        const std::span<const float> tail (l.data() + 36000, 12000);
        EXPECT_NEAR (testkit::goertzelDb (tail, 1000.0, rate) - levelDb, c.expectedTotalDb, 0.5) << c.what;
        EXPECT_EQ (info (*fx).dynamicGainDb (0), 0.0f) << c.what;
    }
}

TEST (DynamicEq, TheKeyAloneDrivesTheBand)
{
    const double predictedDb = -(20.0 * std::log10 (0.5) + 30.0) * 0.75;
    // A quiet programme tone (far below threshold) and a loud key tone in the band.
    const auto programme = testkit::sine (1000.0, rate, 48000, 0.003f);
    const auto key = testkit::sine (1000.0, rate, 48000, 0.5f);

    struct Case
    {
        const char* what;
        bool withKey, monoKey;
        double expectedDb;
    } cases[] = { { "no key", false, false, 0.0 }, { "stereo key", true, false, predictedDb }, { "mono key", true, true, predictedDb } };

    for (const auto& c : cases)
    {
        auto fx = make (createDynEqEffect);
        setUpBand3 (*fx, 1, -30, 4, 24);
        auto l = programme, r = programme;
        for (size_t pos = 0; pos < l.size(); pos += 256)
        {
            const int n = (int) std::min<size_t> (256, l.size() - pos);
            const float* kl = c.withKey ? key.data() + pos : nullptr;
            // A null right key beside a valid left one means a mono key, which must give the same
            // change as the stereo key.
            const float* kr = c.withKey && ! c.monoKey ? key.data() + pos : nullptr;
            fx->processWithKey (l.data() + pos, r.data() + pos, kl, kr, n);
        }
        EXPECT_NEAR (info (*fx).dynamicGainDb (2), c.expectedDb, 0.5) << c.what;
        // Measured on the right channel, so the mono key case also proves that the right side is
        // reduced.
        const std::span<const float> tail (r.data() + 36000, 12000);
        EXPECT_NEAR (testkit::goertzelDb (tail, 1000.0, rate) - 20.0 * std::log10 (0.003), c.expectedDb, 0.5) << c.what;
    }
}

TEST (DynamicEq, SwitchingDynamicsOffDropsTheChangeAtOnce)
{
    auto fx = make (createDynEqEffect);
    setUpBand3 (*fx, 1, -30, 4, 24);
    auto l = testkit::sine (1000.0, rate, 9600, 0.5f);
    auto r = l;
    run (*fx, l, r);
    EXPECT_LT (info (*fx).dynamicGainDb (2), -10.0f);

    set (*fx, "B3 Dynamics", 0.0f);
    // One sample is enough to show the drop is immediate: with a 2 s release, the envelope alone
    // would still hold the reduction.
    std::vector<float> one (1, 0.0f), two (1, 0.0f);
    fx->process (one.data(), two.data(), 1);
    EXPECT_EQ (info (*fx).dynamicGainDb (2), 0.0f);
}

TEST (DynamicEq, ResetForgetsTheEnvelopeAndThePublishedChange)
{
    auto fx = make (createDynEqEffect);
    setUpBand3 (*fx, 1, -30, 4, 24); // 2 s release: the envelope would hold for a long time
    auto l = testkit::sine (1000.0, rate, 9600, 0.5f);
    auto r = l;
    run (*fx, l, r);
    ASSERT_LT (info (*fx).dynamicGainDb (2), -10.0f);

    fx->reset();
    EXPECT_EQ (info (*fx).dynamicGainDb (2), 0.0f);
    std::vector<float> sl (256, 0.0f), sr (256, 0.0f);
    // Silence after the reset must give exact zeros, so the filter memory has to be cleared along
    // with the envelope.
    fx->process (sl.data(), sr.data(), 256);
    EXPECT_EQ (info (*fx).dynamicGainDb (2), 0.0f);
    EXPECT_EQ (testkit::peak (sl), 0.0);
}

TEST (DynamicEq, AnIdleDynamicBandStaysActiveAtASmallGain)
{
    auto fx = make (createDynEqEffect);
    setUpBand3 (*fx, 1, -30, 4, 24);
    const auto input = testkit::whiteNoise (4096, 11, 0.001f); // far below threshold
    auto l = input, r = input;
    run (*fx, l, r);
    EXPECT_FALSE (bitIdentical (l, input)) << "the section runs at +0.01 dB rather than being bypassed";
    // +0.01 dB is a factor of 1.00115, so the difference can be about 59 dB under the input,
    // inside the 50 dB asked for.
    EXPECT_LT (testkit::differenceDb (l, input), testkit::rmsDb (input) - 50.0) << "and the change is tiny";
}
} // namespace
