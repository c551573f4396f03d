// effect_memory: what one instance of an effect holds, and a digest of long
// renders that pins a rewrite of an effect's memory to the sound it had.
//
//     effect_memory [--rate HZ] [CODE...]
//     effect_memory --digest [CODE...]
//
// The first form prepares one instance of each code (every built effect when no
// code is given) at HZ (48000) for 512-sample blocks, lets its message-thread tick
// hand over what it makes there, runs one block, and prints the heap bytes the
// instance holds (counted through this program's operator new):
//
//     5	Reverb	403840 bytes held
//
// The second renders each code (by default the Reverb, Delay, Gate Reverb and
// Vocal Reverb) with its defaults and with eight seeded random settings, at 44.1,
// 48 and 96 kHz, in seeded random block lengths up to 512 with the tick between
// blocks: four seconds of a noise burst, a sweep and an impulse, then the
// settings' time parameters moved half-way and two seconds more. It prints one
// FNV-1a digest of the output bits per render and one over them all; equal
// digests from two builds mean bit-identical renders. The source uses only the
// registry and InsertEffect, so an older tree builds it too.

#include "effects/registry/EffectRegistry.h"
#include "tools/common/ToolStart.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <vector>

namespace
{
std::atomic<int64_t> heapBytes { 0 };
} // namespace

void* operator new (size_t bytes)
{
    void* p = std::malloc (bytes == 0 ? 1 : bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    heapBytes.fetch_add ((int64_t) malloc_usable_size (p), std::memory_order_relaxed);
    return p;
}

void* operator new[] (size_t bytes)
{
    return operator new (bytes);
}

void* operator new (size_t bytes, std::align_val_t alignment)
{
    void* p = nullptr;
    if (posix_memalign (&p, std::max ((size_t) alignment, sizeof (void*)), bytes == 0 ? 1 : bytes) != 0)
        throw std::bad_alloc();
    heapBytes.fetch_add ((int64_t) malloc_usable_size (p), std::memory_order_relaxed);
    return p;
}

void* operator new[] (size_t bytes, std::align_val_t alignment)
{
    return operator new (bytes, alignment);
}

void operator delete (void* p) noexcept
{
    if (p == nullptr)
        return;
    heapBytes.fetch_sub ((int64_t) malloc_usable_size (p), std::memory_order_relaxed);
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    operator delete (p);
}

void operator delete (void* p, size_t) noexcept
{
    operator delete (p);
}

void operator delete[] (void* p, size_t) noexcept
{
    operator delete (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}

void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    operator delete (p);
}

void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    operator delete (p);
}

namespace
{
constexpr int preparedMaxBlock = 512;

struct Fnv
{
    uint64_t h = 14695981039346656037ull;
    void add (const void* data, size_t bytes) noexcept
    {
        const auto* b = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
};

uint32_t nextRandom (uint32_t& seed) noexcept
{
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

float unitRandom (uint32_t& seed) noexcept
{
    return (float) (nextRandom (seed) >> 8) / 16777216.0f;
}

/** Every parameter at a seeded random value in its range, on its step; key sources stay. */
void setRandomParams (InsertEffect& fx, uint32_t seed)
{
    for (int i = 0; i < fx.numParams(); ++i)
    {
        const auto* info = fx.paramInfo (i);
        if (info == nullptr || info->isKeySource())
            continue;
        float v = info->min + unitRandom (seed) * (info->max - info->min);
        if (info->step >= 1.0f)
            v = std::round (v);
        fx.setParamClamped (i, v);
    }
}

/** Moves every "ms" parameter half-way towards its other end: a time change mid-render. */
void moveTimes (InsertEffect& fx)
{
    for (int i = 0; i < fx.numParams(); ++i)
    {
        const auto* info = fx.paramInfo (i);
        if (info != nullptr && std::strcmp (info->unit, "ms") == 0)
        {
            const float v = fx.getParam (i);
            const float mid = 0.5f * (info->min + info->max);
            fx.setParamClamped (i, v < mid ? 0.5f * (v + info->max) : 0.5f * (v + info->min));
        }
    }
}

uint64_t renderDigest (int code, double rateHz, uint32_t settingSeed)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr)
        return 0;
    fx->prepare (rateHz, preparedMaxBlock);
    if (settingSeed != 0)
        setRandomParams (*fx, settingSeed);
    fx->messageThreadTick();

    juce::ScopedNoDenormals noDenormals;
    const auto total = (int64_t) (6.0 * rateHz);
    const auto moveAt = (int64_t) (4.0 * rateHz);
    std::vector<float> left (preparedMaxBlock), right (preparedMaxBlock);
    uint32_t blockSeed = 7 + settingSeed, noiseSeed = 101;
    Fnv digest;
    bool moved = false;
    for (int64_t at = 0; at < total;)
    {
        const int n = (int) std::min<int64_t> (1 + (int) (nextRandom (blockSeed) % preparedMaxBlock), total - at);
        if (! moved && at >= moveAt)
        {
            moveTimes (*fx);
            moved = true;
        }
        for (int i = 0; i < n; ++i)
        {
            const double t = (double) (at + i) / rateHz;
            float x = 0.0f, y = 0.0f;
            if (t < 0.5) // a noise burst
            {
                x = 0.3f * (2.0f * unitRandom (noiseSeed) - 1.0f);
                y = 0.3f * (2.0f * unitRandom (noiseSeed) - 1.0f);
            }
            else if (t < 1.5) // a sweep from 40 Hz to 12 kHz on the left, its inverse on the right
            {
                const double s = t - 0.5;
                x = (float) (0.4 * std::sin (2.0 * M_PI * 40.0 * (std::pow (300.0, s) - 1.0) / std::log (300.0)));
                y = -x;
            }
            else if (at + i == (int64_t) (2.0 * rateHz)) // an impulse
            {
                x = 0.8f;
            }
            left[(size_t) i] = x;
            right[(size_t) i] = y;
        }
        fx->processWithKey (left.data(), right.data(), nullptr, nullptr, n);
        digest.add (left.data(), (size_t) n * sizeof (float));
        digest.add (right.data(), (size_t) n * sizeof (float));
        fx->messageThreadTick();
        at += n;
    }
    return digest.h;
}

int printDigests (const std::vector<int>& codes)
{
    Fnv all;
    for (int code : codes)
        for (double rateHz : { 44100.0, 48000.0, 96000.0 })
            for (uint32_t seed = 0; seed <= 8; ++seed)
            {
                const uint64_t d = renderDigest (code, rateHz, seed == 0 ? 0u : 1000u + seed);
                all.add (&d, sizeof (d));
                std::printf ("%d\t%s\t%.0f Hz\t%s %u\t%016llx\n", code, insertEffectName (code).toRawUTF8(), rateHz, seed == 0 ? "defaults" : "random", seed,
                             (unsigned long long) d);
            }
    std::printf ("all\t%016llx\n", (unsigned long long) all.h);
    return 0;
}

int printMemory (const std::vector<int>& codes, double rateHz)
{
    for (int code : codes)
    {
        const int64_t before = heapBytes.load();
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, code);
        if (fx == nullptr)
            continue;
        fx->prepare (rateHz, preparedMaxBlock);
        fx->messageThreadTick();
        std::vector<float> left (preparedMaxBlock), right (preparedMaxBlock);
        fx->processWithKey (left.data(), right.data(), nullptr, nullptr, preparedMaxBlock);
        fx->messageThreadTick(); // frees what the block retired
        const int64_t held = heapBytes.load() - before;
        std::printf ("%d\t%s\t%lld bytes held\n", code, insertEffectName (code).toRawUTF8(), (long long) held);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: effect_memory [--rate HZ] [CODE...] | effect_memory --digest [CODE...]\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    juce::MessageManager::getInstance(); // effects that hand work to the message thread find one
    bool digest = false;
    double rateHz = 48000.0;
    std::vector<int> codes;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--digest") == 0)
            digest = true;
        else if (std::strcmp (argv[i], "--rate") == 0 && i + 1 < argc)
            rateHz = std::atof (argv[++i]);
        else if (std::atoi (argv[i]) > 0)
            codes.push_back (std::atoi (argv[i]));
        else
        {
            std::fprintf (stderr, "effect_memory: unknown option or incomplete argument %s\n%s", argv[i], usage);
            return 1;
        }
    }
    if (! (rateHz >= 8000.0 && rateHz <= 384000.0))
    {
        std::fprintf (stderr, "effect_memory: --rate takes 8000..384000\n");
        return 1;
    }
    if (codes.empty() && digest)
        codes = { 5, 6, 38, 40 };
    if (codes.empty())
        for (const auto& row : insertEffectTypes())
            codes.push_back (row.code);
    const int status = digest ? printDigests (codes) : printMemory (codes, rateHz);
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return status;
}
