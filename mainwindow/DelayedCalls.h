#pragma once

// mainwindow: the main window's delayed calls, DelayedCalls: functions run
// once after a delay on the message thread, held by their owner (the window),
// so a call still pending when the owner goes is freed with it and never runs.
// The start-up tasks it runs are counted for tests. Message thread.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

class DelayedCalls
{
public:
    /** Runs fn once after delayMs (at least 1 ms) unless this object has gone by then. */
    void callAfter (int delayMs, std::function<void()> fn);
    /** As callAfter, and counts the call in tasksRun when it runs (the start-up's account task
        and update check). */
    void callTaskAfter (int delayMs, std::function<void()> fn);
    /** Drops every pending call: none of them runs. */
    void clear() { pending.clear(); }

    /** The delayed start-up tasks that ran, of every window (tests). */
    static inline int tasksRun = 0;

private:
    std::vector<std::unique_ptr<juce::Timer>> pending;
};
