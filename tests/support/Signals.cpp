/*
 * Fills float buffers with test signals, one independent function per signal and no state kept
 * between calls. A negative sample count is treated as zero and gives an empty buffer.
 */
#include "tests/support/Signals.h"

#include <cmath>
#include <numbers>
#include <random>

namespace testkit
{
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude, double phaseRadians)
{
    std::vector<float> out ((size_t) std::max (0, numSamples));
    // Radians per sample: 12000 Hz at 48000 Hz gives pi / 2, so a sine with zero phase runs 0, 1,
    // 0, -1.
    const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float) (amplitude * std::sin (w * (double) i + phaseRadians));
    return out;
}

std::vector<float> impulse (int numSamples, int position, float amplitude)
{
    std::vector<float> out ((size_t) std::max (0, numSamples), 0.0f);
    // A position outside the buffer leaves it silent.
    if (position >= 0 && position < numSamples)
        out[(size_t) position] = amplitude;
    return out;
}

std::vector<float> whiteNoise (int numSamples, uint32_t seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> out ((size_t) std::max (0, numSamples));
    for (auto& s : out)
        s = amplitude * dist (rng);
    return out;
}

std::vector<float> pinkNoise (int numSamples, uint32_t seed, float amplitude)
{
    // The same seed gives the same white sequence as whiteNoise(); amplitude is applied after the
    // filter, so it only scales the result.
    auto white = whiteNoise (numSamples, seed, 1.0f);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<float> out (white.size());
    for (size_t i = 0; i < white.size(); ++i)
    {
        const double w = white[i];
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        out[i] = (float) ((b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11 * amplitude);
        // Set after the output is written, so each sample adds this term from the sample before
        // it.
        b6 = w * 0.115926;
    }
    return out;
}

std::vector<float> clicks (int numSamples, int periodSamples, float amplitude, int firstSample)
{
    std::vector<float> out ((size_t) std::max (0, numSamples), 0.0f);
    if (periodSamples <= 0)
        return out;
    // With 10 samples, a period of 4 and a first sample of 1, the clicks land on 1, 5 and 9. A
    // negative firstSample starts at 0.
    for (int i = std::max (0, firstSample); i < numSamples; i += periodSamples)
        out[(size_t) i] = amplitude;
    return out;
}

std::vector<float> constant (int numSamples, float value)
{
    return std::vector<float> ((size_t) std::max (0, numSamples), value);
}
} // namespace testkit
