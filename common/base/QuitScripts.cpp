/*
 * Finishes an update or a restart around the end of the process. For an update, swapInstall
 * exchanges the two folders while the program still runs; then the list from installArguments goes
 * to startDetached, whose shell waits for the pid to vanish. The order matters: the script moves
 * whatever lies at the staged path to the backup name, which is the old version only after a
 * successful exchange. A restart needs no exchange and uses restartArguments instead.
 */
#include "common/base/QuitScripts.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

InstallOnQuitRecord installOnQuitRecord;
bool restartRequested = false;

namespace QuitScripts
{
// The word after the script text in the argument list becomes $0, so the pid is $1. kill -0 sends
// no signal and only tests that the process exists.
const char* const installScript = "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done; "
                                  "if [ -d \"$2\" ] && [ ! -e \"$4\" ]; then /bin/mv \"$2\" \"$4\"; fi; "
                                  "if [ \"$5\" = 1 ]; then exec \"$6\"; fi";

bool exchangePaths (const juce::String& a, const juce::String& b)
{
    return renameat2 (AT_FDCWD, a.toRawUTF8(), AT_FDCWD, b.toRawUTF8(), RENAME_EXCHANGE) == 0;
}

bool swapInstall (const InstallOnQuitRecord& record)
{
    const juce::File staged (record.newBundlePath), installed (record.installedBundlePath), backup (record.backupPath);
    if (record.newBundlePath.isEmpty() || record.installedBundlePath.isEmpty() || record.backupPath.isEmpty())
        return false;
    // isDirectory follows symbolic links, so a staged link is refused separately. The backup name
    // must be free and its parent present now, because the script's later mv creates no parent
    // folder.
    if (! staged.isDirectory() || staged.isSymbolicLink() || ! installed.isDirectory() || backup.exists()
        || ! backup.getParentDirectory().isDirectory())
        return false;
    return exchangePaths (record.newBundlePath, record.installedBundlePath);
}

const char* const restartScript = "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.2; done; exec \"$2\"";

juce::StringArray installArguments (int pid, const InstallOnQuitRecord& record, const juce::String& relaunchProgram)
{
    return { "/bin/sh",
             "-c",
             installScript,
             "zantuupdate",
             juce::String (pid),
             record.newBundlePath,
             record.installedBundlePath,
             record.backupPath,
             record.relaunch ? "1" : "0",
             relaunchProgram };
}

juce::StringArray restartArguments (int pid, const juce::String& program)
{
    return { "/bin/sh", "-c", restartScript, "restart", juce::String (pid), program };
}

juce::String installedProgramPath (const juce::String& installedBundlePath, const juce::File& runningExecutable)
{
    const juce::File installed (installedBundlePath);
    // With /opt/app installed, a running /opt/app/bin/x gives /opt/app/bin/x, while /tmp/build/x
    // gives /opt/app/x.
    if (runningExecutable.isAChildOf (installed))
        return installed.getChildFile (runningExecutable.getRelativePathFrom (installed)).getFullPathName();
    return installed.getChildFile (runningExecutable.getFileName()).getFullPathName();
}

bool startDetached (const juce::StringArray& argv)
{
    if (argv.isEmpty())
        return false;

    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> storage;
    for (auto& a : argv)
        storage.push_back (a.toStdString());
    // The pointers refer into storage, so it must be complete first: growing it afterwards could
    // move the strings and leave them dangling.
    std::vector<char*> args;
    for (auto& s : storage)
        args.push_back (s.data());
    args.push_back (nullptr);

    // Double fork: the intermediate child exits at once, so the script is
    // nobody's child here and needs no reaping; setsid keeps it out of our
    // session and process group, so signals sent to them miss it.
    const pid_t first = fork();
    if (first < 0)
        return false;
    if (first == 0)
    {
        if (setsid() < 0)
            _exit (127);
        const pid_t second = fork();
        // A failed second fork reaches the parent as exit status 127. A failing execv does not,
        // since the intermediate child has already exited.
        if (second != 0)
            _exit (second < 0 ? 127 : 0);
        const int devNull = open ("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            dup2 (devNull, 0);
            dup2 (devNull, 1);
            dup2 (devNull, 2);
            // When a standard stream was closed, open may itself return 0 to 2, and that
            // descriptor must stay open.
            if (devNull > 2)
                close (devNull);
        }
        for (int fd = 3; fd < 1024; ++fd)
            close (fd);
        execv (args[0], args.data());
        _exit (127);
    }

    int status = 0;
    while (waitpid (first, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace QuitScripts
