#pragma once

// CPU-time clocks of this process's threads, for the benches and tools that tell a block the
// machine took the processor from apart from one that was slow by itself. Linux only.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace toolstart
{
/** CPU time the calling thread has run, in us; time the machine took the processor away
    does not count. */
inline double threadCpuMicros()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec * 1.0e-3;
}

/** The CPU-time clock of another thread of this process, from its kernel id (the encoding
    pthread_getcpuclockid uses). */
inline clockid_t threadCpuClock (pid_t tid)
{
    return (clockid_t) (((~(uint32_t) tid) << 3) | 6u);
}

/** A CPU-time clock's reading in us, or -1 when it cannot be read (its thread has gone). */
inline double cpuMicros (clockid_t clock)
{
    timespec ts {};
    if (clock_gettime (clock, &ts) != 0)
        return -1.0;
    return (double) ts.tv_sec * 1.0e6 + (double) ts.tv_nsec * 1.0e-3;
}

/** Kernel ids of the engine's worker threads (their names start "ZantuMix audio"). */
inline std::vector<pid_t> workerThreadIds()
{
    std::vector<pid_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task", error))
    {
        std::string name;
        if (auto* f = std::fopen ((entry.path() / "comm").c_str(), "r"))
        {
            char text[64] {};
            if (std::fgets (text, sizeof (text), f) != nullptr)
                name = text;
            std::fclose (f);
        }
        if (name.rfind ("ZantuMix audio", 0) == 0)
            ids.push_back ((pid_t) std::atoi (entry.path().filename().c_str()));
    }
    return ids;
}
} // namespace toolstart
