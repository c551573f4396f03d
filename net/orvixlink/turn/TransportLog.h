#pragma once

// The transport's diagnostic lines: the TURN stream, the UDP layer and the ICE
// agent write printf-style lines with a level to one process-wide handler (a
// plain function pointer and its user pointer, set by the owner of the
// transport log). Without a handler lines are dropped. Any thread; the
// handler runs on the writer's thread and must not call back into the writer.

#include <cstdint>

namespace tamzo::orvixlink::turn
{
enum class LogLevel
{
    verbose,
    debug,
    info,
    warning,
    error,
    fatal
};

using LogHandler = void (*) (void* user, LogLevel level, const char* line);

/** Replaces the handler (null to drop every line) and the lowest level passed on. */
void setLogHandler (LogHandler handler, void* user, LogLevel lowest = LogLevel::verbose);

/** Formats one line and hands it to the handler when its level is passed on. */
void transportLog (LogLevel level, const char* format, ...) __attribute__ ((format (printf, 2, 3)));

/** Monotonic milliseconds of the transport (the stream's queue ages and deadlines, the
    agent's timers). Tests replace the clock with a function of their own; null restores it. */
int64_t nowMs();
void setClockForTesting (int64_t (*clock)());
} // namespace tamzo::orvixlink::turn
