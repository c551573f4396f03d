#pragma once

// Stopping a thread of our own without ever killing it. juce::Thread::stopThread kills a thread
// that has not ended within its bound, and a killed thread here ends the whole process (the
// cancellation unwinds through code that may not throw) or, at best, leaves its locks taken: on
// a busy machine a clock or worker thread can miss a bound of a few seconds while doing nothing
// wrong. Message thread or any thread but the one stopped.

#include <juce_core/juce_core.h>

namespace platform
{
/** Asks the thread to end, wakes it from Thread::wait and waits until it has ended, however
    long that takes; a wait past slowMs is written to the log once, under the thread's name.
    The thread's own loop must return soon after threadShouldExit() (and any event of its own
    must be signalled first). Nothing happens for a thread that is not running. */
void stopThreadWaiting (juce::Thread& thread, int slowMs = 2000);
} // namespace platform
