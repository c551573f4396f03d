/*
 * Formats log lines for one process-wide handler and supplies the transport's millisecond clock.
 * The handler and its user pointer change together under handlerLock, while the level is atomic,
 * so a filtered line costs neither formatting nor the lock.
 */
#include "net/orvixlink/turn/TransportLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tamzo::orvixlink::turn
{
namespace
{
std::mutex handlerLock;
LogHandler currentHandler = nullptr;
void* currentUser = nullptr;
std::atomic<int> lowestLevel { 0 };
std::atomic<int64_t (*)()> testClock { nullptr };
} // namespace

void setLogHandler (LogHandler handler, void* user, LogLevel lowest)
{
    const std::lock_guard<std::mutex> guard (handlerLock);
    currentHandler = handler;
    currentUser = user;
    lowestLevel.store ((int) lowest);
}

void transportLog (LogLevel level, const char* format, ...)
{
    if ((int) level < lowestLevel.load())
        return;
    // Lines are cut to 1023 characters plus the terminator.
    char line[1024];
    va_list args;
    va_start (args, format);
    std::vsnprintf (line, sizeof (line), format, args);
    va_end (args);
    // The lock keeps a handler from being replaced while it runs, so its owner may free
    // its user data right after setLogHandler returns.
    const std::lock_guard<std::mutex> guard (handlerLock);
    if (currentHandler != nullptr)
        currentHandler (currentUser, level, line);
}

int64_t nowMs()
{
    if (auto* clock = testClock.load())
        return clock();
    // The steady clock ignores changes to the wall clock, so only differences between two results
    // mean anything, not a single value.
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

void setClockForTesting (int64_t (*clock)())
{
    testClock.store (clock);
}
} // namespace tamzo::orvixlink::turn
