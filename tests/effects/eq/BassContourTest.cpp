#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

TEST (BassContour, DescribesItselfAndKeepsThePersistentParameterOrder)
{
    auto fx = make (createBassContour);
    EXPECT_EQ (fx->typeCode(), 74);
    EXPECT_EQ (fx->name(), "Bass Contour");
    EXPECT_TRUE (fx->hasVisual());
    ASSERT_EQ (fx->numParams(), 7);
    const char* names[] = { "Level", "Drive", "Tune", "Mix", "AutoTrace", "Phase", "Solo" };
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ (fx->paramInfo (i)->name, names[i]);
    EXPECT_STREQ (fx->paramInfo (5)->choices, "Off|Invert");
    EXPECT_EQ (fx->paramInfo (3)->def, -6.0f);
    EXPECT_EQ (fx->paramInfo (2)->centre, 120.0f);
}

TEST (BassContour, SilenceStaysSilentWithNoReduction)
{
    auto fx = make (createBassContour);
    std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
    run (*fx, l, r);
    EXPECT_EQ (testkit::peak (l), 0.0);
    EXPECT_EQ (testkit::peak (r), 0.0);
    EXPECT_EQ (fx->reductionDb(), 0.0f);
}

// A DC level passes the low-pass at exactly 0 dB and has no ripple, so the band
// level is known: 20 log10 (c).
TEST (BassContour, ABandLevelTwelveDbOverTheThresholdSettlesToNineDbOfReduction)
{
    const float c = std::pow (10.0f, -12.0f / 20.0f);
    auto fx = make (createBassContour);
    std::vector<float> l (48000, c), r (48000, c);
    run (*fx, l, r);
    EXPECT_NEAR (fx->reductionDb(), -9.0f, 0.2f);
    const double wet = std::pow (10.0, -6.0 / 20.0) * std::pow (10.0, -9.0 / 20.0);
    EXPECT_NEAR (testkit::gainToDb (l.back() / c), testkit::gainToDb (1.0 + wet), 0.05);
}

TEST (BassContour, AutoTraceSettlesSixDbBelowASteadyLevel)
{
    auto fx = make (createBassContour);
    set (*fx, "AutoTrace", 1.0f);
    const float c = std::pow (10.0f, -30.0f / 20.0f); // below the fixed threshold: only tracking compresses it
    std::vector<float> l (480000, c), r (480000, c);
    run (*fx, l, r, 512);
    EXPECT_NEAR (fx->reductionDb(), -4.5f, 0.2f);
}

// Below the threshold nothing is compressed, so the output is the input plus
// (or, with Solo, only) the low band at the mix gain: x (1 + g H) or x g H, with H
// the two cascaded low-pass sections at "Tune" (phase included).
TEST (BassContour, BelowThresholdTheBandIsAddedAtTheMixGainAndPolarity)
{
    struct Case
    {
        const char* what;
        float solo, phase, mixDb;
        double frequencyHz;
    } cases[] = {
        { "defaults raise the low end", 0, 0, -6, 30 },
        { "solo passes only the band", 1, 0, -6, 20 },
        { "solo above tune is a fourth-order cut", 1, 0, 0, 1000 },
        { "invert at 0 dB cancels most of a low tone", 0, 1, 0, 15 },
        { "invert near tune", 0, 1, -6, 120 },
        { "a tone far above tune passes unchanged", 0, 0, -6, 4000 },
    };
    for (const auto& c : cases)
    {
        auto fx = make (createBassContour);
        set (*fx, "Solo", c.solo);
        set (*fx, "Phase", c.phase);
        set (*fx, "Mix", c.mixDb);
        const auto input = testkit::sine (c.frequencyHz, rate, 96000, 0.01f); // far below the threshold
        auto l = input, r = input;
        run (*fx, l, r);
        const std::span<const float> out (l.data() + 48000, 48000), in (input.data() + 48000, 48000);

        const auto lowPass = cookbook (Kind::lowPass, 120.0, rate, 0.7071).at (c.frequencyHz, rate);
        const auto band = std::pow (10.0, c.mixDb / 20.0) * (c.phase > 0.5f ? -1.0 : 1.0) * lowPass * lowPass;
        const double expectedDb = 20.0 * std::log10 (std::abs (c.solo > 0.5f ? band : 1.0 + band));
        EXPECT_NEAR (testkit::goertzelDb (out, c.frequencyHz, rate) - testkit::goertzelDb (in, c.frequencyHz, rate), expectedDb, 0.05)
            << c.what << " (expected " << expectedDb << " dB)";
    }
}
} // namespace
