#pragma once

// Scoped flush-to-zero / denormals-are-zero for the audio thread and workers.
// Restores the previous floating-point control state on destruction.

#include <cstdint>

namespace platform
{
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() noexcept;
    ~ScopedFlushToZero() noexcept;

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

    /** Turns flush-to-zero on for the calling thread for good (worker start-up). */
    static void enableForThisThread() noexcept;

private:
    uint32_t previous = 0;
};
} // namespace platform
