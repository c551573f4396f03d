/*
 * Checks that the clock never runs backwards, measures real time and converts its units both ways.
 */
#include "platform/HostClock.h"

#include <gtest/gtest.h>
#include <thread>

using platform::HostClock;

TEST (HostClock, isMonotonicAndMeasuresASleep)
{
    auto previous = HostClock::nowTicks();
    for (int i = 0; i < 100000; ++i)
    {
        auto now = HostClock::nowTicks();
        ASSERT_GE (now, previous);
        previous = now;
    }

    const double start = HostClock::nowMicros();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const double elapsed = HostClock::nowMicros() - start;
    // A sleep of 20 ms may measure 1 ms short, and up to 2 s on a busy machine.
    EXPECT_GE (elapsed, 19000.0);
    EXPECT_LT (elapsed, 2000000.0);
}

TEST (HostClock, convertsBetweenTicksAndMicros)
{
    EXPECT_DOUBLE_EQ (HostClock::ticksToMicros (HostClock::microsToTicks (1234.5)), 1234.5);
    // Negative times clamp to zero instead of wrapping in the unsigned ticks.
    EXPECT_EQ (HostClock::microsToTicks (-5.0), 0u);
    EXPECT_GT (HostClock::wallClockMicros(), (int64_t) 1600000000 * 1000000);
}
