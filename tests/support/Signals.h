#pragma once

// Test signal generators. All return mono buffers of floats; seeded noise is
// reproducible for a given seed.

#include <cstdint>
#include <vector>

namespace testkit
{
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 1.0f, double phaseRadians = 0.0);
std::vector<float> impulse (int numSamples, int position = 0, float amplitude = 1.0f);
std::vector<float> whiteNoise (int numSamples, uint32_t seed, float amplitude = 1.0f);
/** Pink noise (Paul Kellet's filter), scaled so its peak is about amplitude. */
std::vector<float> pinkNoise (int numSamples, uint32_t seed, float amplitude = 1.0f);
/** Single-sample clicks every periodSamples, the first at firstSample. */
std::vector<float> clicks (int numSamples, int periodSamples, float amplitude = 1.0f, int firstSample = 0);
/** A constant value (DC). */
std::vector<float> constant (int numSamples, float value);
} // namespace testkit
