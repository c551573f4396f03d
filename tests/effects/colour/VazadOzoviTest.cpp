#include "ColourTestSupport.h"

#include "effects/colour/ShapingBlocks.h"
#include "tests/support/effects/EffectTestKit.h"

#include <juce_dsp/juce_dsp.h>

#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

using namespace colourtest;

namespace
{
std::string bandName (int band, const char* suffix)
{
    static const char* names[] = { "Low", "Lo-Mid", "Mid", "High" };
    return std::string (names[band]) + " " + suffix;
}

void setBand (InsertEffect& fx, int band, const char* suffix, float value)
{
    set (fx, bandName (band, suffix).c_str(), value);
}

/** The oversampler as the effect configures it: 10 channels, 4x, fractional latency. */
int expectedLatency()
{
    juce::dsp::Oversampling<float> os (10, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    os.initProcessing (512);
    return (int) std::lround (os.getLatencyInSamples());
}

double magnitudeDb (const std::vector<float>& h, double hz, double rate)
{
    const double w = 2.0 * std::numbers::pi * hz / rate;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -w * (double) n);
    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (VazadOzovi, mixZeroGivesAFlatCrossoverSum)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        auto fx = make (createVazadOzovi, rate);
        set (*fx, "Mix", 0.0f);
        fx->reset(); // gains snap to their targets, as when the engine inserts the effect
        auto s = Stereo::silence (32768);
        s.left[0] = s.right[0] = 1.0f;
        run (*fx, s, 512);
        for (double hz = 20.0; hz <= 20000.0; hz *= 1.25)
            EXPECT_NEAR (magnitudeDb (s.left, hz, rate), 0.0, 0.1) << hz << " Hz at " << rate;
    }
}

TEST (VazadOzovi, latencyIsTheRoundedOversamplerLatencyWhateverTheFlag)
{
    for (bool on : { false, true })
    {
        HighQuality flag (on);
        auto fx = make (createVazadOzovi);
        EXPECT_GT (fx->latencySamples(), 0);
        EXPECT_EQ (fx->latencySamples(), expectedLatency());
    }
}

// Regression: the reported latency was only compared with a rebuilt oversampler, so a
// delay of the effect's own (or an oversampler reporting what it does not do) passed. The
// delay is measured: a band-limited pulse at Mix 0 (the crossover sum through the
// oversampler) cross-correlated with the output peaks at the reported latency; the
// crossover's phase spreads the pulse but does not move the peak of the correlation.
TEST (VazadOzovi, reportedLatencyIsTheMeasuredDelayOfTheDryPath)
{
    constexpr int pulseCentre = 2000, pulseHalfWidth = 48;
    for (bool on : { false, true })
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            HighQuality flag (on);
            auto fx = make (createVazadOzovi, rate);
            set (*fx, "Mix", 0.0f);
            // The crossovers as low as they go: the pulse's band lies well above them,
            // where the all-pass sum of the crossover delays by a fraction of a sample.
            set (*fx, "Low / Lo-Mid", 40.0f);
            set (*fx, "Lo-Mid / Mid", 150.0f);
            set (*fx, "Mid / High", 900.0f);
            fx->reset();
            // A Hann-windowed band-pass pulse around a sixth of the rate (8 kHz at 48 kHz).
            std::vector<float> pulse (8192, 0.0f);
            for (int k = -pulseHalfWidth; k <= pulseHalfWidth; ++k)
            {
                const double window = 0.5 + 0.5 * std::cos (std::numbers::pi * k / (pulseHalfWidth + 1));
                pulse[(size_t) (pulseCentre + k)] = (float) (0.5 * window * std::cos (2.0 * std::numbers::pi * k / 6.0));
            }
            auto s = Stereo::mono (pulse);
            run (*fx, s, 512);

            int bestLag = -1;
            double best = 0.0;
            for (int lag = 0; lag < 256; ++lag)
            {
                double c = 0.0;
                for (int k = -pulseHalfWidth; k <= pulseHalfWidth; ++k)
                    c += (double) pulse[(size_t) (pulseCentre + k)] * (double) s.left[(size_t) (pulseCentre + k + lag)];
                if (c > best)
                {
                    best = c;
                    bestLag = lag;
                }
            }
            EXPECT_EQ (bestLag, fx->latencySamples()) << rate << " Hz, 64-bit " << on;
        }
    }
}

TEST (VazadOzovi, everyStyleStaysFiniteAndBoundedForFullScaleNoiseAt36DbDrive)
{
    const auto noise = Stereo { testkit::whiteNoise (24000, 15, 1.0f), testkit::whiteNoise (24000, 16, 1.0f) };
    for (int style = 0; style < 12; ++style)
        for (float autoGain : { 0.0f, 1.0f })
        {
            auto fx = make (createVazadOzovi);
            set (*fx, "Auto Gain", autoGain);
            for (int band = 0; band < 4; ++band)
            {
                setBand (*fx, band, "Style", (float) style);
                setBand (*fx, band, "Drive", 36.0f);
            }
            const auto out = render (*fx, noise, 512);
            ASSERT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right)) << "style " << style;
            // Every shaper is bounded by about 1 and the automatic gain by 8 per
            // band; the DC blockers and the down-sampling filter can overshoot.
            const std::span<const float> first (out.left.data(), 12000), second (out.left.data() + 12000, 12000);
            EXPECT_LT (testkit::peak (first), 16.0) << "style " << style << " auto gain " << autoGain;
            EXPECT_LT (testkit::peak (second), 16.0) << "style " << style << " auto gain " << autoGain;
        }
}

TEST (VazadOzovi, autoGainKeepsAMinus12DbfsSineNearItsLevelOverTheDriveRange)
{
    const auto in = Stereo::mono (testkit::sine (2000.0, 48000.0, 12000, 0.25f));
    for (int style : { 0, 1, 3, 4, 5, 8, 11 })
    {
        auto level = [&] (float drive)
        {
            auto fx = make (createVazadOzovi);
            setBand (*fx, 2, "Style", (float) style);
            setBand (*fx, 2, "Drive", drive);
            return testkit::rmsDb (tail (render (*fx, in).left, 6000));
        };
        const double reference = level (0.0f);
        for (float drive : { 6.0f, 12.0f, 18.0f, 24.0f, 30.0f, 36.0f })
            EXPECT_NEAR (level (drive), reference, 1.5) << "style " << style << " drive " << drive;
    }
}

TEST (VazadOzovi, soloPlaysOnlyTheSoloedBandsAndMuteSilencesASoloedBand)
{
    auto lowTone = testkit::sine (60.0, 48000.0, 24000, 0.1f);
    const auto midTone = testkit::sine (2000.0, 48000.0, 24000, 0.1f);
    for (size_t i = 0; i < lowTone.size(); ++i)
        lowTone[i] += midTone[i];
    const auto in = Stereo::mono (lowTone);
    auto measure = [&] (auto&& configure)
    {
        auto fx = make (createVazadOzovi);
        configure (*fx);
        const auto out = tail (render (*fx, in).left, 12000);
        return std::pair { testkit::goertzelDb (out, 60.0, 48000.0), testkit::goertzelDb (out, 2000.0, 48000.0) };
    };
    const auto open = measure ([] (InsertEffect&) {});
    const auto midSolo = measure ([] (InsertEffect& fx)
                                  { setBand (fx, 2, "Solo", 1.0f); });
    // Within 1 dB: with all bands open the neighbours add a little of the tone.
    EXPECT_NEAR (midSolo.second, open.second, 1.0);
    EXPECT_LT (midSolo.first, open.first - 40.0);

    const auto twoSolos = measure ([] (InsertEffect& fx)
                                   {
        setBand (fx, 0, "Solo", 1.0f);
        setBand (fx, 2, "Solo", 1.0f); });
    EXPECT_NEAR (twoSolos.first, open.first, 0.5);
    EXPECT_NEAR (twoSolos.second, open.second, 1.0);

    const auto mutedSolo = measure ([] (InsertEffect& fx)
                                    {
        setBand (fx, 2, "Solo", 1.0f);
        setBand (fx, 2, "Mute", 1.0f); });
    EXPECT_LT (mutedSolo.second, open.second - 40.0);
}

// Regression: the foldback's ADAA memory restarted at 0 while its
// antiderivative is -2/pi at 0, so the first samples after a reset or a
// style change spiked to thousands.
TEST (VazadOzovi, foldbackStartsWithoutASpikeAfterResetAndStyleChange)
{
    auto fx = make (createVazadOzovi);
    for (int band = 0; band < 4; ++band)
        setBand (*fx, band, "Style", 7.0f);
    fx->reset();
    const auto quiet = Stereo::mono (testkit::sine (500.0, 48000.0, 4800, 0.01f));
    EXPECT_LT (testkit::peak (render (*fx, quiet).left), 0.05);

    setBand (*fx, 2, "Style", 5.0f);
    render (*fx, quiet);
    setBand (*fx, 2, "Style", 7.0f);
    EXPECT_LT (testkit::peak (render (*fx, quiet).left), 0.05);
}

TEST (VazadOzovi, collidingCrossoversArePushedApartAndKeptBelowPoint45OfTheRate)
{
    // At 32 kHz the top crossover (14 kHz) would sit above 0.45 x rate.
    auto fx = make (createVazadOzovi, 32000.0);
    set (*fx, "Mix", 0.0f);
    set (*fx, "Low / Lo-Mid", 600.0f);
    set (*fx, "Lo-Mid / Mid", 150.0f);
    set (*fx, "Mid / High", 14000.0f);
    fx->reset();
    auto s = Stereo::silence (16384);
    s.left[0] = s.right[0] = 1.0f;
    run (*fx, s, 512);
    ASSERT_TRUE (testkit::allFinite (s.left));
    for (double hz = 20.0; hz <= 14000.0; hz *= 1.5)
        EXPECT_NEAR (magnitudeDb (s.left, hz, 32000.0), 0.0, 0.1) << hz;
}

TEST (VazadOzovi, fastAtanOfTheTapeStyleIsWithin2e7OfAtanAndOdd)
{
    // Across every reduction branch and far beyond the shaper's inputs.
    double worst = 0.0;
    for (double x = -60.0; x <= 60.0; x += 1.0e-4)
    {
        const float f = (float) x;
        worst = std::max (worst, std::abs ((double) colour::fastAtan (f) - std::atan ((double) f)));
        ASSERT_EQ (colour::fastAtan (-f), -colour::fastAtan (f)) << f;
        // The four-lane form gives the same bits in every lane.
        const dsp::Float4 lanes = colour::fastAtan4 (dsp::Float4 { f, -f, 2.0f * f, 0.5f * f });
        ASSERT_EQ (std::bit_cast<uint32_t> (lanes[0]), std::bit_cast<uint32_t> (colour::fastAtan (f))) << f;
        ASSERT_EQ (std::bit_cast<uint32_t> (lanes[1]), std::bit_cast<uint32_t> (colour::fastAtan (-f))) << f;
        ASSERT_EQ (std::bit_cast<uint32_t> (lanes[2]), std::bit_cast<uint32_t> (colour::fastAtan (2.0f * f))) << f;
        ASSERT_EQ (std::bit_cast<uint32_t> (lanes[3]), std::bit_cast<uint32_t> (colour::fastAtan (0.5f * f))) << f;
    }
    EXPECT_LT (worst, 2.0e-7);
    EXPECT_FLOAT_EQ (colour::fastAtan (INFINITY), (float) (std::numbers::pi / 2.0));
    EXPECT_TRUE (std::signbit (colour::fastAtan (-0.0f)));
    EXPECT_TRUE (std::isnan (colour::fastAtan (NAN)));
    const dsp::Float4 special = colour::fastAtan4 (dsp::Float4 { INFINITY, -0.0f, NAN, -INFINITY });
    EXPECT_FLOAT_EQ (special[0], (float) (std::numbers::pi / 2.0));
    EXPECT_TRUE (std::signbit (special[1]));
    EXPECT_TRUE (std::isnan (special[2]));
    EXPECT_FLOAT_EQ (special[3], (float) (-std::numbers::pi / 2.0));
}
