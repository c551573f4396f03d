/*
 * Measures audio spans as plain numbers for tests to compare. The decibel variants pass a linear
 * result through one conversion with a floor, so silence gives a finite reading instead of minus
 * infinity. Sums run in double precision, which keeps rounding small over long float signals. No
 * function keeps state between calls.
 */
#include "tests/support/Analysis.h"

#include <algorithm>
#include <cmath>
#include <juce_dsp/juce_dsp.h>
#include <numbers>

namespace testkit
{
// Zero, negative and NaN gains all give the floor, because the comparison fails for them. A gain
// of 0.5 gives about -6.02 dB; 1e-20 would be -400 dB and is raised to the default floor of -300.
double gainToDb (double gain, double floorDb)
{
    return gain > 0.0 ? std::max (floorDb, 20.0 * std::log10 (gain)) : floorDb;
}

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

double peak (std::span<const float> x)
{
    double p = 0.0;
    for (float s : x)
        p = std::max (p, (double) std::abs (s));
    return p;
}

double peakDb (std::span<const float> x) { return gainToDb (peak (x)); }

double rms (std::span<const float> x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : x)
        sum += (double) s * (double) s;
    return std::sqrt (sum / (double) x.size());
}

double rmsDb (std::span<const float> x) { return gainToDb (rms (x)); }

double goertzelAmplitude (std::span<const float> x, double frequencyHz, double sampleRate, bool windowed)
{
    const size_t n = x.size();
    if (n < 2)
        return 0.0;
    // Phase step per sample in radians. Correlating with both a cosine and a sine makes the result
    // independent of the tone's phase.
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double win = windowed ? 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) i / (double) (n - 1)) : 1.0;
        windowSum += win;
        re += win * x[i] * std::cos (w * (double) i);
        im -= win * x[i] * std::sin (w * (double) i);
    }
    // A sine of amplitude A correlates to about A / 2 times the window's sum, so doubling and
    // dividing by that sum gives A back, windowed or not.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

double goertzelDb (std::span<const float> x, double frequencyHz, double sampleRate, bool windowed)
{
    return gainToDb (goertzelAmplitude (x, frequencyHz, sampleRate, windowed));
}

int impulseDelay (std::span<const float> x)
{
    int best = -1;
    float bestValue = 0.0f;
    // The strict comparison keeps the first of several equal peaks and leaves -1 when every sample
    // is zero.
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > bestValue)
        {
            bestValue = std::abs (x[i]);
            best = (int) i;
        }
    return best;
}

int bestAlignment (std::span<const float> input, std::span<const float> output, int maxDelay)
{
    int best = 0;
    // Starts below any real score, so a best correlation that is negative still wins. On a tie the
    // smallest delay stays.
    double bestScore = -1.0e300;
    for (int d = 0; d <= maxDelay; ++d)
    {
        double score = 0.0;
        // Only the overlapping part is summed. With input {1, 0, 0} and output {0, 0, 1}, delays
        // 0, 1 and 2 score 0, 0 and 1, so the answer is 2.
        for (size_t i = 0; i + (size_t) d < output.size() && i < input.size(); ++i)
            score += (double) input[i] * output[i + (size_t) d];
        if (score > bestScore)
        {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

double fftPeakFrequency (std::span<const float> x, double sampleRate)
{
    int order = 0;
    // Finds the largest power of two that fits, capped at 2^20: 1000 samples give order 9, and
    // only the first 512 are analysed. Fewer than 16 samples return 0.
    while ((size_t) (1u << (order + 1)) <= x.size() && order < 20)
        ++order;
    if (order < 4)
        return 0.0;
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    // The transform works in place and needs room for twice its length.
    std::vector<float> data ((size_t) n * 2, 0.0f);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] = x[(size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / (n - 1)));
    fft.performFrequencyOnlyForwardTransform (data.data());
    // Starts at bin 1 so that a constant offset in bin 0 is not taken for the peak.
    int bin = 1;
    for (int i = 1; i < n / 2; ++i)
        if (data[(size_t) i] > data[(size_t) bin])
            bin = i;
    double offset = 0.0;
    if (bin > 0 && bin < n / 2 - 1)
    {
        // The lower limit keeps the logarithm finite for an empty bin.
        const double a = std::log (std::max (1e-30f, data[(size_t) bin - 1]));
        const double b = std::log (std::max (1e-30f, data[(size_t) bin]));
        const double c = std::log (std::max (1e-30f, data[(size_t) bin + 1]));
        const double denom = a - 2.0 * b + c;
        // Vertex of the parabola through the three log magnitudes: 0, 2 and 1 give 0.5 * (0 - 1) /
        // -3, a shift of 1/6 bin towards the louder neighbour. Three equal values have no vertex
        // and keep the bin's centre.
        if (denom != 0.0)
            offset = 0.5 * (a - c) / denom;
    }
    return ((double) bin + offset) * sampleRate / (double) n;
}

// An empty span counts as finite.
bool allFinite (std::span<const float> x)
{
    return std::all_of (x.begin(), x.end(), [] (float s)
                        { return std::isfinite (s); });
}

double differenceDb (std::span<const float> a, std::span<const float> b)
{
    // Compares only the length both spans share; with nothing shared the result equals that for
    // identical signals, -300. A constant difference of 0.1 reads about -20 dB.
    const size_t n = std::min (a.size(), b.size());
    if (n == 0)
        return -300.0;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (double) a[i] - (double) b[i];
        sum += d * d;
    }
    return gainToDb (std::sqrt (sum / (double) n));
}
} // namespace testkit
