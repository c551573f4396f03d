// A thread slower to end than the wait's bound is waited for and runs to its end, where
// juce::Thread::stopThread would have killed it (which ends this process); a thread asleep in
// its wait is woken at once.

#include "platform/ThreadStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{
/** Waits until asked to end, then spends finishMs on its way out (a last block, a socket's
    close), as a loaded machine can make any thread do. */
struct SlowToEnd final : juce::Thread
{
    explicit SlowToEnd (int finish) : juce::Thread ("slow to end"), finishMs (finish) {}
    ~SlowToEnd() override { platform::stopThreadWaiting (*this); }

    void run() override
    {
        while (! threadShouldExit())
            wait (-1);
        juce::Thread::sleep (finishMs);
        finished.store (true);
    }

    const int finishMs;
    std::atomic<bool> finished { false };
};

double millisSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (ThreadStop, aThreadIsWaitedForPastTheBoundAndWokenFromItsWait)
{
    const struct
    {
        int finishMs, slowMs;
        const char* what;
    } cases[] = {
        { 400, 50, "slower than the bound: waited for, never killed" },
        { 1600, 50, "slower than the bound and a second more: still waited for" },
        { 0, 2000, "asleep in its wait: woken by the stop" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SlowToEnd thread (c.finishMs);
        ASSERT_TRUE (thread.startThread());
        juce::Thread::sleep (20); // into its wait
        const auto start = std::chrono::steady_clock::now();
        platform::stopThreadWaiting (thread, c.slowMs);
        const double took = millisSince (start);
        EXPECT_FALSE (thread.isThreadRunning());
        EXPECT_TRUE (thread.finished.load()) << "the thread ran to its end";
        EXPECT_GE (took, c.finishMs * 0.9);
        if (c.finishMs == 0)
        {
            EXPECT_LT (took, c.slowMs) << "the stop woke it";
        }
    }
}
