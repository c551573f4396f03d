#include "ui/meters/MeterSuiteBands.h"

#include "effects/core/SharedSamples.h"
#include "effects/metering/MeterSuiteEffect.h"

#include <algorithm>
#include <atomic>
#include <cmath>

MeterSuiteSpectrum::MeterSuiteSpectrum()
    : window ((size_t) size), input ((size_t) size, 0.0f), work ((size_t) size * 2, 0.0f)
{
    fft.prepare (order);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (size - 1));
    bands.fill (-100.0f);
}

std::pair<int, int> MeterSuiteSpectrum::bandBins (int band, double sampleRate)
{
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    const double fLo = 30.0 * std::pow (20000.0 / 30.0, band / (double) numBands);
    const double fHi = 30.0 * std::pow (20000.0 / 30.0, (band + 1) / (double) numBands);
    // The band reads every bin from the one below its lowest frequency to the one above its
    // highest, so a sine anywhere in the band has both bins around it in range (at most the
    // window's 1.4 dB between bins, instead of a sine at a band edge falling between two bands).
    const int lo = std::min (std::max ((int) std::floor (fLo / fs * size), 1), size / 2 - 1);
    const int hi = std::max (std::min ((int) std::ceil (fHi / fs * size) + 1, size / 2), lo + 1);
    return { lo, hi };
}

const std::array<float, MeterSuiteSpectrum::numBands>& MeterSuiteSpectrum::update (MeterSuiteEffect& effect, bool slow)
{
    auto& ring = effect.analyserRing;
    if (ring.size() != (size_t) InsertEffect::analyserRingLength)
        return bands;

    // The running count is unsigned: it wraps past 2^31 and starts below the copy length.
    const auto count = (uint32_t) effect.analyserPos.load (std::memory_order_acquire);
    // Bands settled on silence stay as they are while only silence comes in.
    if (slow == settledSlow && settled.holds (ring, count, size))
        return bands;
    ++analyses;
    SharedSamples::copyNewest (ring, count, input.data(), size);
    std::fill (work.begin(), work.end(), 0.0f);
    float loudest = 0.0f;
    bool silent = true;
    for (size_t i = 0; i < (size_t) size; ++i)
    {
        silent = silent && input[i] == 0.0f;
        work[i] = input[i] * window[i];
        loudest = std::max (loudest, std::abs (work[i]));
    }
    const auto before = bands;
    // Silence transforms to zeros: the transform is skipped.
    if (loudest > 0.0f)
        fft.magnitudes (work.data());

    const double fs = effect.sampleRate.load (std::memory_order_relaxed);
    for (int i = 0; i < numBands; ++i)
    {
        const auto [lo, hi] = bandBins (i, fs);
        float magnitude = 0.0f;
        for (int k = lo; k < hi; ++k)
            magnitude = std::max (magnitude, work[(size_t) k]);
        const float level = magnitude > 0.0f ? std::max (20.0f * std::log10 (magnitude * 4.0f / (float) size), -100.0f) : -100.0f;
        const float k = level > bands[(size_t) i] ? riseFactor : (slow ? slowFallFactor : fallFactor);
        bands[(size_t) i] += (level - bands[(size_t) i]) * k;
    }
    settled.note (silent && bands == before ? &ring : nullptr, count);
    settledSlow = slow;
    return bands;
}
