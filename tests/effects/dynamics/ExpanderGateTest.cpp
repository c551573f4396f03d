/*
 * Checks the gate's open and closed states and the expander's gain curve on steady tones,
 * constants and noise. The two start from opposite ends: the gate closed, the expander fully open.
 * Gate tests that watch it close therefore open it first with a louder passage, while expander
 * tests give the gain time to fall before they read the tail. Silence from a closed gate is
 * checked as exact zeros, other levels within a tolerance.
 */
#include "effects/core/Biquad.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <gtest/gtest.h>

using dyntest::set;

namespace
{
constexpr double rate = 48000.0;
constexpr double toneHz = 2000.0; // 24 samples a period: sample peaks hit the amplitude

std::vector<float> concat (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Negative zero passes as well, since it compares equal to 0; a NaN does not.
bool allZero (std::span<const float> x)
{
    return std::all_of (x.begin(), x.end(), [] (float s)
                        { return s == 0.0f; });
}
} // namespace

TEST (Gate, RangeMinus80ClosesToExactSilenceAndReadsMinus80)
{
    auto fx = dyntest::make (createGate);
    set (*fx, "Release", 50.0f);
    // The loud half second opens the gate, so the silence later on shows that it closed and not
    // merely that it never opened. The tail checked begins a full second after the drop, long
    // after the 50 ms release.
    auto l = concat (testkit::sine (toneHz, rate, 24000, 0.1f), testkit::sine (toneHz, rate, 72000, 0.001f)); // -20 dB, then -60 dB
    auto r = l;
    dyntest::run (*fx, l, r);
    EXPECT_TRUE (allZero (dyntest::tail (l, 24000)));
    EXPECT_TRUE (allZero (dyntest::tail (r, 24000)));
    EXPECT_FLOAT_EQ (dyntest::readout (*fx, 0), -80.0f);
}

TEST (Gate, RangeJustAboveMinus80LeavesItsFloor)
{
    auto fx = dyntest::make (createGate);
    set (*fx, "Release", 50.0f);
    set (*fx, "Range", -79.8f);
    auto l = concat (testkit::sine (toneHz, rate, 24000, 0.1f), testkit::sine (toneHz, rate, 72000, 0.001f)), r = l;
    dyntest::run (*fx, l, r);
    // Only 0.2 dB above the end of the range, the gate must attenuate and not mute: the -60 dB
    // tone is left at about -139.8 dB, where the test before this one expects exact zeros.
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 24000), toneHz, rate) + 60.0, -79.8, 0.1);
    EXPECT_NEAR (dyntest::readout (*fx, 0), -79.8, 0.05);
}

TEST (Gate, KeyInsideTheHysteresisBandKeepsTheState)
{
    // Threshold -40, Hyst 4: the band is -44 .. -40 dB; the key sits at -42 dB.
    const auto hover = testkit::sine (toneHz, rate, 96000, (float) testkit::dbToGain (-42.0));

    {
        auto fx = dyntest::make (createGate); // starts closed and stays closed
        auto l = hover, r = hover;
        dyntest::run (*fx, l, r);
        // The whole buffer is checked, not just its tail, because a gate that started open would
        // let the first samples through.
        EXPECT_TRUE (allZero (l));
        EXPECT_FLOAT_EQ (dyntest::readout (*fx, 0), -80.0f);
    }
    {
        auto fx = dyntest::make (createGate); // opened by -30 dB, stays open for 2 s
        // 0.1 s at -30 dB is above the -40 dB threshold and opens the gate. The same -42 dB tone
        // that could not open it must then fail to close it, as it stays above -44 dB.
        auto l = concat (testkit::sine (toneHz, rate, 4800, (float) testkit::dbToGain (-30.0)), hover), r = l;
        dyntest::run (*fx, l, r);
        EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 48000), toneHz, rate), -42.0, 0.01);
        EXPECT_NEAR (dyntest::readout (*fx, 0), 0.0, 0.001);
    }
}

TEST (Gate, ExternalKeyDrivesTheReduction)
{
    auto fx = dyntest::make (createGate);
    const int n = 48000;
    auto l = testkit::sine (toneHz, rate, n, 0.5f), r = l; // loud enough to open on its own
    // Silence in the first half of the key must keep the gate shut although the input is at -6 dB;
    // a gate listening to its own input would open there.
    auto key = concat (testkit::constant (n / 2, 0.0f), testkit::sine (500.0, rate, n / 2, 0.5f));
    dyntest::run (*fx, l, r, 480, &key, &key);
    EXPECT_TRUE (allZero (std::span<const float> (l).first ((size_t) n / 2)));
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 12000), toneHz, rate), testkit::gainToDb (0.5), 0.01);
    EXPECT_NEAR (dyntest::readout (*fx, 0), 0.0, 0.001);
}

TEST (Gate, KeyListenOutputsTheFilteredKey)
{
    auto fx = dyntest::make (createGate);
    set (*fx, "Key Listen", 1.0f);
    set (*fx, "Key HP", 500.0f);
    set (*fx, "Key LP", 2000.0f);
    // Different seeds give each side its own key, so channels that were swapped or summed would
    // not match their references.
    const auto keyL = testkit::whiteNoise (4800, 21, 0.5f), keyR = testkit::whiteNoise (4800, 22, 0.5f);
    auto l = testkit::sine (toneHz, rate, 4800, 0.5f), r = l;
    // 333 does not divide 4800, so the run ends with a block of 138 samples and the key filters
    // must keep their state across uneven blocks.
    dyntest::run (*fx, l, r, 333, &keyL, &keyR);

    for (const auto* ch : { &keyL, &keyR })
    {
        dsp::Biquad hp, lp;
        hp.setCoefficients (dsp::rbj::highPass (500.0, rate));
        lp.setCoefficients (dsp::rbj::lowPass (2000.0, rate));
        std::vector<float> expected (ch->size());
        for (size_t i = 0; i < ch->size(); ++i)
            expected[i] = (float) lp.processSample (hp.processSample ((*ch)[i]));
        EXPECT_LT (testkit::differenceDb (ch == &keyL ? l : r, expected), -120.0);
    }
}

TEST (Gate, LookAheadDelaysTheAudio)
{
    auto fx = dyntest::make (createGate);
    set (*fx, "Threshold", -80.0f);
    set (*fx, "Lookahead", 2.0f);
    EXPECT_EQ (fx->latencySamples(), 96);
    auto l = concat (testkit::sine (toneHz, rate, 4800, 0.5f), testkit::impulse (1000, 100, 1.0f)), r = l;
    dyntest::run (*fx, l, r);
    // The position counts from the end of the sine: 100 for the impulse plus 96 of look-ahead. The
    // first 96 samples of this part still hold the delayed end of the sine at 0.5, which the
    // impulse at 1.0 stands above.
    EXPECT_EQ (testkit::impulseDelay (std::span<const float> (l).subspan (4800)), 196);
}

TEST (Expander, StaticCurveWithHardAndSoftKnee)
{
    struct Case
    {
        float knee, levelDb, expectedDb;
    };
    // Threshold -45, ratio 3 (r = 2): hard knee 2 x (level - threshold) below it;
    // soft knee -r (T + K/2 - level)^2 / 2K inside +-3 dB.
    const Case cases[] = {
        { 0.0f, -40.0f, 0.0f },
        { 0.0f, -45.0f, 0.0f },
        { 0.0f, -50.0f, -10.0f },
        { 0.0f, -60.0f, -30.0f },
        { 6.0f, -42.0f, 0.0f },
        { 6.0f, -45.0f, -1.5f },
        { 6.0f, -47.0f, -25.0f / 6.0f },
        { 6.0f, -55.0f, -20.0f },
        { 6.0f, -70.0f, -40.0f }, // -50 limited by Range 40
    };
    // At -47 dB with the 6 dB knee, T + K/2 - level is -42 + 47 = 5, so the gain is -2 x 25 / 12 =
    // -25/6 dB. At -55 dB the level is below the knee and the straight line applies: 2 x -10 = -20
    // dB.
    for (const auto& c : cases)
    {
        auto fx = dyntest::make (createExpander);
        set (*fx, "Knee", c.knee);
        set (*fx, "Detector", 0.0f); // peak: a constant key reads its level exactly
        // The expander starts open and falls at the release rate, so 20 ms leaves ample time to
        // settle within the half second rendered.
        set (*fx, "Release", 20.0f);
        const float level = (float) testkit::dbToGain (c.levelDb);
        auto l = testkit::constant (24000, level), r = l;
        dyntest::run (*fx, l, r);
        // With a constant input, dividing by the level gives the gain directly, whatever the
        // look-ahead delay.
        EXPECT_NEAR (testkit::gainToDb (l.back() / level), c.expectedDb, 0.05) << c.knee << " " << c.levelDb;
        EXPECT_NEAR (dyntest::readout (*fx, 0), c.expectedDb, 0.05) << c.knee << " " << c.levelDb;
    }
}

TEST (Expander, RangeZeroNeverChangesTheSignal)
{
    auto fx = dyntest::make (createExpander);
    set (*fx, "Range", 0.0f);
    // The output is compared exactly with the input, so the look-ahead delay has to be off.
    set (*fx, "Lookahead", 0.0f);
    const auto quiet = testkit::whiteNoise (24000, 9, 0.001f);
    auto l = quiet, r = quiet;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (l, quiet);
    EXPECT_EQ (dyntest::readout (*fx, 0), 0.0f);
}

TEST (Expander, UnlinkedChannelsAreExpandedSeparately)
{
    auto fx = dyntest::make (createExpander);
    set (*fx, "Link", 0.0f);
    set (*fx, "Lookahead", 0.0f);
    set (*fx, "Release", 20.0f);
    auto l = testkit::sine (toneHz, rate, 24000, 0.5f);
    // 35 dB under the -45 dB threshold, the slope would ask for 70 dB; the range stops it at 40,
    // which puts the output at -120 dB.
    auto r = testkit::sine (toneHz, rate, 24000, 0.0001f); // -80 dB: floored at -40
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 4800), toneHz, rate), testkit::gainToDb (0.5), 0.01);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (r, 4800), toneHz, rate), -80.0 - 40.0, 0.1);

    // Linked (100 %), the loud left channel holds the right one open.
    fx = dyntest::make (createExpander);
    set (*fx, "Lookahead", 0.0f);
    // The first run overwrote both buffers, so the tones are made again for the new effect.
    l = testkit::sine (toneHz, rate, 24000, 0.5f);
    r = testkit::sine (toneHz, rate, 24000, 0.0001f);
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (r, 4800), toneHz, rate), -80.0, 0.01);
}

TEST (Expander, ResetStartsFullyOpen)
{
    auto fx = dyntest::make (createExpander);
    set (*fx, "Lookahead", 0.0f);
    // Held for longer, this level would be pulled down by the full range; 16 samples catch the
    // gain before it has moved far. Without look-ahead, l[0] is the first input sample itself and
    // not the silence of an empty delay line.
    auto l = testkit::constant (16, 0.0001f), r = l;
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (l[0], 0.0001f, 0.0001f * 0.001f); // open on the first sample despite a -80 dB key
}
