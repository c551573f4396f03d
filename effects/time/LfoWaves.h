#pragma once

// The six LFO waveforms shared by the tremolo, the auto pan and the halo
// reverb's motion section. Pure functions, safe on any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace lfoWaves
{
enum class Shape : int
{
    sine = 0,
    triangle,
    square,
    sawUp,
    sawDown,
    random
};

constexpr int shapeCount = 6;
inline constexpr const char* shapeChoices = "Sine|Triangle|Square|Saw Up|Saw Down|Random";

/** Random-wave seeds of the two effects that own one. */
constexpr uint64_t tremoloSeed = 0x7654321;
constexpr uint64_t autoPanSeed = 0x1234567;

/** Shape of a parameter value: rounded half away from zero, clamped; non-finite gives sine. */
inline Shape shapeFromParam (float value) noexcept
{
    if (! std::isfinite (value))
        return Shape::sine;
    const float r = value < 0.0f ? std::ceil (value - 0.5f) : std::floor (value + 0.5f);
    return (Shape) (int) (r < 0.0f ? 0.0f : (r > 5.0f ? 5.0f : r));
}

/** Value held for the whole of cycle number cycle: a hash of the cycle, in -1..1. */
inline float randomForCycle (int64_t cycle, uint64_t seed) noexcept
{
    uint64_t h = (uint64_t) cycle * 0x9E3779B97F4A7C15ull + seed;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return (float) ((double) (h & 0xFFFFFFull) / 8388607.5 - 1.0);
}

/** LFO value in -1..1 at phaseCycles (any real number; the fraction is the cycle position). */
inline float value (Shape shape, double phaseCycles, uint64_t seed) noexcept
{
    if (! std::isfinite (phaseCycles))
        phaseCycles = 0.0;
    const double whole = std::floor (phaseCycles);
    const auto x = (float) (phaseCycles - whole);
    switch (shape)
    {
        case Shape::sine:
            return std::sin (2.0f * std::numbers::pi_v<float> * x);
        case Shape::triangle:
            return x < 0.25f ? 4.0f * x : (x < 0.75f ? 2.0f - 4.0f * x : 4.0f * x - 4.0f);
        case Shape::square:
            return x < 0.5f ? 1.0f : -1.0f;
        case Shape::sawUp:
            return 2.0f * x - 1.0f;
        case Shape::sawDown:
            return 1.0f - 2.0f * x;
        case Shape::random:
            // Cycle numbers beyond the int64 range never occur: phases are kept modulo 1024
            // or derived from a beat clock reduced below 1,000,000 beats.
            return randomForCycle ((int64_t) std::clamp (whole, -9.0e18, 9.0e18), seed);
    }
    return 0.0f;
}
} // namespace lfoWaves
