#pragma once

// Real-time scheduling for audio workers: an attempt at SCHED_FIFO that falls
// back silently (most desktop users may not raise priority).

namespace platform
{
/** Tries to give the calling thread real-time priority (1..99, clamped).
    Returns true when the scheduler accepted it. Never throws, never logs. */
bool trySetRealtimePriority (int priority) noexcept;

/** Sets the calling thread's name as shown by debuggers (15 characters kept). */
void setCurrentThreadName (const char* name) noexcept;
} // namespace platform
