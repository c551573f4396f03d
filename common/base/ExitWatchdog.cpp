/*
 * Ends the process from a thread that nobody joins, so a blocked shutdown cannot hold it up.
 */
#include "common/base/ExitWatchdog.h"

#include <chrono>
#include <cstdlib>
#include <thread>

void exitWatchdog()
{
    std::this_thread::sleep_for (std::chrono::nanoseconds (6'000'000'000LL));
    std::_Exit (0);
}

void startExitWatchdog()
{
    std::thread (exitWatchdog).detach();
}
