// RadixTwoFft against the framework's FFT in the layouts it stands in for:
// forward spectra of noise and of a sine, and the inverse of an edited
// spectrum, at every size the effects use and the small edge sizes.

#include "effects/core/RadixTwoFft.h"
#include "effects/core/RealMagnitudes.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

TEST (RadixTwoFft, MatchesTheFrameworkTransformsToFloatRounding)
{
    for (int order : { 1, 2, 3, 5, 8, 10, 11, 12 })
    {
        SCOPED_TRACE (testing::Message() << "order " << order);
        const int n = 1 << order;
        juce::dsp::FFT reference (order);
        dsp::RadixTwoFft fft;
        fft.prepare (order);
        ASSERT_EQ (fft.size(), n);

        const auto noise = testkit::whiteNoise (n, 9, 0.7f);
        const auto sine = testkit::sine (3.0 * 48000.0 / n, 48000.0, n, 0.5f);
        for (const auto* signal : { &noise, &sine })
        {
            std::vector<float> a (2 * (size_t) n, 0.0f), b (2 * (size_t) n, 0.0f);
            std::copy (signal->begin(), signal->end(), a.begin());
            std::copy (signal->begin(), signal->end(), b.begin());
            reference.performRealOnlyForwardTransform (a.data());
            fft.performRealOnlyForwardTransform (b.data());
            double peak = 0.0, error = 0.0;
            for (size_t i = 0; i < a.size(); ++i)
            {
                peak = std::max (peak, (double) std::abs (a[i]));
                error = std::max (error, (double) std::abs (a[i] - b[i]));
            }
            EXPECT_LT (error, 1e-5 * std::max (1.0, peak)) << "forward";

            // An edited spectrum (every bin scaled, the upper half left stale) back to time.
            for (int k = 0; k <= n / 2; ++k)
            {
                const float g = 0.2f + 0.8f * (float) k / (float) n;
                a[2 * (size_t) k] *= g;
                a[2 * (size_t) k + 1] *= g;
                b[2 * (size_t) k] *= g;
                b[2 * (size_t) k + 1] *= g;
            }
            reference.performRealOnlyInverseTransform (a.data());
            fft.performRealOnlyInverseTransform (b.data());
            error = 0.0;
            for (size_t i = 0; i < a.size(); ++i)
                error = std::max (error, (double) std::abs (a[i] - b[i]));
            EXPECT_LT (error, 1e-5) << "inverse";
        }
    }
}

TEST (RealMagnitudes, MatchTheFrameworksFrequencyOnlyTransformAndLeaveTheUpperHalf)
{
    // The meter views' sizes and the small edge sizes, on noise, a sine between two bins and
    // a lone sample (a flat spectrum): bins 0 and size / 2 come out of their own formulas.
    for (int order : { 1, 2, 3, 5, 12, 13 })
    {
        SCOPED_TRACE (testing::Message() << "order " << order);
        const int n = 1 << order;
        juce::dsp::FFT reference (order);
        dsp::RealMagnitudes magnitudes;
        magnitudes.prepare (order);
        ASSERT_EQ (magnitudes.size(), n);

        std::vector<float> impulse ((size_t) n, 0.0f);
        impulse[1] = 1.0f;
        const std::vector<std::vector<float>> signals { testkit::whiteNoise (n, 4, 0.7f),
                                                        testkit::sine (3.5 * 48000.0 / n, 48000.0, n, 0.5f), impulse };
        for (const auto& signal : signals)
        {
            std::vector<float> a (2 * (size_t) n, 0.0f), b (2 * (size_t) n, 7.0f);
            std::copy (signal.begin(), signal.end(), a.begin());
            std::copy (signal.begin(), signal.end(), b.begin());
            reference.performFrequencyOnlyForwardTransform (a.data(), true);
            magnitudes.magnitudes (b.data());
            double peak = 0.0, error = 0.0;
            for (int k = 0; k <= n / 2; ++k)
            {
                ASSERT_TRUE (std::isfinite (b[(size_t) k]));
                peak = std::max (peak, (double) a[(size_t) k]);
                error = std::max (error, (double) std::abs (a[(size_t) k] - b[(size_t) k]));
            }
            EXPECT_LT (error, 1e-5 * std::max (1.0, peak));
            bool restAsItWas = b[2 * (size_t) n - 1] == 7.0f;
            for (int k = n / 2 + 1; k < n; ++k)
                restAsItWas = restAsItWas && b[(size_t) k] == signal[(size_t) k];
            EXPECT_TRUE (restAsItWas) << "only bins 0 to size / 2 are written";
        }
    }
}
