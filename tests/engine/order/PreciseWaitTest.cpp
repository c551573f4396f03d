/*
 * Exercises PreciseEvent against real time: each test brackets its waits with a steady clock and
 * checks both the returned flag, true for a signal and false for a timeout, and how long the call
 * took. Upper bounds are generous so that a busy machine does not fail them.
 */
#include "platform/PreciseWait.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
double elapsedMs (std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - since).count();
}
} // namespace

TEST (PreciseEvent, subMillisecondTimeoutWaitsAtLeastItsTimeAndReportsNoSignal)
{
    platform::PreciseEvent event;
    for (const double timeoutMs : { 0.05, 0.3, 2.0 })
    {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE (event.wait (timeoutMs));
        const double waited = elapsedMs (t0);
        // The one percent allowance tolerates a wait that measures slightly short: 0.05 ms passes
        // from 0.0495 ms.
        EXPECT_GE (waited, timeoutMs * 0.99) << timeoutMs;
        EXPECT_LT (waited, timeoutMs + 50.0) << timeoutMs; // scheduler slack on a loaded machine
    }
}

TEST (PreciseEvent, signalBeforeTheWaitIsKeptAndResetsAfterOneWait)
{
    platform::PreciseEvent event;
    event.signal();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE (event.wait (1000.0));
    EXPECT_LT (elapsedMs (t0), 100.0);
    EXPECT_FALSE (event.wait (0.1)); // auto-reset
    event.signal();
    // The reset withdraws the pending signal, so the next wait times out.
    event.reset();
    EXPECT_FALSE (event.wait (0.1));
}

TEST (PreciseEvent, signalFromAnotherThreadEndsALongWait)
{
    platform::PreciseEvent event;
    std::thread signaller ([&]
                           {
                               std::this_thread::sleep_for (std::chrono::milliseconds (5));
                               event.signal(); });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE (event.wait (5000.0));
    EXPECT_LT (elapsedMs (t0), 2000.0);
    // The thread uses event by reference, so it must be joined before event leaves scope.
    signaller.join();
}

TEST (PreciseEvent, nonFiniteOrNegativeTimeoutsDoNotBlock)
{
    platform::PreciseEvent event;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE (event.wait (-5.0));
    EXPECT_FALSE (event.wait (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_LT (elapsedMs (t0), 100.0);
}
