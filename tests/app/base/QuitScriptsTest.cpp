// The quit-time scripts run under the real /bin/sh against a process that ends
// shortly after they start, as they do at shutdown.

#include "app/base/QuitScripts.h"
#include "app/base/ExitWatchdog.h"
#include "tests/support/TempDataFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn, so child processes run with the test's own environment.
extern char** environ;

namespace
{
/** Writes a text file, making its folders first. */
void put (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, nullptr);
}

// Starts a program without waiting for it and returns its pid, or -1 when it cannot be started.
// posix_spawn does not search PATH, so the first argument has to be a full path.
pid_t spawn (const juce::StringArray& argv)
{
    std::vector<std::string> storage;
    for (auto& a : argv)
        storage.push_back (a.toStdString());
    // Pointers are taken only once storage is complete: a later push_back could move the strings
    // and leave earlier pointers dangling. The list must end in a null pointer.
    std::vector<char*> args;
    for (auto& s : storage)
        args.push_back (s.data());
    args.push_back (nullptr);
    pid_t pid = 0;
    return posix_spawn (&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}

int waitFor (pid_t pid)
{
    int status = 0;
    waitpid (pid, &status, 0);
    return status;
}

/** A process that lives for the given time and is reaped as soon as it ends,
    so its pid disappears (an unreaped child would stay visible to kill -0). */
struct ShortLivedProcess
{
    // The pid member is declared before the thread and so is set first. The thread gets its own
    // copy of the pid and waits for that process alone, leaving other children to their own
    // waitFor calls.
    explicit ShortLivedProcess (double seconds)
        : pid (spawn ({ "/bin/sleep", juce::String (seconds) })), reaper ([p = pid]
                                                                          { waitFor (p); })
    {
    }
    // Blocks until the process has ended. A std::thread destroyed while still joinable would
    // terminate the test program.
    ~ShortLivedProcess() { reaper.join(); }

    pid_t pid;
    std::thread reaper;
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// A fake installation with an old program, a staged new one and a stub to relaunch. The temporary
// folder is declared first because the paths below derive from it, and it is therefore destroyed
// last.
struct InstallRig
{
    testkit::TempDataFolder temp;
    // The folder name holds command substitutions in both forms. If a script let the shell
    // evaluate a path, a file named pwned or pwned2 would appear.
    juce::File root = temp.root().getChildFile ("Programs $(touch pwned) `touch pwned2`");
    juce::File installed = root.getChildFile ("Zantu Mix");
    juce::File staged = root.getChildFile ("staged \"new\"");
    juce::File backup = root.getChildFile ("Zantu Mix.backup");
    juce::File runs = temp.root().getChildFile ("runs.txt");
    juce::File stub = temp.root().getChildFile ("relaunch stub");

    InstallRig()
    {
        put (installed.getChildFile ("ZantuMix"), "old");
        put (staged.getChildFile ("ZantuMix"), "new");
        // Each launch of the stub appends one line to runs.txt, which lets runCount tell one
        // launch from two. That file sits outside the oddly named folder, so the stub can quote
        // its path simply.
        put (stub, "#!/bin/sh\necho run >> \"" + runs.getFullPathName() + "\"\n");
        stub.setExecutePermission (true);
    }

    InstallOnQuitRecord record (bool relaunch) const
    {
        return { staged.getFullPathName(), installed.getFullPathName(), backup.getFullPathName(), relaunch, true };
    }

    /** Runs the install script against a process living 0.4 s; returns the seconds it took. */
    double run (const InstallOnQuitRecord& r) const
    {
        ShortLivedProcess target (0.4);
        // The clock starts after the process does, so slightly less than 0.4 s may be measured;
        // the caller's limit of 0.35 allows for that.
        const auto start = std::chrono::steady_clock::now();
        waitFor (spawn (QuitScripts::installArguments (target.pid, r, stub.getFullPathName())));
        return secondsSince (start);
    }

    // Trimming matters: the text "run" plus a newline would otherwise split into two lines, and
    // one launch would count as two.
    int runCount() const { return runs.existsAsFile() ? juce::StringArray::fromLines (runs.loadFileAsString().trim()).size() : 0; }
    juce::String installedText() const { return installed.getChildFile ("ZantuMix").loadFileAsString(); }
};
} // namespace

TEST (QuitScripts, installWaitsForThePidThenReplacesAndRelaunchesOnce)
{
    for (bool relaunch : { true, false })
    {
        InstallRig rig;
        const double seconds = rig.run (rig.record (relaunch));
        EXPECT_GE (seconds, 0.35) << "the script must wait for the process to end";
        EXPECT_EQ (rig.installedText(), "new");
        // The replaced program stays in the backup folder after a successful install.
        EXPECT_EQ (rig.backup.getChildFile ("ZantuMix").loadFileAsString(), "old");
        EXPECT_TRUE (rig.staged.isDirectory()); // the staged copy stays
        EXPECT_EQ (rig.runCount(), relaunch ? 1 : 0);
        // Shell syntax in the paths stayed inert.
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
        // A substitution would run in the script's working directory, which it inherits from the
        // test, so that folder is searched as well as the temporary one.
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
        EXPECT_EQ (rig.temp.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "pwned*"), 0);
    }
}

TEST (QuitScripts, installLeavesTheProgramAloneWhenItCannotProceed)
{
    {
        // A backup already there: nothing moves and nothing is started.
        InstallRig rig;
        put (rig.backup.getChildFile ("keep"), "earlier backup");
        rig.run (rig.record (true));
        EXPECT_EQ (rig.installedText(), "old");
        EXPECT_EQ (rig.backup.getChildFile ("keep").loadFileAsString(), "earlier backup");
        // Relaunching was requested, so a count of zero shows that the script gave up before that
        // step.
        EXPECT_EQ (rig.runCount(), 0);
    }
    {
        // The copy fails (the staged folder sits inside the installed one and
        // leaves with it): the installed folder is rolled back from the backup.
        InstallRig rig;
        auto inner = rig.installed.getChildFile ("update");
        put (inner.getChildFile ("ZantuMix"), "new");
        auto r = rig.record (false);
        // Only the source path changes; the installed and backup paths stay those of the rig.
        r.newBundlePath = inner.getFullPathName();
        rig.run (r);
        EXPECT_EQ (rig.installedText(), "old");
        // Rolling back moves the backup into place again, so none is left to block a later
        // install.
        EXPECT_FALSE (rig.backup.exists());
    }
}

TEST (QuitScripts, restartStartsTheProgramDetachedAfterThePidEnds)
{
    testkit::TempDataFolder temp;
    const auto out = temp.root().getChildFile ("started.txt");
    const auto stub = temp.root().getChildFile ("program $(id)");
    // The stub records where its stderr points and its session id. It writes to a .tmp file and
    // renames it at the end, so the loop below can never see the result half written.
    stub.replaceWithText ("#!/bin/sh\nreadlink /proc/$$/fd/2 > \"" + out.getFullPathName() + ".tmp\"\n"
                                                                                             "ps -o sid= -p $$ | tr -d ' ' >> \""
                              + out.getFullPathName() + ".tmp\"\n"
                                                        "mv \""
                              + out.getFullPathName() + ".tmp\" \"" + out.getFullPathName() + "\"\n",
                          false, false, nullptr);
    stub.setExecutePermission (true);

    ShortLivedProcess target (1.0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (QuitScripts::startDetached (QuitScripts::restartArguments (target.pid, stub.getFullPathName())));
    // Signal 0 delivers nothing and only tests whether the pid still exists.
    EXPECT_EQ (kill (target.pid, 0), 0) << "starting must not wait for the script (which waits for the process)";
    EXPECT_FALSE (out.existsAsFile());

    // Polls every 20 ms and gives up after 5 s, so a program that never starts fails the test
    // instead of hanging it.
    while (! out.existsAsFile() && secondsSince (start) < 5.0)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    ASSERT_TRUE (out.existsAsFile());
    EXPECT_GE (secondsSince (start), 0.95) << "the program starts only after the process ended";
    const auto lines = juce::StringArray::fromLines (out.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "/dev/null");
    EXPECT_NE (lines[1].getIntValue(), (int) getsid (0)) << "the script runs in a session of its own";
}

TEST (QuitScripts, relaunchProgramIsTheRunningOneInsideTheInstalledFolder)
{
    EXPECT_EQ (QuitScripts::installedProgramPath ("/opt/zantu", juce::File ("/opt/zantu/bin/ZantuMix")), "/opt/zantu/bin/ZantuMix");
    // A program running from elsewhere, such as a build folder, contributes only its file name,
    // which is looked for directly in the installed folder. The first case keeps the bin
    // subfolder.
    EXPECT_EQ (QuitScripts::installedProgramPath ("/opt/zantu", juce::File ("/home/u/build/app/ZantuMix")), "/opt/zantu/ZantuMix");
}

TEST (ExitWatchdog, endsAStuckShutdownWithCodeZeroAfterSixSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    // The watchdog ends the whole process, so it is started in a forked child and the test program
    // survives to measure it.
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        startExitWatchdog();
        for (;;)
            pause(); // a shutdown that never finishes
    }
    const int status = waitFor (child);
    const double seconds = secondsSince (start);
    // Tells a regular exit from death by a signal, for which the exit code would mean nothing.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_NEAR (seconds, 6.0, 0.5);
}
