/*
 * Gives each call its own one-shot timer, kept in pending; a timer that has fired stays there,
 * emptied of its function, until clear or the owner's end.
 */
#include "mainwindow/DelayedCalls.h"

#include <algorithm>
#include <utility>

namespace
{
/** A timer that runs its function once. */
struct OneShot final : juce::Timer
{
    std::function<void()> fn;
    void timerCallback() override
    {
        stopTimer();
        // Taken onto the stack first, as fn may itself clear pending and free this timer.
        if (auto run = std::exchange (fn, nullptr))
            run();
    }
};
} // namespace

void DelayedCalls::callAfter (int delayMs, std::function<void()> fn)
{
    auto timer = std::make_unique<OneShot>();
    timer->fn = std::move (fn);
    timer->startTimer (std::max (1, delayMs));
    pending.push_back (std::move (timer));
}

void DelayedCalls::callTaskAfter (int delayMs, std::function<void()> fn)
{
    callAfter (delayMs, [fn = std::move (fn)]
               {
                   ++tasksRun;
                   fn(); });
}
