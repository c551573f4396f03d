/*
 * Each replaced call passes through step(), which may end the process, then through note(), and
 * only then reaches the C library. A process killed at step n has therefore neither recorded nor
 * carried out that call. Killing and tracing are switched on separately but share the same four
 * entry points.
 */
#include "tests/control/KillPoints.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<int> killAt { 0 }, stepsTaken { 0 };
std::atomic<bool> tracing { false };
std::thread::id tracedThread;
std::vector<std::string> traced;

void note (const std::string& line)
{
    // The thread check keeps other threads from appending to `traced`, which has no lock.
    if (tracing.load() && std::this_thread::get_id() == tracedThread)
        traced.push_back (line);
}

std::string pathOf (int fd)
{
    char path[4096];
    const auto n = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
    return n > 0 ? std::string (path, (size_t) n) : std::string ("?");
}

void step()
{
    const int at = killAt.load();
    // With killAt at 3, the third call gets 2 from fetch_add, and 2 + 1 matches. Calls are counted
    // only while killAt is above 0.
    if (at > 0 && stepsTaken.fetch_add (1) + 1 == at)
        ::kill (::getpid(), SIGKILL);
}

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT skips this binary's own definition, which would otherwise end up calling itself
    // without end.
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}
} // namespace

void killpoints::killBeforeStep (int n)
{
    stepsTaken.store (0);
    killAt.store (n);
}

void killpoints::traceSteps()
{
    traced.clear();
    tracedThread = std::this_thread::get_id();
    tracing.store (true);
}

std::vector<std::string> killpoints::steps()
{
    tracing.store (false);
    return std::move (traced);
}

extern "C" int fsync (int fd)
{
    step();
    if (tracing.load())
    {
        struct stat status
        {
        };
        const bool known = ::fstat (fd, &status) == 0;
        note ("fsync " + pathOf (fd) + " " + (known ? std::to_string ((long long) status.st_size) : std::string ("?")));
    }
    static const auto real = next<int (*) (int)> ("fsync");
    return real (fd);
}

extern "C" int remove (const char* path) noexcept
{
    step();
    note (std::string ("remove ") + path);
    static const auto real = next<int (*) (const char*)> ("remove");
    return real (path);
}

extern "C" int unlink (const char* path) noexcept
{
    step();
    note (std::string ("unlink ") + path);
    static const auto real = next<int (*) (const char*)> ("unlink");
    return real (path);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    step();
    note (std::string ("rename ") + from + " " + to);
    static const auto real = next<int (*) (const char*, const char*)> ("rename");
    return real (from, to);
}
