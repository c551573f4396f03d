#include "engine/io/CrossDeviceFifo.h"

#include "engine/io/Resampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// A writer that laps a slow reader rewrites slots the reader may be reading
// (the reader then finds itself overtaken by the counters and repositions).
// Slot accesses are relaxed atomics so that overlap is a defined race; on
// common hardware they compile to plain loads and stores.
inline void storeSlot (float* slot, float value) noexcept
{
    std::atomic_ref<float> (*slot).store (value, std::memory_order_relaxed);
}

inline float loadSlot (const float* slot) noexcept
{
    return std::atomic_ref<float> (*const_cast<float*> (slot)).load (std::memory_order_relaxed);
}
} // namespace

CrossDeviceFifo::CrossDeviceFifo()
    : ring ((size_t) ringFrames * 2, 0.0f)
{
}

void CrossDeviceFifo::write (const float* interleaved, int numFrames, int numChannels) noexcept
{
    // A stride of 0 would repeat the first sample, a negative one would read
    // before the buffer: such a source writes nothing.
    if (interleaved == nullptr || numFrames <= 0 || numChannels <= 0)
        return;

    const uint64_t start = written.load (std::memory_order_relaxed); // only this thread writes it
    float* const dst = ring.data();

    if (numChannels < 2)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const size_t slot = (size_t) ((start + (uint64_t) i) & ringMask) * 2;
            storeSlot (dst + slot, interleaved[i]);
            storeSlot (dst + slot + 1, interleaved[i]);
        }
    }
    else
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const size_t slot = (size_t) ((start + (uint64_t) i) & ringMask) * 2;
            const float* frame = interleaved + (size_t) i * (size_t) numChannels;
            storeSlot (dst + slot, frame[0]);
            storeSlot (dst + slot + 1, frame[1]);
        }
    }

    written.store (start + (uint64_t) numFrames, std::memory_order_release);
}

void CrossDeviceFifo::restartWriter (double rateHz) noexcept
{
    sourceRate.store (rateHz, std::memory_order_relaxed);
    generation.fetch_add (1, std::memory_order_acq_rel);
}

double CrossDeviceFifo::readingSpeed (double fillFrames, double targetFrames, double ratio) noexcept
{
    const double m = (fillFrames - targetFrames) * 2e-6;
    if (m < -maxSpeedCorrection)
        return ratio * (1.0 - maxSpeedCorrection);
    return ratio * (1.0 + std::min (m, maxSpeedCorrection));
}

void CrossDeviceFifo::read (float* left, float* right, int numFrames, double readerRateHz) noexcept
{
    if (left == nullptr || right == nullptr || numFrames <= 0)
        return;

    const int n = numFrames;
    const double target = (double) std::max (3 * n, minTargetFrames);
    const uint64_t w = written.load (std::memory_order_acquire);

    const int32_t gen = generation.load (std::memory_order_acquire);
    if (gen != seenGeneration)
    {
        seenGeneration = gen;
        reading = false;
    }

    if (! reading)
    {
        if ((double) restartMark + target > (double) w)
        {
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
            return;
        }
        readPos = (double) w - target;
        reading = true;
    }

    double fill = (double) w - readPos;
    if (fill > (double) maxFillFrames || fill < 0.0 || ! std::isfinite (fill))
    {
        readPos = (double) w - target;
        fill = target;
    }

    double ratio = sourceRate.load (std::memory_order_relaxed) / std::max (readerRateHz, 1.0);
    if (! std::isfinite (ratio) || ratio <= 0.0)
        ratio = 1.0;

    const auto& bank = Resampler::filterBankForRatio (ratio);
    const int taps = bank.taps;
    const int64_t halfTaps = taps / 2;
    const double speed = readingSpeed (fill, target, ratio);
    const float* const src = ring.data();

    for (int k = 0; k < n; ++k)
    {
        const double whole = std::floor (readPos);
        const int64_t i = (int64_t) whole;
        if (i + halfTaps + 1 > (int64_t) w)
        {
            std::fill (left + k, left + n, 0.0f);
            std::fill (right + k, right + n, 0.0f);
            reading = false;
            restartMark = w;
            return;
        }

        const double d = (readPos - whole) * 256.0;
        const int p = std::min ((int) d, 255);
        const float g = (float) (d - (double) p);
        const float* c0 = bank.phase (p);
        const float* c1 = bank.phase (p + 1);

        // First tap's frame; unsigned wrap plus mask is a non-negative modulo
        // even for the few frames before frame 0 right after a start.
        const uint64_t first = (uint64_t) (i - halfTaps + 1);
        float sumL = 0.0f, sumR = 0.0f;
        for (int j = 0; j < taps; ++j)
        {
            const float coefficient = c0[j] + (c1[j] - c0[j]) * g;
            const size_t slot = (size_t) ((first + (uint64_t) j) & ringMask) * 2;
            sumL += coefficient * loadSlot (src + slot);
            sumR += coefficient * loadSlot (src + slot + 1);
        }
        left[k] = sumL;
        right[k] = sumR;
        readPos += speed;
    }
}
