/*
 * Exercises the 32-band graphic EQ: its table, the gain at which a band starts to act, the bell
 * shapes, the separate right-channel bands and the analyser feed. Expected curves come from the
 * cookbook helpers, so the filters are judged against an independent design. Bands left at 0 dB
 * must drop out entirely, which is what lets several tests demand bit-identical output.
 */
#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

TEST (Eq32, DescribesItselfAndKeepsThePersistentParameterOrder)
{
    auto fx = make (createEq32Effect);
    EXPECT_EQ (fx->typeCode(), 33);
    EXPECT_EQ (fx->name(), "EQ 32");
    ASSERT_EQ (fx->numParams(), 69);
    // The rows sample the layout: 32 bands at 0 to 31, four common controls at 32 to 35, the
    // right-channel bands at 36 to 67 and RTA at 68. A right band sits 36 above its left twin, as
    // 1 kHz at 17 and R 1 kHz at 53 show.
    struct Row
    {
        int index;
        const char* name;
        const char* section;
    } rows[] = { { 0, "20 Hz", "BANDS" }, { 2, "31.5 Hz", "BANDS" }, { 17, "1 kHz", "BANDS" }, { 22, "3.15 kHz", "BANDS" }, { 31, "20 kHz", "BANDS" }, { 32, "Range", "EQ 32" }, { 33, "Q", "EQ 32" }, { 34, "Out Gain", "EQ 32" }, { 35, "Mode", "EQ 32" }, { 36, "R 20 Hz", "BANDS R" }, { 53, "R 1 kHz", "BANDS R" }, { 67, "R 20 kHz", "BANDS R" }, { 68, "RTA", "EQ 32" } };
    for (const auto& r : rows)
    {
        EXPECT_STREQ (fx->paramInfo (r.index)->name, r.name) << r.index;
        EXPECT_STREQ (fx->paramInfo (r.index)->section, r.section) << r.index;
    }
    EXPECT_STREQ (fx->paramInfo (32)->choices, "+-6 dB|+-12 dB|+-18 dB");
    EXPECT_STREQ (fx->paramInfo (35)->choices, "Single Stereo|Dual Mono");
    EXPECT_EQ (fx->paramInfo (33)->def, 4.3f);
    EXPECT_EQ (fx->paramInfo (32)->def, 1.0f);
    EXPECT_EQ (fx->paramInfo (69), nullptr);
}

TEST (Eq32, ABandEngagesAtOneHundredthOfADbAndNotBelow)
{
    struct Case
    {
        float gainDb;
        bool engaged;
    } cases[] = { { 0.0f, false }, { 0.009f, false }, { -0.009f, false }, { 0.01f, true }, { -0.01f, true } };

    for (const auto& c : cases)
    {
        auto fx = make (createEq32Effect);
        set (*fx, "1 kHz", c.gainDb);
        const auto input = testkit::sine (1000.0, rate, 48000, 0.5f);
        auto l = input, r = input;
        run (*fx, l, r);
        EXPECT_EQ (! bitIdentical (l, input), c.engaged) << c.gainDb;
        if (c.engaged)
        {
            const std::span<const float> tail (l.data() + 24000, 24000);
            // The tolerance of 0.002 dB is well under the 0.01 dB set, so the size and the sign of
            // this tiny gain are both proved.
            EXPECT_NEAR (testkit::goertzelDb (tail, 1000.0, rate) - testkit::goertzelDb (std::span (input).subspan (24000), 1000.0, rate), c.gainDb, 0.002);
        }
    }
}

TEST (Eq32, BandsAreCookbookBellsWithTheCommonQ)
{
    auto fx = make (createEq32Effect);
    set (*fx, "1 kHz", 6.0f);
    set (*fx, "125 Hz", -9.0f);
    auto h = impulseResponse (*fx, 96000);
    for (double f : { 100.0, 125.0, 900.0, 1000.0, 1260.0 })
    {
        const double expected = cookbook (Kind::bell, 1000.0, rate, 4.3f, 6.0).magnitudeDb (f, rate)
                                + cookbook (Kind::bell, 125.0, rate, 4.3f, -9.0).magnitudeDb (f, rate);
        EXPECT_NEAR (responseDb (h, f, rate), expected, 0.05) << f;
    }

    // A new Q recomputes every engaged band at the next block.
    set (*fx, "Q", 2.0f);
    // Clears what still rings in the filters, so the second impulse starts from rest; the settings
    // stay.
    fx->reset();
    h = impulseResponse (*fx, 96000);
    EXPECT_NEAR (responseDb (h, 1260.0, rate), cookbook (Kind::bell, 1000.0, rate, 2.0, 6.0).magnitudeDb (1260.0, rate), 0.05);
}

TEST (Eq32, DualMonoMakesTheRightChannelFollowTheRBands)
{
    auto fx = make (createEq32Effect);
    set (*fx, "R 1 kHz", 12.0f);
    const auto input = testkit::sine (1000.0, rate, 24000, 0.25f);
    auto l = input, r = input;
    run (*fx, l, r);
    EXPECT_TRUE (bitIdentical (r, input)) << "Single Stereo ignores the R bands";

    set (*fx, "Mode", 1.0f);
    // The first run worked in place, so both channels need the input again.
    l = input;
    r = input;
    run (*fx, l, r);
    const auto tail = [] (const std::vector<float>& x)
    { return std::span<const float> (x.data() + 12000, 12000); };
    // With Dual Mono the left channel follows only its own bands, which are all at 0 dB here.
    EXPECT_TRUE (bitIdentical (l, input));
    EXPECT_NEAR (testkit::goertzelDb (tail (r), 1000.0, rate) - testkit::goertzelDb (tail (input), 1000.0, rate), 12.0, 0.05);
}

TEST (Eq32, OutGainAndAnalyserFeed)
{
    auto fx = make (createEq32Effect);
    // Asserted rather than expected, because the ring is indexed below.
    ASSERT_EQ (fx->analyserRing.size(), 8192u);
    set (*fx, "Out Gain", -6.0f);
    std::vector<float> l (8, 0.4f), r (8, 0.2f);
    fx->process (l.data(), r.data(), 8);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_FLOAT_EQ (l[7], 0.4f * g);
    // The analyser receives the mean of both channels after the output gain: (0.4 + 0.2) / 2 =
    // 0.3, times g.
    EXPECT_FLOAT_EQ (fx->analyserRing[7], 0.3f * g);
    EXPECT_EQ (fx->analyserPos.load(), 8);
}
} // namespace
