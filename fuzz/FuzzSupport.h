#pragma once

// Shared pieces of the fuzz targets: a reader that turns the fuzzer's bytes
// into choices and raw numbers (every float and double comes from its raw
// bits, so NaN, infinities, denormals and huge values all occur), the list
// of effects the registry can make, and a block runner that feeds an effect
// the way a channel's insert slot does (random block lengths up to the
// prepared maximum, an occasional key signal, the message-thread tick).
//
// A target fails only through a crash, a sanitizer report or
// FUZZ_CHECK; everything runs on the fuzzer's one thread, which stands for
// both the message thread and the audio thread.

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace fuzzkit
{
/** Prints what failed and aborts, so libFuzzer keeps the input. */
[[noreturn]] inline void fail (const char* what, int code, int index, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (type code %d, index %d, value %.9g)\n", what, code, index, value);
    std::abort();
}

#define FUZZ_CHECK(condition, what, code, index, value) \
    do                                                  \
    {                                                   \
        if (! (condition))                              \
            fuzzkit::fail (what, code, index, value);   \
    } while (false)

/** Reads the fuzzer's bytes front to back; past the end every read gives 0. */
class ByteReader
{
public:
    ByteReader (const uint8_t* bytes, size_t size) noexcept : data (bytes), remaining (size) {}

    bool empty() const noexcept { return remaining == 0; }
    size_t left() const noexcept { return remaining; }

    template <typename T>
    T raw() noexcept
    {
        T value {};
        const size_t n = remaining < sizeof (T) ? remaining : sizeof (T);
        if (n > 0)
            std::memcpy (&value, data, n);
        data += n;
        remaining -= n;
        return value;
    }

    uint8_t byte() noexcept { return raw<uint8_t>(); }

    /** A whole number in 0..count - 1 (0 when count < 1). */
    int choose (int count) noexcept
    {
        if (count < 1)
            return 0;
        return (int) (raw<uint16_t>() % (uint16_t) std::min (count, 65535));
    }

    /** A block length in 1..maxBlock. */
    int blockLength (int maxBlock) noexcept { return 1 + choose (maxBlock); }

    /** A float from its raw bits. */
    float anyFloat() noexcept { return raw<float>(); }
    /** A double from its raw bits. */
    double anyDouble() noexcept { return raw<double>(); }

    /** The next count bytes as they are (fewer at the end). */
    std::vector<uint8_t> bytes (size_t count)
    {
        const size_t n = count < remaining ? count : remaining;
        std::vector<uint8_t> out (data, data + n);
        data += n;
        remaining -= n;
        return out;
    }

private:
    const uint8_t* data;
    size_t remaining;
};

/** Type codes of every registered effect (rows with a create function), in table order. */
inline const std::vector<int>& registeredCodes()
{
    static const std::vector<int> codes = []
    {
        std::vector<int> out;
        for (const auto& row : insertEffectTypes())
            if (row.create != nullptr)
                out.push_back (row.code);
        return out;
    }();
    return codes;
}

/** Device rates the engine meets; the effects are prepared at one of them. */
inline constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
/** Insert preparation sizes: the engine uses max(512, 2 x device buffer). */
inline constexpr int maxBlockSizes[] = { 64, 512, 1024, 4096 };

/** The set-up part of an input: rate, largest block and the program flags. */
struct Setup
{
    double sampleRate = 48000.0;
    int maxBlock = 512;
};

inline Setup readSetup (ByteReader& in) noexcept
{
    Setup s;
    s.sampleRate = sampleRates[in.choose ((int) std::size (sampleRates))];
    s.maxBlock = maxBlockSizes[in.choose ((int) std::size (maxBlockSizes))];
    const auto flags = in.byte();
    ProgramFlags::liveMode.store ((flags & 1) != 0);
    ProgramFlags::processing64.store ((flags & 2) == 0);
    ProgramFlags::duckingEnabled.store ((flags & 4) == 0);
    ProgramFlags::programTempo.store (30.0f + (float) in.choose (2701) * 0.1f);
    return s;
}

/** Every parameter holds a finite value inside its range (every writer clamps). */
inline void checkParamsInRange (const InsertEffect& fx)
{
    const int n = std::min (fx.numParams(), InsertEffect::maxParams);
    for (int i = 0; i < n; ++i)
    {
        const auto* info = fx.paramInfo (i);
        FUZZ_CHECK (info != nullptr, "parameter without a descriptor", fx.typeCode(), i, 0.0);
        const float v = fx.getParam (i);
        FUZZ_CHECK (std::isfinite (v) && v >= info->min && v <= info->max, "stored parameter outside its range", fx.typeCode(), i, (double) v);
    }
}

/** Feeds an effect blocks of test signal the way an insert slot does. */
class BlockRunner
{
public:
    BlockRunner (InsertEffect& effect, const Setup& setup)
        : fx (effect), maxBlock (setup.maxBlock), left ((size_t) setup.maxBlock), right ((size_t) setup.maxBlock), keyL ((size_t) setup.maxBlock),
          keyR ((size_t) setup.maxBlock)
    {
        fx.prepare (setup.sampleRate, setup.maxBlock);
    }

    /** Frames processed per input at most (blocks past it are read from the input but not
        run): 256 blocks of up to 4096 frames made a long input take seconds under the
        sanitizers, and the time went to sample loops that short inputs reach as well. */
    static constexpr int framesPerInput = 16384;

    /** One block whose length, signal and key choice come from in. */
    void block (ByteReader& in)
    {
        const int asked = in.blockLength (maxBlock);
        const auto shape = in.byte();
        const int n = std::min (asked, budget);
        if (n < 1)
            return;
        budget -= n;
        fill (left, n, shape, 0.37f);
        fill (right, n, shape >> 3, 0.61f);
        if ((shape & 0x80) != 0 && fx.keyParamIndex() >= 0)
        {
            fill (keyL, n, shape >> 1, 0.83f);
            fill (keyR, n, shape >> 2, 0.29f);
            fx.processWithKey (left.data(), right.data(), keyL.data(), keyR.data(), n);
        }
        else
        {
            fx.process (left.data(), right.data(), n);
        }
        fx.messageThreadTick();
    }

    /** A few blocks of plain signal, whatever is left of the input. */
    void settle (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const int n = std::min (maxBlock, 256);
            fill (left, n, (uint8_t) b, 0.5f);
            fill (right, n, (uint8_t) (b + 1), 0.5f);
            fx.process (left.data(), right.data(), n);
            fx.messageThreadTick();
        }
    }

private:
    /** Silence, a sine, noise, a full-scale square or a loud DC, chosen by the low bits. */
    void fill (std::vector<float>& buffer, int n, uint8_t shape, float seed)
    {
        for (int i = 0; i < n; ++i)
        {
            float x = 0.0f;
            switch (shape & 7)
            {
                case 0:
                    break;
                case 1:
                    x = 0.5f * std::sin ((float) (position + (uint64_t) i) * seed * 0.1f);
                    break;
                case 2:
                    noise = noise * 1664525u + 1013904223u;
                    x = (float) (int32_t) noise * (1.0f / 2147483648.0f);
                    break;
                case 3:
                    x = ((position + (uint64_t) i) / 37u) % 2u == 0 ? 1.0f : -1.0f;
                    break;
                case 4:
                    x = 4.0f;
                    break;
                case 5:
                    x = i == 0 ? 1.0f : 0.0f;
                    break;
                case 6:
                    x = 1.0e-30f;
                    break;
                default:
                    x = seed * 0.01f;
                    break;
            }
            buffer[(size_t) i] = x;
        }
        position += (uint64_t) n;
    }

    InsertEffect& fx;
    int maxBlock;
    int budget = framesPerInput;
    std::vector<float> left, right, keyL, keyR;
    uint64_t position = 0;
    uint32_t noise = 12345u;
};

/** Effects kept from earlier inputs for the next input that asks for the same effect, rate
    and largest block: handed out with default parameters, to be prepared again, which by
    the effect contract (prepare ends with reset) leaves it as a new one prepared so; for one
    prepared at the same size that costs no allocation. Making and preparing an effect took
    most of a short input's time (one effect clears a 130-second loop ring when prepared).
    An effect with state values (learned profiles, device names) is made new every time, as
    its state outlives a reset. A few are kept, the least recently used leaving first.

    Only for targets whose inputs reach nothing but parameters and processing. An input run
    alone (a replay) always gets a new effect. */
class EffectShelf
{
public:
    /** The effect chosen by the next input bytes, then the set-up read after it. Valid
        until the next call; nullptr when no effect is registered. */
    InsertEffect* take (ByteReader& in, Setup& setup)
    {
        const auto& codes = registeredCodes();
        if (codes.empty())
            return nullptr;
        const int code = codes[(size_t) in.choose ((int) codes.size())];
        setup = readSetup (in);
        for (size_t i = 0; i < kept.size(); ++i)
        {
            if (kept[i].code != code || kept[i].sampleRate != setup.sampleRate || kept[i].maxBlock != setup.maxBlock)
                continue;
            std::rotate (kept.begin() + (std::ptrdiff_t) i, kept.begin() + (std::ptrdiff_t) i + 1, kept.end());
            auto& fx = *kept.back().fx;
            fx.setParamsToDefaults();
            return &fx;
        }
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, code);
        if (fx == nullptr)
            return nullptr;
        if (fx->stateValueCount() > 0)
        {
            fresh = std::move (fx);
            return fresh.get();
        }
        if (kept.size() >= capacity)
            kept.erase (kept.begin());
        kept.push_back ({ code, setup.sampleRate, setup.maxBlock, std::move (fx) });
        return kept.back().fx.get();
    }

private:
    struct Kept
    {
        int code;
        double sampleRate;
        int maxBlock;
        std::unique_ptr<InsertEffect> fx;
    };

    static constexpr size_t capacity = 4;
    std::vector<Kept> kept;
    std::unique_ptr<InsertEffect> fresh;
};
} // namespace fuzzkit
