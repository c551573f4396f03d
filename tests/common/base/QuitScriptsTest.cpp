// The quit-time scripts run under the real /bin/sh against a process that ends
// shortly after they start, as they do at shutdown.

#include "common/base/QuitScripts.h"
#include "common/base/ExitWatchdog.h"
#include "tests/support/TempDataFolder.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
/** Writes a text file, making its folders first. */
void put (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, nullptr);
}

pid_t spawn (const juce::StringArray& argv)
{
    std::vector<std::string> storage;
    for (auto& a : argv)
        storage.push_back (a.toStdString());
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
    explicit ShortLivedProcess (double seconds)
        : pid (spawn ({ "/bin/sleep", juce::String (seconds) })), reaper ([p = pid]
                                                                          { waitFor (p); })
    {
    }
    ~ShortLivedProcess() { reaper.join(); }

    pid_t pid;
    std::thread reaper;
};

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

struct InstallRig
{
    testkit::TempDataFolder temp;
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
        put (stub, "#!/bin/sh\necho run >> \"" + runs.getFullPathName() + "\"\n");
        stub.setExecutePermission (true);
    }

    InstallOnQuitRecord record (bool relaunch) const
    {
        return { staged.getFullPathName(), installed.getFullPathName(), backup.getFullPathName(), relaunch, true };
    }

    /** Swaps as shutdown does, then runs the install script against a process
        living 0.4 s; returns the seconds the script took (negative: refused). */
    double run (const InstallOnQuitRecord& r) const
    {
        if (! QuitScripts::swapInstall (r))
            return -1.0;
        ShortLivedProcess target (0.4);
        const auto start = std::chrono::steady_clock::now();
        waitFor (spawn (QuitScripts::installArguments (target.pid, r, stub.getFullPathName())));
        return secondsSince (start);
    }

    int runCount() const { return runs.existsAsFile() ? juce::StringArray::fromLines (runs.loadFileAsString().trim()).size() : 0; }
    juce::String installedText() const { return installed.getChildFile ("ZantuMix").loadFileAsString(); }
};
} // namespace

TEST (QuitScripts, installSwapsThenFilesTheOldTreeAndRelaunchesOnce)
{
    for (bool relaunch : { true, false })
    {
        InstallRig rig;
        const double seconds = rig.run (rig.record (relaunch));
        EXPECT_GE (seconds, 0.35) << "the script must wait for the process to end";
        EXPECT_EQ (rig.installedText(), "new");
        EXPECT_EQ (rig.backup.getChildFile ("ZantuMix").loadFileAsString(), "old");
        EXPECT_FALSE (rig.staged.exists()); // the old tree left the staged path for the backup
        EXPECT_EQ (rig.runCount(), relaunch ? 1 : 0);
        // Shell syntax in the paths stayed inert.
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
        EXPECT_EQ (rig.temp.root().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "pwned*"), 0);
    }
}

TEST (QuitScripts, installLeavesTheProgramAloneWhenItCannotProceed)
{
    {
        // A backup already there: nothing moves.
        InstallRig rig;
        put (rig.backup.getChildFile ("keep"), "earlier backup");
        EXPECT_LT (rig.run (rig.record (true)), 0.0);
        EXPECT_EQ (rig.installedText(), "old");
        EXPECT_EQ (rig.staged.getChildFile ("ZantuMix").loadFileAsString(), "new");
        EXPECT_EQ (rig.backup.getChildFile ("keep").loadFileAsString(), "earlier backup");
    }
    {
        // No staged folder, or a link in its place: nothing moves.
        InstallRig rig;
        rig.staged.deleteRecursively();
        EXPECT_LT (rig.run (rig.record (false)), 0.0);
        rig.installed.getSiblingFile ("elsewhere").createDirectory();
        rig.installed.getSiblingFile ("elsewhere").createSymbolicLink (rig.staged, true);
        EXPECT_LT (rig.run (rig.record (false)), 0.0);
        EXPECT_EQ (rig.installedText(), "old");
        EXPECT_FALSE (rig.backup.exists());
    }
}

TEST (QuitScripts, theInstallPathNeverGoesMissingDuringSwaps)
{
    // While another thread swaps the two folders, the install path always opens: the exchange
    // is one step, with no moment between moving the old folder out and the new one in. (A
    // folder opened once is one version whatever happens to its name afterwards.)
    testkit::TempDataFolder temp;
    const auto a = temp.root().getChildFile ("install"), b = temp.root().getChildFile (".install.update-2");
    for (const auto& [folder, version] : { std::pair { a, "1" }, std::pair { b, "2" } })
    {
        put (folder.getChildFile ("program"), version);
        put (folder.getChildFile ("release.json"), version);
    }
    std::atomic<bool> done { false };
    std::atomic<int> swaps { 0 };
    std::thread swapper ([&]
                         {
                             while (! done)
                                 if (QuitScripts::exchangePaths (b.getFullPathName(), a.getFullPathName()))
                                     ++swaps; });
    const auto readAt = [] (int dir, const char* name)
    {
        char text[8] = {};
        const int fd = openat (dir, name, O_RDONLY);
        if (fd >= 0)
        {
            juce::ignoreUnused (read (fd, text, sizeof (text) - 1));
            close (fd);
        }
        return std::string (text);
    };
    // At least 1000 reads, and on until the swapper has swapped often (a loaded machine may
    // not run it until the first thousand are done), within half a minute.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    for (int i = 0; i < 1000 || (swaps.load() < 100 && std::chrono::steady_clock::now() < giveUp); ++i)
    {
        const int dir = open (a.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE (dir, 0) << "the install path was missing at read " << i;
        const auto program = readAt (dir, "program"), release = readAt (dir, "release.json");
        close (dir);
        EXPECT_TRUE (program == "1" || program == "2") << i << ": " << program << "/" << release;
    }
    done = true;
    swapper.join();
    EXPECT_GE (swaps.load(), 100);
}

TEST (QuitScripts, restartStartsTheProgramDetachedAfterThePidEnds)
{
    testkit::TempDataFolder temp;
    const auto out = temp.root().getChildFile ("started.txt");
    const auto stub = temp.root().getChildFile ("program $(id)");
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
    EXPECT_EQ (kill (target.pid, 0), 0) << "starting must not wait for the script (which waits for the process)";
    EXPECT_FALSE (out.existsAsFile());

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
    EXPECT_EQ (QuitScripts::installedProgramPath ("/opt/zantu", juce::File ("/home/u/build/app/ZantuMix")), "/opt/zantu/ZantuMix");
}

TEST (ExitWatchdog, endsAStuckShutdownWithCodeZeroAfterSixSeconds)
{
    const auto start = std::chrono::steady_clock::now();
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
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_NEAR (seconds, 6.0, 0.5);
}
