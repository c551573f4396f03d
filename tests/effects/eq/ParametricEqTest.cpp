/*
 * Exercises the parametric EQ insert from the outside: settings go in by parameter name, noise or
 * an impulse is run through, and the result is compared bit for bit with the input or in dB with
 * cookbook filter curves. Each test builds its own effect, so no filter state or setting carries
 * over between tests. A run overwrites the buffers it is given.
 */
#include "tests/effects/eq/EqTestSupport.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace eqtest;

namespace
{
constexpr double rate = 48000.0;

TEST (ParametricEq, DescribesItselfAndKeepsThePersistentParameterOrder)
{
    auto fx = make (createEqEffect);
    EXPECT_EQ (fx->typeCode(), 3);
    EXPECT_EQ (fx->name(), "EQ");
    ASSERT_EQ (fx->numParams(), 38);
    // Position here is the parameter index. The shapes of bands 1 to 4 sit after Out Gain, at 23
    // to 26, and inserting a name anywhere but the end would shift the indices behind it.
    const char* names[] = { "HP On", "HP Freq", "HP Slope", "LP On", "LP Freq", "LP Slope", "B1 On", "B1 Freq",
                            "B1 Gain", "B1 Q", "B2 On", "B2 Freq", "B2 Gain", "B2 Q", "B3 On", "B3 Freq",
                            "B3 Gain", "B3 Q", "B4 On", "B4 Freq", "B4 Gain", "B4 Q", "Out Gain", "B1 Shape",
                            "B2 Shape", "B3 Shape", "B4 Shape", "B5 On", "B5 Freq", "B5 Gain", "B5 Q", "B6 On",
                            "B6 Freq", "B6 Gain", "B6 Q", "B5 Shape", "B6 Shape", "RTA" };
    for (int i = 0; i < 38; ++i)
        EXPECT_STREQ (fx->paramInfo (i)->name, names[i]) << i;

    const auto* slope = fx->paramInfo (2);
    EXPECT_STREQ (slope->choices, "12 dB/oct|24 dB/oct|36 dB/oct|48 dB/oct");
    EXPECT_EQ (slope->step, 1.0f);
    const auto* lpFreq = fx->paramInfo (4);
    EXPECT_EQ (lpFreq->def, 16000.0f);
    EXPECT_EQ (lpFreq->centre, 632.0f);
    const auto* q6 = fx->paramInfo (34);
    EXPECT_EQ (q6->def, 0.71f);
    EXPECT_EQ (q6->decimals, 2);
    EXPECT_EQ (fx->paramInfo (36)->def, 2.0f); // band 6 defaults to a high shelf
    EXPECT_EQ (fx->paramInfo (23)->def, 1.0f); // band 1 to a low shelf
    EXPECT_EQ (fx->getParam (32), 12000.0f);
    EXPECT_TRUE (fx->hasVisual());
}

TEST (ParametricEq, DefaultsAndSubThresholdGainsAreBitIdentical)
{
    struct Case
    {
        const char* what;
        // The two small gains bracket the point where a band starts to act. Below it the samples
        // must pass untouched; even a nearly flat filter would alter low bits by rounding.
        float b3GainDb;
        bool identical;
    } cases[] = { { "defaults", 0.0f, true }, { "0.004 dB", 0.004f, true }, { "0.006 dB", 0.006f, false } };

    for (const auto& c : cases)
    {
        auto fx = make (createEqEffect);
        set (*fx, "B3 Gain", c.b3GainDb);
        const auto input = testkit::whiteNoise (8192, 7, 0.5f);
        auto l = input, r = input;
        run (*fx, l, r, 100);
        EXPECT_EQ (bitIdentical (l, input), c.identical) << c.what;
        EXPECT_EQ (bitIdentical (r, input), c.identical) << c.what;
    }
}

TEST (ParametricEq, BandsMatchTheCookbookMagnitudeAtFiveFrequencies)
{
    struct Case
    {
        int band; // 1..6
        float shape; // as stored; rounded by the effect
        // Stored 0 gives a bell, 1 a low shelf and 2 a high shelf. The fractional rows pin the
        // rounding: 0.4 becomes 0, 1.4 becomes 1 and 1.6 becomes 2.
        Kind expected;
        double freqHz, gainDb, q;
    } cases[] = {
        { 1, 1.0f, Kind::lowShelf, 80.0, 6.0, 0.71 },
        { 2, 0.0f, Kind::bell, 250.0, -9.0, 1.0 },
        { 3, 0.0f, Kind::bell, 1000.0, 12.0, 4.0 },
        { 4, 2.0f, Kind::highShelf, 2500.0, -6.0, 0.71 },
        { 5, 0.0f, Kind::bell, 6000.0, 18.0, 10.0 },
        { 6, 2.0f, Kind::highShelf, 12000.0, 4.0, 0.71 },
        { 2, 1.4f, Kind::lowShelf, 200.0, -12.0, 2.0 },
        { 3, 1.6f, Kind::highShelf, 3000.0, 8.0, 0.5 },
        { 4, 0.4f, Kind::bell, 500.0, -18.0, 0.3 },
        { 5, 1.0f, Kind::lowShelf, 150.0, 3.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto fx = make (createEqEffect);
        set (*fx, bandParam (c.band, " Freq").c_str(), (float) c.freqHz);
        set (*fx, bandParam (c.band, " Gain").c_str(), (float) c.gainDb);
        set (*fx, bandParam (c.band, " Q").c_str(), (float) c.q);
        set (*fx, bandParam (c.band, " Shape").c_str(), c.shape);
        const auto h = impulseResponse (*fx, 96000);
        // The effect receives floats, so the reference takes Q and gain through the same rounding;
        // 0.71 as a float is not exactly 0.71 as a double.
        const auto reference = cookbook (c.expected, c.freqHz, rate, (double) (float) c.q, (double) (float) c.gainDb);
        for (double ratio : { 0.25, 0.7, 1.0, 1.4, 3.0 })
        {
            // Three times 12000 Hz would lie beyond the 24000 Hz Nyquist limit, hence the cap.
            const double f = std::min (c.freqHz * ratio, 21000.0);
            EXPECT_NEAR (responseDb (h, f, rate), reference.magnitudeDb (f, rate), 0.05)
                << "band " << c.band << " shape " << c.shape << " at " << f << " Hz";
        }
    }
}

TEST (ParametricEq, AllSixBandsAndFiltersMultiply)
{
    auto fx = make (createEqEffect);
    const float gains[6] = { 5.0f, -4.0f, 6.0f, -3.0f, 2.0f, -5.0f };
    for (int b = 0; b < 6; ++b)
        set (*fx, bandParam (b + 1, " Gain").c_str(), gains[b]);
    set (*fx, "HP On", 1.0f);
    set (*fx, "HP Freq", 40.0f);
    set (*fx, "LP On", 1.0f);
    set (*fx, "LP Slope", 1.0f);
    set (*fx, "Out Gain", -2.0f);
    const auto h = impulseResponse (*fx, 96000);

    // Only the gains were set above, so these tables restate each band's default frequency, shape
    // and Q and must follow any change to those defaults.
    const double freqs[6] = { 80, 250, 800, 2500, 6000, 12000 };
    const Kind kinds[6] = { Kind::lowShelf, Kind::bell, Kind::bell, Kind::bell, Kind::bell, Kind::highShelf };
    const double qs[6] = { 0.71, 1, 1, 1, 1, 0.71 };
    for (double f : { 60.0, 300.0, 1500.0, 7000.0, 15000.0 })
    {
        // Filters in series multiply, so their dB values add. Low-pass slope 1 is fourth order,
        // whose two Butterworth sections have Q 0.5412 and 1.3066; the high-pass keeps its default
        // single section.
        double expected = -2.0 + cookbook (Kind::highPass, 40.0, rate, 0.70710678).magnitudeDb (f, rate)
                          + cookbook (Kind::lowPass, 16000.0, rate, 0.5411961).magnitudeDb (f, rate)
                          + cookbook (Kind::lowPass, 16000.0, rate, 1.30656296).magnitudeDb (f, rate);
        for (int b = 0; b < 6; ++b)
            expected += cookbook (kinds[b], freqs[b], rate, (double) (float) qs[b], gains[b]).magnitudeDb (f, rate);
        EXPECT_NEAR (responseDb (h, f, rate), expected, 0.05) << f << " Hz";
    }
}

TEST (ParametricEq, HighPassSlopeSetsTwelveDbPerOctavePerSection)
{
    for (int slope = 0; slope <= 3; ++slope)
    {
        auto fx = make (createEqEffect);
        set (*fx, "HP On", 1.0f);
        set (*fx, "HP Freq", 1000.0f);
        set (*fx, "HP Slope", (float) slope);
        const auto h = impulseResponse (*fx, 48000);
        // Both probes lie below the corner, where the slope is nearly straight. At slope 0 they
        // read about -12.3 and -24.1 dB, a difference of 11.8, which the 0.5 dB tolerance admits.
        const double perOctave = responseDb (h, 500.0, rate) - responseDb (h, 250.0, rate);
        EXPECT_NEAR (perOctave, 12.0 * (slope + 1), 0.5) << "slope " << slope;
        // Butterworth: -3 dB at the corner whatever the order.
        EXPECT_NEAR (responseDb (h, 1000.0, rate), -3.01, 0.1) << "slope " << slope;
    }
}

TEST (ParametricEq, LowPassIsButterworthAtItsCorner)
{
    auto fx = make (createEqEffect);
    set (*fx, "LP On", 1.0f);
    set (*fx, "LP Freq", 2000.0f);
    set (*fx, "LP Slope", 3.0f);
    const auto h = impulseResponse (*fx, 48000);
    EXPECT_NEAR (responseDb (h, 2000.0, rate), -3.01, 0.1);
    EXPECT_NEAR (responseDb (h, 200.0, rate), 0.0, 0.01);
    EXPECT_LT (responseDb (h, 8000.0, rate), -90.0);
}

TEST (ParametricEq, AnalyserRingGetsTheMonoOutputAfterOutGain)
{
    std::unique_ptr<InsertEffect> fx;
    // Created directly, without the make helper, so that process runs before prepare has been
    // called.
    createEqEffect (fx);
    std::vector<float> l (16, 0.5f), r (16, 0.1f);
    fx->process (l.data(), r.data(), 16);
    EXPECT_TRUE (fx->analyserRing.empty()) << "no ring before prepare";

    fx->prepare (rate, 512);
    ASSERT_EQ (fx->analyserRing.size(), 8192u);
    EXPECT_EQ (fx->sampleRate.load(), rate);
    set (*fx, "Out Gain", 6.0f);
    set (*fx, "RTA", 0.0f); // the editor's switch; the feed runs regardless
    // Two slots before the end of the ring, so four samples must land in 8190, 8191, 0 and 1. The
    // position itself is not wrapped: it runs on to 8194.
    fx->analyserPos.store (8190);
    std::fill (l.begin(), l.end(), 0.5f);
    std::fill (r.begin(), r.end(), 0.1f);
    fx->process (l.data(), r.data(), 4);
    // Mono is the mean of 0.5 and 0.1, so 0.3, and 6 dB raises it to about 0.599. The first sample
    // already carries the full gain.
    const float expected = 0.3f * std::pow (10.0f, 6.0f / 20.0f);
    for (int k : { 8190, 8191, 0, 1 })
        EXPECT_FLOAT_EQ (fx->analyserRing[(size_t) k], expected) << k;
    EXPECT_EQ (fx->analyserPos.load(), 8194);
}

TEST (ParametricEq, PrepareAtANewRateStartsCleanAndUsesTheNewRate)
{
    auto fx = make (createEqEffect);
    set (*fx, "B3 Gain", 12.0f);
    set (*fx, "B3 Q", 4.0f);
    auto noise = testkit::whiteNoise (4096, 3);
    auto r = noise;
    run (*fx, noise, r);

    fx->prepare (96000.0, 512);
    const auto h = impulseResponse (*fx, 96000);
    // Coefficients kept from 48000 Hz would put the 800 Hz peak at 1600 Hz here.
    EXPECT_NEAR (responseDb (h, 800.0, 96000.0), 12.0, 0.05);
    // With empty filter memory, a biquad answers a unit impulse with b0 / a0 first; leftover noise
    // would add to it.
    EXPECT_NEAR (h[0], (float) (cookbook (Kind::bell, 800.0, 96000.0, 4.0, 12.0).b0 / cookbook (Kind::bell, 800.0, 96000.0, 4.0, 12.0).a0), 1.0e-6)
        << "first sample comes from cleared state";
}
} // namespace
