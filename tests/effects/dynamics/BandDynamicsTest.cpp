/*
 * Measures the band-based dynamics effects against references worked out here: a band split built
 * from single biquads, knee figures for steady levels, and the combined response of a row of
 * peaking cuts. A test makes an effect, sets parameters by name, processes the left and right
 * buffers in place, then compares the buffers or reads the effect's display value through
 * dyntest::readout. An effect keeps its state from one run to the next, and the tests on mode,
 * width and mains detection depend on that. Where a test needs a clean start, it makes a new
 * effect.
 */
#include "effects/core/Biquad.h"
#include "effects/dynamics/DynamicsEffects.h"
#include "tests/effects/dynamics/DynamicsTestUtil.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

using dyntest::set;

namespace
{
constexpr double rate = 48000.0;

/** The multiband split as a reference: fourth-order Linkwitz-Riley pairs in a
    plain tree, rounded to single precision between biquads. */
std::array<std::vector<float>, 4> referenceBands (const std::vector<float>& x, double f1, double f2, double f3)
{
    // Two biquads with equal coefficients in series give the fourth-order slope. They are created
    // inside the call, so each pass starts from zero state just as a new effect does.
    auto pass = [] (const std::vector<float>& in, const dsp::BiquadCoefficients& c)
    {
        dsp::Biquad a, b;
        a.setCoefficients (c);
        b.setCoefficients (c);
        std::vector<float> out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = (float) b.processSample ((float) a.processSample (in[i]));
        return out;
    };
    // rest1 is everything above f1 and rest2 everything above f2. Each band is cut from what the
    // previous split left over, so the low band does not pass through the filters of the higher
    // splits.
    const auto rest1 = pass (x, dsp::rbj::highPass (f1, rate));
    const auto rest2 = pass (rest1, dsp::rbj::highPass (f2, rate));
    // The order is low, low-mid, mid, high; soloNames must keep the same order because one index
    // is used for both.
    return { pass (x, dsp::rbj::lowPass (f1, rate)), pass (rest1, dsp::rbj::lowPass (f2, rate)),
             pass (rest2, dsp::rbj::lowPass (f3, rate)), pass (rest2, dsp::rbj::highPass (f3, rate)) };
}

// At ratio 1 the slope 1 / ratio - 1 is 0, so no level causes gain reduction and only the band
// split remains to be measured.
void setAllRatiosToOne (InsertEffect& fx)
{
    for (const char* name : { "Low Ratio", "LowMid Ratio", "Mid Ratio", "High Ratio" })
        set (fx, name, 1.0f);
}

constexpr std::array<const char*, 4> soloNames { "Low Solo", "LowMid Solo", "Mid Solo", "High Solo" };
} // namespace

TEST (MultibandComp, OverlappingCrossoversAreSpreadBy20Hz)
{
    const auto in = testkit::whiteNoise (9600, 31, 0.5f);
    // The settings below ask for 500, 120 and 500 Hz. The second is raised to 500 + 20 = 520 and
    // the third to 520 + 20 = 540.
    const auto expected = referenceBands (in, 500.0, 520.0, 540.0);
    for (size_t band = 0; band < 4; ++band)
    {
        // A new effect per band, so that only one solo is on and the filters start from zero like
        // the reference.
        auto fx = dyntest::make (createMultibandComp);
        set (*fx, "Low / Low-Mid", 500.0f);
        set (*fx, "Low-Mid / Mid", 120.0f);
        set (*fx, "Mid / High", 500.0f);
        setAllRatiosToOne (*fx);
        set (*fx, soloNames[band], 1.0f);
        auto l = in, r = in;
        dyntest::run (*fx, l, r);
        EXPECT_LT (testkit::differenceDb (l, expected[band]), -120.0) << "band " << band;
        EXPECT_LT (testkit::differenceDb (r, expected[band]), -120.0) << "band " << band;
    }
}

TEST (MultibandComp, UnityRatiosGiveThePlainBandSumAndMixZeroTheInput)
{
    const auto in = testkit::whiteNoise (9600, 32, 0.5f);
    // No crossover is set in this test, so these are the frequencies the effect has to use by
    // default.
    const auto bands = referenceBands (in, 120.0, 500.0, 3000.0);
    std::vector<float> sum (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        sum[i] = bands[0][i] + bands[1][i] + bands[2][i] + bands[3][i];

    auto fx = dyntest::make (createMultibandComp);
    setAllRatiosToOne (*fx);
    auto l = in, r = in;
    dyntest::run (*fx, l, r);
    EXPECT_LT (testkit::differenceDb (l, sum), -110.0);
    EXPECT_GT (testkit::differenceDb (l, in), -40.0); // no all-pass compensation: not a copy of the input

    fx = dyntest::make (createMultibandComp);
    // With Mix at 0 the extreme band gain and threshold must not reach the output at all, hence
    // the exact comparison.
    set (*fx, "Mix", 0.0f);
    set (*fx, "Low Gain", 24.0f);
    set (*fx, "High Thresh", -48.0f);
    l = in;
    r = in;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (l, in);
    EXPECT_EQ (r, in);
}

TEST (MultibandComp, SoftKneeAroundTheBandThreshold)
{
    // A constant level passes only the low band, where it reads exactly.
    struct Case
    {
        float levelDb, expectedDb;
    };
    // 1 / 2.5 - 1 = -0.6, the gain change in dB for each dB above the threshold.
    const float slope = 1.0f / 2.5f - 1.0f; // "Low Ratio" 2.5, "Low Thresh" -24
    // 3 dB below the threshold the knee has not begun, giving 0. At the threshold a 6 dB wide knee
    // gives (0 + 3)² / 12 = 0.75 dB of effective overshoot, so -0.45 dB. At 10 dB above, the knee
    // is passed and the result is -6 dB.
    for (const auto& c : { Case { -27.0f, 0.0f }, Case { -24.0f, slope * 0.75f }, Case { -14.0f, slope * 10.0f } })
    {
        auto fx = dyntest::make (createMultibandComp);
        const float level = (float) testkit::dbToGain (c.levelDb);
        // Two seconds give the filters and the detector time to settle, so the last sample shows
        // the final gain.
        auto l = testkit::constant (96000, level), r = testkit::constant (96000, 0.0f);
        dyntest::run (*fx, l, r);
        EXPECT_NEAR (testkit::gainToDb (l.back() / level), c.expectedDb, 0.01) << c.levelDb;
        EXPECT_NEAR (dyntest::readout (*fx, 0), c.expectedDb, 0.01) << c.levelDb; // left bands only
    }

    auto fx = dyntest::make (createMultibandComp); // the right channel alone leaves the reading at 0
    auto l = testkit::constant (48000, 0.0f), r = testkit::constant (48000, 0.5f);
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 0), 0.0f);
    // The right channel is still compressed although the reading says 0. By the slope above, 0.5
    // (-6 dB, 18 dB over) should end near 0.14, so 0.45 is a loose limit.
    EXPECT_LT (r.back(), 0.45f);
}

TEST (MultibandComp, SoloingLowAndHighPassesOnlyThoseBands)
{
    const auto in = testkit::whiteNoise (9600, 33, 0.5f);
    const auto bands = referenceBands (in, 120.0, 500.0, 3000.0);
    // Several solos add up: the output is the sum of the chosen bands, not just the last one
    // selected.
    std::vector<float> expected (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        expected[i] = bands[0][i] + bands[3][i];
    auto fx = dyntest::make (createMultibandComp);
    setAllRatiosToOne (*fx);
    set (*fx, "Low Solo", 1.0f);
    set (*fx, "High Solo", 1.0f);
    auto l = in, r = in;
    dyntest::run (*fx, l, r);
    EXPECT_LT (testkit::differenceDb (l, expected), -110.0);
}

TEST (MultibandComp, ASoloSwitchedBetweenBlocksAppliesFromTheNextBlock)
{
    // The band settings are kept from block to block while no parameter moves.
    const auto in = testkit::whiteNoise (9600, 34, 0.5f);
    const auto bands = referenceBands (in, 120.0, 500.0, 3000.0);
    constexpr size_t half = 4800;
    // The maximum block equals half the signal, so each process call below is exactly one block.
    auto fx = dyntest::make (createMultibandComp, rate, (int) half);
    setAllRatiosToOne (*fx);
    auto l = in, r = in;
    // Called directly instead of through dyntest::run, which puts the solo change precisely on the
    // boundary between two blocks.
    fx->process (l.data(), r.data(), (int) half);
    set (*fx, "Low Solo", 1.0f);
    fx->process (l.data() + half, r.data() + half, (int) half);
    std::vector<float> expected (in.size());
    // The switch is a hard one at sample 4800 with no fade. The reference bands come from one
    // uninterrupted pass, so the low band's filters must carry their state across the change.
    for (size_t i = 0; i < in.size(); ++i)
        expected[i] = i < half ? bands[0][i] + bands[1][i] + bands[2][i] + bands[3][i] : bands[0][i];
    EXPECT_LT (testkit::differenceDb (l, expected), -110.0);
}

namespace
{
/** 6 kHz in cosine phase: at a 6 kHz band centre the band-pass leaves it
    unshifted, so the detector sees the amplitude every four samples. */
std::vector<float> sibilantTone (int n, float amplitude)
{
    return testkit::sine (6000.0, rate, n, amplitude, 0.5 * 3.14159265358979323846);
}
} // namespace

TEST (DeEsser, KneeFiguresAtAndAboveTheThreshold)
{
    struct Case
    {
        float overDb, expectedDb;
    };
    // The figures fit a 4 dB wide knee with full limiting above it: 0 dB over gives 2² / 8 = 0.5,
    // 2 dB over gives 4² / 8 = 2, and 10 dB over gives 10. At 20 dB over, the reduction stops at
    // 12, with Range left at its default.
    for (const auto& c : { Case { 0.0f, -0.5f }, Case { 2.0f, -2.0f }, Case { 10.0f, -10.0f }, Case { 20.0f, -12.0f } })
    {
        auto fx = dyntest::make (createDeEsser);
        set (*fx, "Frequency", 6000.0f);
        set (*fx, "Mode", 1.0f); // Wide
        set (*fx, "Attack", 10.0f);
        set (*fx, "Release", 200.0f);
        // The tone stays at -20 dB and the threshold moves instead: 10 dB over means a threshold
        // of -30.
        set (*fx, "Threshold", -20.0f - c.overDb);
        auto l = sibilantTone (24000, 0.1f), r = l; // -20 dB
        dyntest::run (*fx, l, r);
        // Adding 20 removes the tone's own level and leaves the gain change. Only the last 4800
        // samples count, after the attack has settled.
        EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 4800), 6000.0, rate) + 20.0, c.expectedDb, 0.05) << c.overDb;
        EXPECT_NEAR (dyntest::readout (*fx, 0), c.expectedDb, 0.05) << c.overDb;
    }
}

TEST (DeEsser, SplitLowersOnlyTheBandAndRangeZeroIsTransparent)
{
    auto fx = dyntest::make (createDeEsser);
    set (*fx, "Frequency", 6000.0f);
    auto tone = sibilantTone (24000, 0.3f);
    const auto low = testkit::sine (300.0, rate, 24000, 0.3f);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] += low[i];
    auto l = tone, r = tone;
    dyntest::run (*fx, l, r);
    // 300 Hz lies far below the band and must keep its level while the 6 kHz tone in the same
    // signal drops by more than 10 dB.
    EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 9600), 300.0, rate), testkit::gainToDb (0.3), 0.1);
    EXPECT_LT (testkit::goertzelDb (dyntest::tail (l, 9600), 6000.0, rate), testkit::gainToDb (0.3) - 10.0);

    // Range 0 caps the reduction at nothing, so the signal must come back in both modes, even
    // though the same tone was clearly reduced above.
    for (float mode : { 0.0f, 1.0f })
    {
        fx = dyntest::make (createDeEsser);
        set (*fx, "Range", 0.0f);
        set (*fx, "Mode", mode);
        l = tone;
        r = tone;
        dyntest::run (*fx, l, r);
        EXPECT_LT (testkit::differenceDb (l, tone), -130.0) << mode;
        EXPECT_EQ (dyntest::readout (*fx, 0), 0.0f) << mode;
    }
}

TEST (DeEsser, ListenWithAKeyOutputsTheKeysBand)
{
    auto fx = dyntest::make (createDeEsser);
    set (*fx, "Listen", 1.0f);
    const auto key = testkit::whiteNoise (4800, 41, 0.5f);
    auto l = testkit::sine (300.0, rate, 4800, 0.5f), r = l;
    // The input is a 300 Hz sine and the key is noise, so a match with the filtered key also
    // proves that the input is absent from the output.
    dyntest::run (*fx, l, r, 512, &key, &key);
    dsp::Biquad bp;
    // Frequency is not set here, so 6500 Hz and a Q of 1.5 are what the effect has to use by
    // default.
    bp.setCoefficients (dsp::rbj::bandPass (6500.0, rate, 1.5));
    std::vector<float> expected (key.size());
    for (size_t i = 0; i < key.size(); ++i)
        expected[i] = (float) bp.processSample (key[i]);
    EXPECT_LT (testkit::differenceDb (l, expected), -120.0);
}

TEST (SibilanceControl, SteadyToneAtTheFrequencySettlesNear7Point3dB)
{
    // The tone's amplitude of 0.5 is about -6 dB: 4 dB above the first threshold and below the
    // second, where nothing may be reduced. The expected amounts are positive and are negated in
    // the comparisons.
    for (const auto& [threshold, expected] : { std::pair { -10.0f, 7.3 }, std::pair { 0.0f, 0.0 } })
    {
        auto fx = dyntest::make (createSibilanceControl);
        set (*fx, "Threshold", threshold);
        auto l = testkit::sine (6000.0, rate, 24000, 0.5f), r = l;
        dyntest::run (*fx, l, r);
        EXPECT_NEAR (testkit::goertzelDb (dyntest::tail (l, 4800), 6000.0, rate) - testkit::gainToDb (0.5), -expected, 0.3) << threshold;
        EXPECT_NEAR (dyntest::readout (*fx, 0), -expected, 0.3) << threshold;
    }
}

TEST (SibilanceControl, MaxReductionZeroIsTransparentAndListenHearsOnlyTheLeftInput)
{
    auto fx = dyntest::make (createSibilanceControl);
    set (*fx, "Max Reduction", 0.0f);
    const auto in = testkit::sine (6000.0, rate, 9600, 0.5f);
    auto l = in, r = in;
    dyntest::run (*fx, l, r);
    // With no reduction allowed the output must be the input bit for bit, although the tone sits
    // right at the effect's frequency.
    EXPECT_EQ (l, in);

    fx = dyntest::make (createSibilanceControl);
    set (*fx, "Listen", 1.0f);
    // Left is silent and right carries the tone. Both outputs must be zero, so listening replaces
    // the right channel too instead of letting it through.
    l = testkit::constant (9600, 0.0f);
    r = in;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (testkit::peak (l), 0.0);
    EXPECT_EQ (testkit::peak (r), 0.0);
    EXPECT_LT (dyntest::readout (*fx, 0), -1.0f); // the detector keeps running while listening
}

TEST (HumRemover, CutsEveryHarmonicByAboutDepth)
{
    // Each harmonic sits at -Depth in its own cut plus the skirts of its
    // neighbours' cuts, which widen with the depth.
    constexpr double depth = 30.0, q = 30.0;
    // Gains of filters in series multiply, so the product of the eight cuts' magnitudes at one
    // frequency is the response to expect there, including what neighbouring cuts add.
    auto expectedDb = [&] (double hz)
    {
        double gain = 1.0;
        for (int k = 1; k <= 8; ++k)
            gain *= dsp::rbj::peaking (60.0 * k, rate, q, -depth).magnitudeAt (hz, rate);
        return testkit::gainToDb (gain);
    };

    auto fx = dyntest::make (createHumRemover);
    set (*fx, "Mains", 1.0f); // 60 Hz
    set (*fx, "Harmonics", 8.0f);
    // Cuts with a Q of 30 are narrow and ring for a while, so the signal lasts four seconds and
    // only the final one is measured.
    const int n = (int) (4 * rate);
    std::vector<float> hum (n, 0.0f);
    // The eight harmonics of 60 Hz plus 90 Hz, which lies halfway between two cuts and has to
    // pass.
    for (double hz : { 60.0, 90.0, 120.0, 180.0, 240.0, 300.0, 360.0, 420.0, 480.0 })
    {
        const auto tone = testkit::sine (hz, rate, n, 0.05f);
        for (int i = 0; i < n; ++i)
            hum[(size_t) i] += tone[(size_t) i];
    }
    auto l = hum, r = hum;
    dyntest::run (*fx, l, r);
    // One second holds a whole number of cycles of every tone in the mix, so the tones do not leak
    // into each other's readings.
    const auto settled = dyntest::tail (l, (size_t) rate);
    for (int k = 1; k <= 8; ++k)
    {
        const double measured = testkit::goertzelDb (settled, 60.0 * k, rate) - testkit::gainToDb (0.05);
        EXPECT_NEAR (measured, expectedDb (60.0 * k), 0.2) << 60 * k << " Hz";
        EXPECT_LE (measured, -depth + 0.2) << 60 * k << " Hz";
        // The neighbours' skirts can only deepen a cut; 4 dB is the most allowed for them.
        EXPECT_GE (measured, -depth - 4.0) << 60 * k << " Hz";
    }
    EXPECT_NEAR (testkit::goertzelDb (settled, 90.0, rate) - testkit::gainToDb (0.05), expectedDb (90.0), 0.2);
    EXPECT_GT (expectedDb (90.0), -1.0); // between the harmonics the signal passes
    // For this effect the display value is the mains frequency, not a gain reduction.
    EXPECT_EQ (dyntest::readout (*fx, 0), 60.0f);
}

TEST (HumRemover, AutoFindsFiftyHzWithinTwoWindowsAndKeepsItThroughSilence)
{
    auto fx = dyntest::make (createHumRemover);
    // Ten milliseconds of silence: long enough to update the display, with no hum in it to detect.
    auto l = testkit::constant (480, 0.0f), r = l;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 0), 60.0f); // a reset Auto starts at 60 Hz

    l = testkit::sine (50.0, rate, (int) rate, 0.1f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 0), 50.0f);

    // A second of silence gives no evidence for either frequency, so the detected 50 Hz must hold
    // instead of falling back to the starting 60.
    l = testkit::constant ((int) rate, 0.0f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_EQ (dyntest::readout (*fx, 0), 50.0f);
}

TEST (HumRemover, DepthZeroIsAnIdentity)
{
    auto fx = dyntest::make (createHumRemover);
    set (*fx, "Depth", 0.0f);
    set (*fx, "Harmonics", 8.0f);
    const auto in = testkit::whiteNoise (9600, 51, 0.5f);
    auto l = in, r = in;
    dyntest::run (*fx, l, r);
    // A peaking filter at 0 dB has equal numerator and denominator, so only rounding may separate
    // the output from the input.
    EXPECT_LT (testkit::differenceDb (l, in), -120.0);
}

TEST (HumRemover, WidthChangeInsideTheSameWholeNumberKeepsTheCuts)
{
    const auto in = testkit::whiteNoise (19200, 52, 0.5f);
    // Runs the first half at the default width, changes the width, then runs the second half
    // through the same effect. Every render shares the first half, so a difference can only arise
    // after the change.
    auto render = [&] (float laterWidth)
    {
        auto fx = dyntest::make (createHumRemover);
        auto l = std::vector<float> (in.begin(), in.begin() + 9600), r = l;
        dyntest::run (*fx, l, r);
        set (*fx, "Width (Q)", laterWidth);
        auto l2 = std::vector<float> (in.begin() + 9600, in.end()), r2 = l2;
        dyntest::run (*fx, l2, r2);
        l.insert (l.end(), l2.begin(), l2.end());
        return l;
    };
    // 30.5 and 30.0 share the whole number 30, so the cuts must be the same and keep their state,
    // down to the last bit.
    EXPECT_EQ (render (30.5f), render (30.0f));
    // Guards the line above: if the width were ignored altogether, that comparison would pass as
    // well.
    EXPECT_NE (render (31.0f), render (30.0f));
}

TEST (DeEsser, SwitchingModeKeepsTheSmoothedGain)
{
    auto fx = dyntest::make (createDeEsser);
    set (*fx, "Frequency", 6000.0f);
    set (*fx, "Mode", 1.0f);
    auto l = sibilantTone (24000, 0.3f), r = l;
    dyntest::run (*fx, l, r);
    const float before = dyntest::readout (*fx, 0);
    // The gain must first be well below 0 dB, otherwise a restarted gain could not be told from a
    // kept one.
    ASSERT_LT (before, -6.0f);
    set (*fx, "Mode", 0.0f);
    // Eight samples are one cycle of the tone, and the 24000 before them were whole cycles, so the
    // tone continues without a jump. In so short a run the reading stays near its old value only
    // if the smoothed gain was carried over.
    l = sibilantTone (8, 0.3f);
    r = l;
    dyntest::run (*fx, l, r);
    EXPECT_NEAR (dyntest::readout (*fx, 0), before, 0.5);
}
