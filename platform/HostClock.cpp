/*
 * Reads the system clocks: monotonic seconds and nanoseconds joined into one integer tick count,
 * and wall time, which can jump when set.
 */
#include "platform/HostClock.h"

#include <ctime>
#include <sys/time.h>

namespace platform
{
uint64_t HostClock::nowTicks() noexcept
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (uint64_t) ts.tv_sec * ticksPerSecond + (uint64_t) ts.tv_nsec;
}

int64_t HostClock::wallClockMicros() noexcept
{
    timeval tv {};
    gettimeofday (&tv, nullptr);
    return (int64_t) tv.tv_sec * 1000000 + (int64_t) tv.tv_usec;
}
} // namespace platform
