/*
 * Raises the calling thread to SCHED_FIFO and names it; both act on pthread_self(), so a worker
 * must call them itself.
 */
#include "platform/RealtimeThread.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace platform
{
bool trySetRealtimePriority (int priority) noexcept
{
    sched_param param {};
    param.sched_priority = std::clamp (priority, 1, 99);
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

void setCurrentThreadName (const char* name) noexcept
{
    // Linux refuses names longer than 15 bytes plus the terminator; the zeroed buffer keeps a cut
    // name terminated.
    char shortName[16] {};
    std::strncpy (shortName, name, sizeof (shortName) - 1);
    pthread_setname_np (pthread_self(), shortName);
}
} // namespace platform
