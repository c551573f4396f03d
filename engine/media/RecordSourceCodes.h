#pragma once

// Record-source codes: the numbers that name what a pad recording, a take
// tap or the retrospective ring records. The pads' source list writes them and
// the engine reads them back, so both sides use this one table:
//
//   1..500      channel of type t (0 Audio .. 4 Master) and number i < 100:
//               t x 100 + i + 1 (the same value as a key-source channel code)
//   600..2099   channel of type t and number 100 <= i < 400: t x 300 + 500 + i
//   5001..5384  Sum bus s: 5000 + s
//   anything else, and channel numbers of 400 or more: none
//
// Each type's range of large numbers is 300 codes wide, so the two channel
// forms never overlap and every code decodes to the one channel it was made
// from. Every value is stored in settings, kits and scenes.
//
// Pure functions: any thread, no allocation.

#include <cstdint>

namespace RecordSourceCodes
{
constexpr int32_t sumBusBase = 5000;
constexpr int32_t numSumBuses = 384;
constexpr int32_t numTypes = 5;
/** Channel numbers from here on use the wide form. */
constexpr int32_t wideIndexStart = 100;
/** First channel number no code can name. */
constexpr int32_t indexLimit = 400;

enum class Kind
{
    none,
    channel, // type and index
    sumBus // index = Sum bus 1..384
};

struct Decoded
{
    Kind kind = Kind::none;
    int32_t type = 0;
    int32_t index = 0;
};

/** The code of channel (type, index); 0 when no code can name it. */
int32_t encodeChannel (int32_t type, int32_t index) noexcept;

/** The code of Sum bus s (1..384); 0 outside that range. */
int32_t encodeSumBus (int32_t s) noexcept;

/** What a stored code names. */
Decoded decode (int32_t code) noexcept;
} // namespace RecordSourceCodes
