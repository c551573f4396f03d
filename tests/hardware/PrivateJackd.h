#pragma once

// A jackd of a test's own on the dummy back end ("system", 2 in, 2 out, 48 kHz),
// under a name of its own that the test sets as JACK_DEFAULT_SERVER. Stopped
// with SIGTERM, so that it takes its name out of the server registry (a killed
// jackd leaves its entry, and the registry holds eight), and sent SIGTERM too
// when the test process dies first. A test may kill it (SIGKILL) to take the
// server away from its clients: a server killed and not started again is
// started once more under its name on the way out and then stopped, which
// takes the killed one's entry out, and the files its clients' semaphores and
// its socket leave in /dev/shm (under its own name) are removed. It starts once no other test on the machine
// runs a server of its own (JackServerTurn), and gives the turn up once it has
// gone.

#include "tests/support/JackServerTurn.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hwtest
{
struct PrivateJackd
{
    pid_t pid = -1;
    std::unique_ptr<testkit::JackServerTurn> turn;
    juce::String serverName, killedName;

    /** The server name of a stem for this user. Only one private server runs on the machine at
        a time (the turn), so the name needs no process number; and it must have none: the
        registry keeps eight entries and reclaims a dead server's entry only for a server of the
        same name, so a killed server whose entry outlived it (a test that died before starting
        it again, or a server that was killed while it started) is reclaimed by the next run
        instead of filling the registry for good. */
    static juce::String nameFor (const juce::String& stem)
    {
        return stem + "-" + juce::SystemStats::getEnvironmentVariable ("USER", "u");
    }

    bool start (const juce::String& name, int periodFrames)
    {
        killedName.clear();
        serverName = name;
        if (turn == nullptr)
            turn = std::make_unique<testkit::JackServerTurn>();
        // The child would write out what the test's own output buffer holds a second time.
        std::fflush (stdout);
        std::fflush (stderr);
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            const juce::String nullDevice ("/dev/null");
            std::freopen (nullDevice.toRawUTF8(), "w", stdout);
            std::freopen (nullDevice.toRawUTF8(), "w", stderr);
            const auto period = juce::String (periodFrames);
            execl ("/usr/bin/jackd", "jackd", "-n", name.toRawUTF8(), "-r", "-d", "dummy", "-r", "48000", "-p",
                   period.toRawUTF8(), "-C", "2", "-P", "2", (char*) nullptr);
            _exit (127);
        }
        return pid > 0;
    }

    /** Removes what a server of this name left in /dev/shm: its socket and the semaphores of the
        clients it had when it was killed. */
    static void removeLeftovers (const juce::String& name)
    {
        for (const auto& file : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*"))
            if (file.getFileName().startsWith ("jack_sem.0_" + name + "_") || file.getFileName().startsWith ("jack_" + name + "_"))
                file.deleteFile();
    }

    /** The server's socket, there once it takes clients. */
    static bool socketExists (const juce::String& name)
    {
        return juce::File ("/dev/shm/jack_" + name + "_" + juce::String ((int) getuid()) + "_0").exists();
    }

    /** Ends the server at once with a signal (SIGKILL: no word to its clients; SIGTERM: its
        orderly shutdown) and waits until it has gone. */
    void end (int signal)
    {
        if (pid <= 0)
            return;
        kill (pid, signal);
        waitpid (pid, nullptr, 0);
        pid = -1;
        if (signal == SIGKILL)
            killedName = serverName;
    }

    void stop()
    {
        if (pid <= 0 && killedName.isNotEmpty())
        {
            // The killed server's registry entry goes with a server of its name that ends well.
            const auto name = killedName;
            if (start (name, 256))
                for (int waited = 0; waited < 5000 && ! socketExists (name); waited += 10)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        if (pid <= 0)
        {
            if (serverName.isNotEmpty())
                removeLeftovers (serverName);
            turn.reset();
            return;
        }
        kill (pid, SIGTERM);
        for (int waited = 0; waited < 5000; waited += 10)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                removeLeftovers (serverName);
                turn.reset();
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
        removeLeftovers (serverName);
        turn.reset();
    }

    ~PrivateJackd() { stop(); }
};
} // namespace hwtest
