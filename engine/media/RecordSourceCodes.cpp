/*
 * Converts channel and Sum bus numbers to single integer codes and back, keeping no state. Input
 * outside the ranges gives 0 when encoding and Kind::none when decoding.
 */
#include "engine/media/RecordSourceCodes.h"

namespace RecordSourceCodes
{
namespace
{
constexpr int32_t narrowLast = (numTypes - 1) * 100 + 99 + 1; // 500
constexpr int32_t wideSpan = indexLimit - wideIndexStart; // 300 numbers per type
constexpr int32_t wideFirst = 500 + wideIndexStart; // type 0, number 100
constexpr int32_t wideLast = (numTypes - 1) * 300 + 500 + indexLimit - 1; // type 4, number 399
} // namespace

int32_t encodeChannel (int32_t type, int32_t index) noexcept
{
    if (type < 0 || type >= numTypes || index < 0 || index >= indexLimit)
        return 0;
    if (index < wideIndexStart)
        return type * 100 + index + 1;
    // Type 1, number 100 gives 300 + 500 + 100 = 900.
    return type * 300 + 500 + index;
}

int32_t encodeSumBus (int32_t s) noexcept
{
    return (s >= 1 && s <= numSumBuses) ? sumBusBase + s : 0;
}

Decoded decode (int32_t code) noexcept
{
    if (code >= 1 && code <= narrowLast)
        return { Kind::channel, (code - 1) / 100, (code - 1) % 100 };
    if (code >= wideFirst && code <= wideLast)
    {
        // Code 900 gives (900 - 600) / 300 = type 1, then number 900 - 500 - 300 = 100.
        const int32_t type = (code - wideFirst) / wideSpan;
        return { Kind::channel, type, code - 500 - type * 300 };
    }
    if (code > sumBusBase && code <= sumBusBase + numSumBuses)
        return { Kind::sumBus, 0, code - sumBusBase };
    // Reached by 0, negative codes and the gap 501 to 599.
    return {};
}
} // namespace RecordSourceCodes
