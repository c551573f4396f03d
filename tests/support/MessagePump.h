#pragma once

// Runs the JUCE message loop from a test until a condition holds or time runs
// out, so async callbacks (callAsync, timers) get delivered.

#include <atomic>
#include <functional>
#include <juce_events/juce_events.h>
#include <memory>

namespace testkit
{
/** Pumps messages until done() is true or timeoutMs elapses; returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Pumps until a call posted now has run, and with it every call posted before it
    (the queue runs in order); returns false if that took longer than timeoutMs. A
    check that something posted did not happen waits on this, not on a fixed time. */
inline bool pumpPostedCalls (int timeoutMs = 10000)
{
    auto* messages = juce::MessageManager::getInstance();
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran]
                                     { ran->store (true); });
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! ran->load())
    {
        // A stopped loop dispatches nothing more.
        if (juce::Time::getMillisecondCounterHiRes() > end || messages->hasStopMessageBeenSent())
            return ran->load();
        messages->runDispatchLoopUntil (1);
    }
    return true;
}

/** Pumps until a timer of delayMs started now has fired, and with it every timer due
    earlier (timers fire in the order they fall due); false if that took longer than
    timeoutMs. */
inline bool pumpPastTimers (int delayMs, int timeoutMs = 10000)
{
    auto fired = std::make_shared<std::atomic<bool>> (false);
    juce::Timer::callAfterDelay (delayMs, [fired]
                                 { fired->store (true); });
    return pumpUntil ([fired]
                      { return fired->load(); },
                      delayMs + timeoutMs);
}

/** Pumps messages for a fixed time, once the calls posted so far have run, and the calls
    those post in turn, four steps deep: a loaded machine that dispatches slowly still runs
    them before the time is counted. */
inline void pumpFor (int milliseconds)
{
    for (int step = 0; step < 4; ++step)
        pumpPostedCalls();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace testkit
