#include "tests/control/KillPoints.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
std::atomic<int> killAt { 0 }, stepsTaken { 0 };

void step()
{
    const int at = killAt.load();
    if (at > 0 && stepsTaken.fetch_add (1) + 1 == at)
        ::kill (::getpid(), SIGKILL);
}

template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}
} // namespace

void killpoints::killBeforeStep (int n)
{
    stepsTaken.store (0);
    killAt.store (n);
}

extern "C" int fsync (int fd)
{
    step();
    static const auto real = next<int (*) (int)> ("fsync");
    return real (fd);
}

extern "C" int remove (const char* path) noexcept
{
    step();
    static const auto real = next<int (*) (const char*)> ("remove");
    return real (path);
}

extern "C" int unlink (const char* path) noexcept
{
    step();
    static const auto real = next<int (*) (const char*)> ("unlink");
    return real (path);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    step();
    static const auto real = next<int (*) (const char*, const char*)> ("rename");
    return real (from, to);
}
