#pragma once

// A sleep with sub-millisecond timeouts for the audio workers. JUCE 7's
// WaitableEvent only takes whole milliseconds; a worker must be able to sleep
// for 0.05 .. 5 ms and wake on a signal. This is an auto-reset event: on
// Linux a futex word with a steady_clock deadline (signal() takes no lock and
// makes one system call, so the audio thread may call it), elsewhere a mutex
// and a condition variable.
//
// Threads: signal() and reset() from any thread; wait() from the one thread
// that owns the event.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform
{
class PreciseEvent
{
public:
    PreciseEvent() = default;
    PreciseEvent (const PreciseEvent&) = delete;
    PreciseEvent& operator= (const PreciseEvent&) = delete;

    /** Sets the event; one waiter (present or future) is released and the event resets. */
    void signal() noexcept;

    /** Waits until the event is set or timeoutMs has passed (non-finite or
        negative timeouts wait 0 ms, the longest wait is one hour). Returns true
        when the event was set; the event is then reset. */
    bool wait (double timeoutMs) noexcept;

    /** Clears a pending signal. */
    void reset() noexcept;

private:
    std::atomic<uint32_t> state { 0 }; // 1 = signalled
#if ! defined(__linux__)
    std::mutex mutex;
    std::condition_variable condition;
#endif
};
} // namespace platform
