/*
 * Reports a test that runs too long. A GoogleTest listener records the running test in one shared
 * object, and a detached thread polls that object each second; past the limit it prints the test's
 * name and has gdb print the stacks.
 */
#include "tests/support/StallWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testkit
{
namespace
{
using Clock = std::chrono::steady_clock;

// Shared by the test thread, which writes it, and the watch thread, which reads it. The two
// numbers are atomic; the name is a plain buffer, so both sides take nameLock for it.
struct WatchedTest
{
    std::atomic<int64_t> startedMs { -1 }; // -1 while no test runs
    std::atomic<uint64_t> serial { 0 }; // moves with every test started
    std::mutex nameLock;
    char name[512] {};
};

WatchedTest watched;

// A steady clock, so a change of the system time neither triggers nor delays a report.
int64_t nowMs() { return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now().time_since_epoch()).count(); }

class Listener : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo& info) override
    {
        {
            const std::scoped_lock lock (watched.nameLock);
            std::snprintf (watched.name, sizeof (watched.name), "%s.%s", info.test_suite_name(), info.name());
        }
        watched.startedMs.store (nowMs());
        watched.serial.fetch_add (1);
    }
    void OnTestEnd (const ::testing::TestInfo&) override { watched.startedMs.store (-1); }
};

/** Every thread's stack through gdb, from an argument vector; gdb may attach to this process
    only while it writes. */
void writeStacks()
{
    char pid[32];
    std::snprintf (pid, sizeof (pid), "%d", (int) getpid());
    const char* args[] = { "timeout", "120", "gdb", "-p", pid, "-batch", "-ex", "thread apply all bt 30", nullptr };
    // Where the kernel restricts tracing to ancestors, gdb, being a child of this process, needs
    // this permission to attach. It is withdrawn once gdb has ended.
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    pid_t child = -1;
    if (posix_spawnp (&child, args[0], nullptr, nullptr, const_cast<char* const*> (args), environ) == 0)
    {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again.
        while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    else
    {
        std::fprintf (stderr, "(gdb could not be started, so no stacks)\n");
    }
    prctl (PR_SET_PTRACER, 0, 0, 0, 0);
}

void watch (int64_t limitMs)
{
    uint64_t reported = 0;
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::seconds (1));
        const int64_t started = watched.startedMs.load();
        const uint64_t serial = watched.serial.load();
        if (started < 0 || serial == reported || nowMs() - started < limitMs)
            continue;
        // Marked before the slow gdb run, so the same test is not reported again on a later pass.
        reported = serial;
        {
            const std::scoped_lock lock (watched.nameLock);
            std::fprintf (stderr, "\n---- %s still running after %lld s; every thread's stack follows\n", watched.name,
                          (long long) ((nowMs() - started) / 1000));
        }
        std::fflush (stderr);
        writeStacks();
        std::fprintf (stderr, "---- end of the stacks\n");
        std::fflush (stderr);
    }
}
} // namespace

void installStallWatch()
{
    int64_t limitSeconds = 540;
    if (const char* text = std::getenv ("ZANTU_STALL_STACKS_AFTER"))
    {
        char* end = nullptr;
        const long value = std::strtol (text, &end, 10);
        // The whole text must be a number from 0 to 86400: "90" sets 90 seconds, while "90s" stops
        // at the s and leaves 540.
        if (end != text && *end == '\0' && value >= 0 && value <= 86400)
            limitSeconds = value;
    }
    if (limitSeconds == 0)
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append (new Listener());
    // watch() has no way out of its loop, so the thread is detached and ends with the process.
    std::thread (watch, limitSeconds * 1000).detach();
}
} // namespace testkit
