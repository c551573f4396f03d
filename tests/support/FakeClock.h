#pragma once

// An injectable clock for code that takes a tick source (a function returning
// monotonic ticks in nanoseconds, like platform::HostClock::nowTicks). The
// fake's time only moves when a test advances it. Process-wide, like the real
// clock; tests that use it reset it first.

#include <atomic>
#include <cstdint>

namespace testkit
{
struct FakeClock
{
    static uint64_t nowTicks() noexcept { return ticks().load (std::memory_order_relaxed); }
    static void reset (uint64_t startTicks = 1000000000ull) noexcept { ticks().store (startTicks); }
    static void advanceMicros (double micros) noexcept { ticks().fetch_add ((uint64_t) (micros * 1000.0)); }
    static void advanceMillis (double ms) noexcept { advanceMicros (ms * 1000.0); }

private:
    static std::atomic<uint64_t>& ticks() noexcept
    {
        static std::atomic<uint64_t> t { 1000000000ull };
        return t;
    }
};
} // namespace testkit
