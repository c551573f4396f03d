#pragma once

// Monotonic high-resolution host clock: the engine's time base for sections,
// intervals, deadlines and dropouts. Callable from any thread, including the
// audio thread (no allocation, no lock, no system call beyond clock_gettime).

#include <cstdint>

namespace platform
{
struct HostClock
{
    /** Ticks of the monotonic counter (nanoseconds on Linux). */
    static uint64_t nowTicks() noexcept;

    /** Ticks per second of nowTicks(). */
    static constexpr uint64_t ticksPerSecond = 1000000000ull;

    static double ticksToMicros (uint64_t ticks) noexcept { return (double) ticks / 1000.0; }
    static uint64_t microsToTicks (double micros) noexcept { return micros <= 0.0 ? 0 : (uint64_t) (micros * 1000.0); }

    /** Monotonic time in microseconds since an arbitrary origin. */
    static double nowMicros() noexcept { return ticksToMicros (nowTicks()); }

    /** Wall-clock time in microseconds since the epoch (only for stamping records). */
    static int64_t wallClockMicros() noexcept;
};
} // namespace platform
