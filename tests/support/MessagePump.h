#pragma once

// Runs the JUCE message loop from a test until a condition holds or time runs
// out, so async callbacks (callAsync, timers) get delivered.

#include <functional>
#include <juce_events/juce_events.h>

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

/** Pumps messages for a fixed time. */
inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace testkit
