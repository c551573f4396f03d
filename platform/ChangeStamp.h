#pragma once

// ChangeStamp: a running fold of words into one 64-bit value, so a check can
// tell cheaply that nothing it reads has moved since the last time (the mixer's
// change check folds every strip, effect and pad this way instead of writing
// the document). Not a secure hash: equal stamps are trusted only for state the
// program itself changes. Header only; any thread.

#include <bit>
#include <cstdint>

struct ChangeStamp
{
    std::uint64_t value = 0;

    /** Folds one more word in. */
    void add (std::uint64_t word) noexcept
    {
        value ^= word + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
        value *= 0x100000001b3ull;
    }
    /** A number by its bits: -0 and +0 differ, and a NaN matches only the same NaN. */
    static std::uint64_t bitsOf (float word) noexcept { return std::bit_cast<std::uint32_t> (word); }
    static std::uint64_t bitsOf (double word) noexcept { return std::bit_cast<std::uint64_t> (word); }
};
