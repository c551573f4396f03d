/*
 * Blocks a thread until a signal or a deadline, built around the word state: 1 means a signal is
 * pending, 0 none. signal() sets it and wait() swaps it back to 0, so several signals before one
 * wait release it once. Linux sleeps in the kernel on the word itself; elsewhere the sleep is on
 * the condition variable.
 */
#include "platform/PreciseWait.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#if defined(__linux__)
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform
{
namespace
{
std::chrono::steady_clock::time_point deadlineAfter (double timeoutMs) noexcept
{
    // NaN, infinities and negatives become 0. The cap comes before the integer cast and keeps it
    // in range; 0.05 ms gives 50000 ns.
    const double ms = (std::isfinite (timeoutMs) && timeoutMs > 0.0) ? std::min (timeoutMs, 3.6e6) : 0.0;
    return std::chrono::steady_clock::now() + std::chrono::nanoseconds ((long long) (ms * 1.0e6));
}
} // namespace

#if defined(__linux__)
void PreciseEvent::signal() noexcept
{
    // Only the change from 0 to 1 needs a wake. Release pairs with the acquire in wait(), so data
    // written before the signal is visible after it.
    if (state.exchange (1, std::memory_order_release) == 0)
        syscall (SYS_futex, reinterpret_cast<uint32_t*> (&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool PreciseEvent::wait (double timeoutMs) noexcept
{
    const auto deadline = deadlineAfter (timeoutMs);
    for (;;)
    {
        // Tested before the deadline, so a zero timeout still takes a pending signal.
        if (state.exchange (0, std::memory_order_acquire) != 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Worked out anew each round, so an early wake-up does not extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds> (deadline - now).count();
        timespec relative {};
        relative.tv_sec = (time_t) (left / 1000000000LL);
        relative.tv_nsec = (long) (left % 1000000000LL);
        // Sleeps only while the word is still 0; a signal in between makes the call return at once.
        syscall (SYS_futex, reinterpret_cast<uint32_t*> (&state), FUTEX_WAIT_PRIVATE, 0u, &relative, nullptr, 0);
    }
}

void PreciseEvent::reset() noexcept
{
    state.store (0, std::memory_order_relaxed);
}
#else
void PreciseEvent::signal() noexcept
{
    {
        // Without the lock the store could fall between a waiter's test of state and its sleep,
        // and the notify would be lost.
        const std::lock_guard<std::mutex> lock (mutex);
        state.store (1, std::memory_order_relaxed);
    }
    condition.notify_one();
}

bool PreciseEvent::wait (double timeoutMs) noexcept
{
    const auto deadline = deadlineAfter (timeoutMs);
    std::unique_lock<std::mutex> lock (mutex);
    while (state.load (std::memory_order_relaxed) == 0)
        if (condition.wait_until (lock, deadline) == std::cv_status::timeout)
            break;
    return state.exchange (0, std::memory_order_relaxed) != 0;
}

void PreciseEvent::reset() noexcept
{
    const std::lock_guard<std::mutex> lock (mutex);
    state.store (0, std::memory_order_relaxed);
}
#endif
} // namespace platform
