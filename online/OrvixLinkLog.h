#pragma once

// The online client's diagnostic log "OrvixLink.log": one line per entry,
// local date and time with milliseconds, two spaces, the message. One lock
// for the whole process covers every writer and the moving aside of a full
// log. The file is the user's only (0600). Any thread.

#include <juce_core/juce_core.h>

#include <mutex>

namespace OrvixLinkLog
{
inline constexpr const char* fileName = "OrvixLink.log";
inline constexpr const char* oldFileName = "OrvixLink.old.log";
/** A log larger than this is moved aside when the client starts (exactly this size stays). */
inline constexpr juce::int64 rotateAboveBytes = 4194304;

std::mutex& lock();

/** "2024-03-05 14:07:09.042" for the given time. */
juce::String timeStamp (juce::Time time);

/** Appends one line to the log file; a file that cannot be opened loses the line. */
void write (const juce::File& logFile, const juce::String& message);

/** Moves a log above rotateAboveBytes to oldFileName (replacing it), under the lock. */
void rotate (const juce::File& folder);
} // namespace OrvixLinkLog
