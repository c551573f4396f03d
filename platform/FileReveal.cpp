#include "platform/FileReveal.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform
{
ProcessLauncher defaultProcessLauncher()
{
    return [] (const juce::StringArray& argv)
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

        // Reap the child in the background so it does not linger as a zombie.
        std::thread ([pid]
                     { int status = 0; waitpid (pid, &status, 0); })
            .detach();
        return true;
    };
}

bool revealInFileManager (const juce::File& file, const ProcessLauncher& launcher)
{
    if (file == juce::File() || ! launcher)
        return false;

    auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return launcher ({ "xdg-open", folder.getFullPathName() });
}
} // namespace platform
