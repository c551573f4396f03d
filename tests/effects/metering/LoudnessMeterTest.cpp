/*
 * Runs generated signals through two loudness meters, MeterEffect and MeterSuiteEffect, and
 * compares their published readings with values that follow from the signal. The shared
 * K-weighting filter is checked first, on its own. Loudness is gathered in sub-blocks of a tenth
 * of a second and reads -100 until enough of them have closed, so many signal lengths are chosen
 * to stop just before or after such a boundary. Readings are taken after process has returned, and
 * resets take effect in the next processed block.
 */
#include "MeteringTestSupport.h"
#include "effects/core/DspHelpers.h"
#include "effects/metering/MeteringEffects.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
using namespace metering_test;

// The level is that of the sine's peak, not its RMS: -23 dBFS gives an amplitude of about 0.0708.
// The length is cut to whole samples.
std::vector<float> sineAtDbfs (double dbfs, double rate, double seconds, double frequency = 1000.0, double phase = 0.0)
{
    return testkit::sine (frequency, rate, (int) (seconds * rate), (float) testkit::dbToGain (dbfs), phase);
}

TEST (LoudnessMeters, SharedKWeightingHasTheStandardCoefficientsAt48kAndTheSameCurveAtOtherRates)
{
    const auto k48 = dsp::kWeighting (48000.0);
    const double shelf[5] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const double highPass[5] = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    // Puts the fields in the order of the tables above: b0, b1, b2, a1, a2, with a0 normalised to
    // 1.
    const auto asArray = [] (const dsp::BiquadCoefficients& c)
    { return std::array<double, 5> { c.b0, c.b1, c.b2, c.a1, c.a2 }; };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (asArray (k48[0])[i], shelf[i], 1.0e-9) << "shelf coefficient " << i;
        EXPECT_NEAR (asArray (k48[1])[i], highPass[i], 1.0e-9) << "high-pass coefficient " << i;
    }

    // The two stages run in series, so their magnitudes multiply before the conversion to
    // decibels.
    const auto responseDb = [] (double hz, double rate)
    {
        const auto k = dsp::kWeighting (rate);
        return 20.0 * std::log10 (k[0].magnitudeAt (hz, rate) * k[1].magnitudeAt (hz, rate));
    };
    // Coefficients differ from rate to rate, so the curves are compared here instead of the
    // numbers.
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (double hz : { 100.0, 1000.0, 4000.0 })
            EXPECT_NEAR (responseDb (hz, rate), responseDb (hz, 48000.0), 0.05) << hz << " Hz at " << rate;
    EXPECT_NEAR (responseDb (10000.0, 48000.0), 4.0, 0.3); // the shelf's lift
    EXPECT_LT (responseDb (20.0, 48000.0), -10.0); // the high pass
    // At 8 kHz Nyquist is only 4 kHz. a2 is the product of the two poles, so a stable filter needs
    // its magnitude below 1.
    for (const auto& c : dsp::kWeighting (8000.0)) // design frequencies stay below Nyquist
        EXPECT_TRUE (std::isfinite (c.a1) && std::isfinite (c.a2) && std::abs (c.a2) < 1.0);
}

// The sine's mean square is 3.01 dB below its peak, and two equal channels add 3.01 dB again. The
// K-weighting gain near 1 kHz, about 0.69 dB, cancels the -0.691 offset of the loudness formula,
// so -23 dBFS reads -23 LUFS.
TEST (LoudnessMeters, SineAtMinus23DbfsReadsMinus23LufsShortTermAndIntegrated)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        // Six seconds fill the three-second short-term window twice over.
        const auto sine = sineAtDbfs (-23.0, rate, 6.0);

        auto meter = make (createMeter, rate);
        runMono (*meter, sine);
        const auto& m = as<MeterEffect> (meter);
        EXPECT_NEAR (m.shortTermLufs.load(), -23.0, 0.1) << rate;
        EXPECT_NEAR (m.integratedLufs.load(), -23.0, 0.1) << rate;
        EXPECT_NEAR (m.momentaryLufs.load(), -23.0, 0.1) << rate;

        auto suite = make (createMeterSuite, rate);
        runMono (*suite, sine);
        const auto& s = as<MeterSuiteEffect> (suite);
        EXPECT_NEAR (s.shortTermLufs.load(), -23.0, 0.1) << rate;
        EXPECT_NEAR (s.integratedLufs.load(), -23.0, 0.1) << rate;
        EXPECT_NEAR (s.rmsDb[0].load(), -26.01, 0.1) << rate; // mean square of the sine, both channels
    }
}

TEST (LoudnessMeters, LoudnessStaysAtResetValuesUntilFourSubBlocksClosed)
{
    auto meter = make (createMeter, 48000.0);
    // 0.39 s is 18720 samples, while four sub-blocks of 4800 need 19200. The 960 samples added
    // below bring the total to 19680 and close the fourth.
    const auto sine = sineAtDbfs (-10.0, 48000.0, 0.39); // 3.9 sub-blocks
    runMono (*meter, sine);
    const auto& m = as<MeterEffect> (meter);
    EXPECT_EQ (m.momentaryLufs.load(), -100.0f);
    EXPECT_EQ (m.integratedLufs.load(), -100.0f);
    EXPECT_GT (m.truePeakDb.load(), -11.0f) << "peaks move from the first block";
    // The held peak is a linear gain: -10 dBFS is 0.316, just above the limit.
    EXPECT_GT (m.peakHold[0].load(), 0.3f);

    runMono (*meter, sineAtDbfs (-10.0, 48000.0, 0.02));
    EXPECT_GT (m.momentaryLufs.load(), -11.0f);
}

TEST (LoudnessMeters, SuiteSubBlockIsATenthOfTheRateAndABadRateCountsAs48k)
{
    struct Case
    {
        double rate;
        int subBlock;
    };
    // The sub-block lengths are a tenth of the rate, 8000 / 10 = 800. Zero and negative rates fall
    // back to 48000 / 10 = 4800.
    for (const auto& c : { Case { 8000.0, 800 }, Case { 0.0, 4800 }, Case { -1.0, 4800 } })
    {
        auto suite = make (createMeterSuite, c.rate);
        const auto& s = as<MeterSuiteEffect> (suite);
        // Stops one sample short of the boundary, so the single sample below must close the
        // sub-block. The high pass removes a steady level, but its response to the onset leaves
        // enough energy to read.
        runMono (*suite, testkit::constant (c.subBlock - 1, 0.5f));
        EXPECT_EQ (s.shortTermLufs.load(), -100.0f) << c.rate;
        runMono (*suite, testkit::constant (1, 0.5f));
        EXPECT_GT (s.shortTermLufs.load(), -90.0f) << c.rate << ": the first sub-block closed";
    }
}

TEST (LoudnessMeters, TruePeakOfAQuarterRateSineBetweenSamplesIsThreeDbOverSamplePeak)
{
    const double rate = 48000.0;
    // At a quarter of the rate and a phase of 45 degrees, the samples all land at +-0.5 * 0.7071 =
    // +-0.354, or -9.03 dB. The wave itself peaks between them at 0.5, or -6.02 dB, which is 3.01
    // dB higher.
    const auto sine = testkit::sine (rate / 4.0, rate, 48000, 0.5f, std::numbers::pi / 4.0);
    const double samplePeakDb = testkit::peakDb (sine);
    ASSERT_NEAR (samplePeakDb, 20.0 * std::log10 (0.5 * std::sqrt (0.5)), 1e-3);

    auto meter = make (createMeter, rate);
    runMono (*meter, sine);
    EXPECT_NEAR (as<MeterEffect> (meter).truePeakDb.load() - samplePeakDb, 3.0, 0.25);

    auto suite = make (createMeterSuite, rate);
    runMono (*suite, sine);
    EXPECT_NEAR (as<MeterSuiteEffect> (suite).truePeakDb.load() - samplePeakDb, 3.0, 0.25);
}

TEST (LoudnessMeters, AlternatingPinkNoiseTenDbApartGivesARangeOfTenLu)
{
    // Segments of 8 s, alternately at full and at -10 dB gain: 10 LU apart
    // whatever the absolute loudness of the noise.
    const double rate = 48000.0;
    // With a three-second short-term window, about five seconds of an eight-second segment are
    // measured at one pure level. Shorter segments would leave mostly mixtures of both levels and
    // shrink the range.
    const int segment = (int) (8.0 * rate);
    std::vector<float> noise;
    for (int s = 0; s < 6; ++s)
    {
        auto part = testkit::pinkNoise (segment, 100u + (uint32_t) s, 0.3f);
        // Even segments keep their level and odd ones are scaled by 0.316. A step of 10 LU stays
        // inside the 20 LU relative gate of the range measurement, so the quiet parts still count.
        const float gain = (s % 2 == 0) ? 1.0f : (float) testkit::dbToGain (-10.0);
        for (auto& x : part)
            x *= gain;
        noise.insert (noise.end(), part.begin(), part.end());
    }

    auto meter = make (createMeter, rate);
    runMono (*meter, noise);
    EXPECT_NEAR (as<MeterEffect> (meter).loudnessRange.load(), 10.0, 1.0);

    auto suite = make (createMeterSuite, rate);
    runMono (*suite, noise);
    EXPECT_NEAR (as<MeterSuiteEffect> (suite).loudnessRange.load(), 10.0, 1.0);
}

TEST (LoudnessMeters, CorrelationOfIdenticalInvertedAndOneSidedSignals)
{
    struct Case
    {
        float rightGain;
        float expected;
    };
    // A silent right side makes the energy product zero. The reading must then be 0, since a NaN
    // from dividing by it would fail the comparison.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { -1.0f, -1.0f }, Case { 0.0f, 0.0f } })
    {
        const auto noise = testkit::whiteNoise (24000, 7u, 0.5f);
        std::vector<float> right (noise.size());
        for (size_t i = 0; i < noise.size(); ++i)
            right[i] = noise[i] * c.rightGain;

        auto meter = make (createMeter, 48000.0);
        auto l = noise, r = right;
        run (*meter, l, r);
        EXPECT_NEAR (as<MeterEffect> (meter).correlation.load(), c.expected, 1e-3) << "right gain " << c.rightGain;

        auto suite = make (createMeterSuite, 48000.0);
        // run works in place, so both sides are filled again before the second meter gets them.
        l = noise, r = right;
        run (*suite, l, r);
        EXPECT_NEAR (as<MeterSuiteEffect> (suite).correlation.load(), c.expected, 1e-3) << "right gain " << c.rightGain;
    }
}

TEST (LoudnessMeters, SuiteSilenceAtRestSkipsItsMathsAndReadsWhatTheFullMathsReads)
{
    // Once silence has let every filter and average decay, the suite skips the per-sample maths.
    // Its readings, block by block through a tone, half a minute of silence and another tone,
    // are those of a suite given the nearest thing to silence (+-1e-30, which never rests).
    const double rate = 48000.0;
    auto resting = make (createMeterSuite, rate), full = make (createMeterSuite, rate);
    const auto first = sineAtDbfs (-12.0, rate, 3.0), second = sineAtDbfs (-20.0, rate, 3.0, 250.0, 0.3);
    std::vector<float> left (first);
    left.resize (left.size() + (size_t) (30.0 * rate), 0.0f);
    left.insert (left.end(), second.begin(), second.end());
    std::vector<float> right (left.size());
    // The second tone is half as loud on the right, so a mix-up of the channels after the rest
    // would show in the readings.
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = i < first.size() ? left[i] : 0.5f * left[i];
    // Swaps exact zeros for tiny values of alternating sign, which add no offset and are far below
    // anything the readings can show, yet keep the full maths running.
    std::vector<float> nearlyLeft (left), nearlyRight (right);
    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] == 0.0f)
            nearlyLeft[i] = nearlyRight[i] = i % 2 == 0 ? 1.0e-30f : -1.0e-30f;

    const auto& a = as<MeterSuiteEffect> (resting);
    const auto& b = as<MeterSuiteEffect> (full);
    const auto readings = [] (const MeterSuiteEffect& s)
    {
        return std::array<float, 10> { s.rmsDb[0].load(), s.rmsDb[1].load(), s.correlation.load(), s.shortTermLufs.load(), s.integratedLufs.load(),
                                       s.truePeakDb.load(), s.loudnessRange.load(), s.peakToLoudness.load(), s.crestDb.load(),
                                       (float) s.loudnessHistoryCount.load() };
    };
    constexpr int block = 480;
    double worst = 0.0;
    size_t worstAt = 0;
    // There is no shorter last block, so the length must be a multiple of 480. Here 36 s are
    // 1728000 samples, or 3600 blocks.
    for (size_t pos = 0; pos < left.size(); pos += block)
    {
        resting->process (left.data() + pos, right.data() + pos, block);
        full->process (nearlyLeft.data() + pos, nearlyRight.data() + pos, block);
        const auto ra = readings (a), rb = readings (b);
        for (size_t k = 0; k < ra.size(); ++k)
            if (const double d = std::abs ((double) ra[k] - (double) rb[k]); ! (d <= worst))
                worst = d, worstAt = pos;
    }
    EXPECT_LT (worst, 1.0e-3) << "at sample " << worstAt;
    // The silence lasts 3000 blocks, which leaves ample time for the filters and averages to decay
    // first.
    EXPECT_GT (a.blocksAtRest.load(), 1000u) << "most of the silence is skipped";
    // The reference must have done the full maths throughout, or the comparison would set one
    // shortcut against another.
    EXPECT_EQ (b.blocksAtRest.load(), 0u);
}

TEST (LoudnessMeters, SuiteResetRequestClearsOnlyIntegratedRangeAndTruePeak)
{
    const double rate = 48000.0;
    auto suite = make (createMeterSuite, rate);
    auto& s = as<MeterSuiteEffect> (suite);
    runMono (*suite, sineAtDbfs (-6.0, rate, 6.0));
    ASSERT_NEAR (s.integratedLufs.load(), -6.0, 0.2);
    ASSERT_GT (s.truePeakDb.load(), -6.5f);
    // Kept to show that the reset leaves these values exactly as they were.
    const float shortTerm = s.shortTermLufs.load(), crest = s.crestDb.load();
    const int historyCount = s.loudnessHistoryCount.load();

    // The request is a flag that the next process call carries out and sets back to 0.
    s.resetRequest.store (1);
    // Six seconds end exactly on a sub-block boundary, so 48 more samples of the next 4800 cannot
    // close one and refill the cleared values.
    runMono (*suite, sineAtDbfs (-30.0, rate, 0.001), 48); // one short block, no sub-block closes
    EXPECT_EQ (s.resetRequest.load(), 0);
    EXPECT_EQ (s.integratedLufs.load(), -100.0f);
    EXPECT_EQ (s.loudnessRange.load(), 0.0f);
    EXPECT_LT (s.truePeakDb.load(), -29.0f) << "the true peak restarts from this block";
    EXPECT_EQ (s.shortTermLufs.load(), shortTerm);
    EXPECT_EQ (s.crestDb.load(), crest);
    EXPECT_EQ (s.loudnessHistoryCount.load(), historyCount);
}

TEST (LoudnessMeters, MeterResetSwitchRestartsGatedValuesAndTurnsItselfOff)
{
    const double rate = 48000.0;
    auto meter = make (createMeter, rate);
    auto& m = as<MeterEffect> (meter);
    runMono (*meter, sineAtDbfs (-6.0, rate, 4.0));
    ASSERT_GT (m.integratedLufs.load(), -7.0f);
    ASSERT_GT (m.maxShortTermLufs.load(), -7.0f);

    runMono (*meter, std::vector<float> (32, 0.0f), 32); // the true-peak window spans 16 samples across a reset
    // Set after the 32 zeros, which push the loud samples out of the 16-sample window. Otherwise
    // the -6 dBFS tail could show up in the new true peak.
    meter->setParamClamped (0, 1.0f);
    // 32 + 48 samples past a sub-block boundary stay well below 4800, so the gated values must
    // still be at -100.
    runMono (*meter, sineAtDbfs (-30.0, rate, 0.001), 48);
    EXPECT_EQ (meter->getParam (0), 0.0f);
    EXPECT_EQ (m.integratedLufs.load(), -100.0f);
    EXPECT_EQ (m.maxShortTermLufs.load(), -100.0f);
    EXPECT_EQ (m.loudnessRange.load(), 0.0f);
    EXPECT_LT (m.truePeakDb.load(), -29.0f);
}

TEST (LoudnessMeters, SuiteReaderSlotsEachSeeEveryPeakAndInstancesAreListed)
{
    // Counts are compared with this starting value, so suites that already exist do not matter.
    const size_t before = meterSuiteInstances.size();
    {
        // Created without the make helper, so the listing is checked before prepare. The inner
        // scope destroys the suite, which must take it off the list again.
        auto suite = createMeterSuite();
        EXPECT_EQ (meterSuiteInstances.size(), before + 1);
        EXPECT_EQ (meterSuiteInstances.back(), suite.get());
        suite->prepare (48000.0, 512);

        auto loud = sineAtDbfs (-3.0, 48000.0, 0.01);
        auto l = loud, r = loud;
        suite->process (l.data(), r.data(), (int) l.size());
        // The first index is the reader's slot, the second the channel. exchange reads the peak
        // and clears that slot alone, so slot 1 still holds 0.708 after the quiet tone while slot
        // 0 has restarted and holds 0.1.
        EXPECT_NEAR (suite->peakSinceRead[0][0].exchange (0.0f), testkit::dbToGain (-3.0), 1e-3); // the editor reads
        auto quiet = sineAtDbfs (-20.0, 48000.0, 0.01);
        l = quiet, r = quiet;
        suite->process (l.data(), r.data(), (int) l.size());
        EXPECT_NEAR (suite->peakSinceRead[1][0].exchange (0.0f), testkit::dbToGain (-3.0), 1e-3) << "the compact view still sees the loud peak";
        EXPECT_NEAR (suite->peakSinceRead[0][0].exchange (0.0f), testkit::dbToGain (-20.0), 1e-3);
    }
    EXPECT_EQ (meterSuiteInstances.size(), before);
}
} // namespace
