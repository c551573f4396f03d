#include "platform/FileReveal.h"

#include <juce_events/juce_events.h>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform
{
namespace
{
/** Starts argv without a shell and reaps it on a thread of its own; onExit, when given, gets
    the exit status there (128 + the signal for a killed child). */
bool spawnDetached (const juce::StringArray& argv, std::function<void (int exitStatus)> onExit)
{
    if (argv.isEmpty())
        return false;

    std::vector<std::string> storage;
    for (auto& a : argv)
        storage.push_back (a.toStdString());
    std::vector<char*> args;
    for (auto& s : storage)
        args.push_back (s.data());
    args.push_back (nullptr);

    // posix_spawnp execs directly: no shell, no word splitting.
    pid_t pid = 0;
    if (posix_spawnp (&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;

    // Reap the child in the background so it does not linger as a zombie. A file manager
    // that xdg-open runs in the foreground keeps this thread until it is closed.
    std::thread ([pid, onExit = std::move (onExit)]
                 {
                     int status = 0;
                     if (waitpid (pid, &status, 0) != pid)
                         return;
                     const int code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
                     if (onExit != nullptr)
                         onExit (code); })
        .detach();
    return true;
}
} // namespace

ProcessLauncher defaultProcessLauncher()
{
    return [] (const juce::StringArray& argv)
    { return spawnDetached (argv, {}); };
}

bool revealInFileManager (const juce::File& file, const ProcessLauncher& launcher, const RevealFailed& onFailed)
{
    if (file == juce::File())
        return false;

    auto folder = file.isDirectory() ? file : file.getParentDirectory();
    const juce::StringArray argv { "xdg-open", folder.getFullPathName() };
    bool started = false;
    if (launcher != nullptr)
        started = launcher (argv);
    else
        started = spawnDetached (argv, [folder, onFailed] (int exitStatus)
                                 {
                                     if (exitStatus != 0 && onFailed != nullptr)
                                         juce::MessageManager::callAsync ([folder, onFailed]
                                                                          { onFailed (folder); }); });
    if (! started && onFailed != nullptr)
        onFailed (folder);
    return started;
}
} // namespace platform
