#pragma once

// A ring of samples the audio thread overwrites while a message-thread reader
// copies its newest part (the analysers and scopes of the effects' editors
// and meters). Every slot is accessed as a relaxed atomic on both sides (a
// plain move on the machines this builds for), and the writer stores its
// count with release after the samples, so a reader that loads the count with
// acquire copies samples at least as new as the count; a slot overwritten
// during the copy holds a newer sample, never a torn one.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace SharedSamples
{
/** Writes one slot (audio thread). */
inline void store (float& slot, float value) noexcept
{
    std::atomic_ref<float> (slot).store (value, std::memory_order_relaxed);
}

/** Reads one slot (any thread). The rings are never const objects; only the reader's view
    of them is, and an atomic view of a const object is not in the language before C++26. */
inline float load (const float& slot) noexcept
{
    return std::atomic_ref<float> (const_cast<float&> (slot)).load (std::memory_order_relaxed);
}

/** Copies the n samples written before writeCount (the writer's unsigned running count, which
    wraps) out of a ring whose length is a power of two, oldest first (any thread). A sample that
    is not a finite number reads as 0: one would spoil a transform, and through the smoothing a
    displayed trace, for good. */
inline void copyNewest (const std::vector<float>& ring, uint32_t writeCount, float* out, int n) noexcept
{
    const uint32_t mask = (uint32_t) ring.size() - 1, start = writeCount - (uint32_t) n;
    for (uint32_t i = 0; i < (uint32_t) n; ++i)
    {
        const float s = load (ring[(size_t) ((start + i) & mask)]);
        out[i] = std::isfinite (s) ? s : 0.0f;
    }
}

/** True when every sample written from running count `from` up to `to` reads as 0 through
    copyNewest (0 itself, or not a finite number) (any thread). */
inline bool silentBetween (const std::vector<float>& ring, uint32_t from, uint32_t to) noexcept
{
    const uint32_t mask = (uint32_t) ring.size() - 1;
    for (uint32_t c = from; c != to; ++c)
    {
        const float s = load (ring[(size_t) (c & mask)]);
        if (s != 0.0f && std::isfinite (s))
            return false;
    }
    return true;
}

/** A reader's note that its last analysis of a ring read only silence and left it with nothing
    more to change, so another analysis of silence would come out the same. */
struct SettledOnSilence
{
    const std::vector<float>* ring = nullptr;
    uint32_t count = 0;

    /** Notes an analysis of the n samples before writeCount: settled on silence (ring given)
        or not (nullptr). */
    void note (const std::vector<float>* analysed, uint32_t writeCount) noexcept
    {
        ring = analysed;
        count = writeCount;
    }

    /** True when the n samples before writeCount in that ring are still the settled silence:
        fewer than n were written since the note and all of them are silence. It checks only
        those new samples and moves the note on to writeCount. */
    bool holds (const std::vector<float>& r, uint32_t writeCount, int n) noexcept
    {
        if (ring != &r || writeCount - count >= (uint32_t) n || ! silentBetween (r, count, writeCount))
            return false;
        count = writeCount;
        return true;
    }
};
} // namespace SharedSamples
