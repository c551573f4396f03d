#include "tests/support/TempDataFolder.h"

#include <cstdlib>

namespace testkit
{
namespace
{
const char* const variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "TMPDIR" };
} // namespace

TempDataFolder::TempDataFolder()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("zantu-test", "", false);
    folder.createDirectory();

    for (auto* name : variables)
    {
        const char* old = std::getenv (name);
        wasSet[name] = old != nullptr;
        saved[name] = old != nullptr ? old : "";
    }

    auto homeDir = home();
    const std::pair<const char*, juce::File> targets[] = {
        { "HOME", homeDir },
        { "XDG_CONFIG_HOME", homeDir.getChildFile (".config") },
        { "XDG_DATA_HOME", homeDir.getChildFile (".local/share") },
        { "XDG_MUSIC_DIR", homeDir.getChildFile ("Music") },
        { "TMPDIR", folder.getChildFile ("tmp") },
    };
    for (auto& [name, dir] : targets)
    {
        dir.createDirectory();
        setenv (name, dir.getFullPathName().toRawUTF8(), 1);
    }
}

TempDataFolder::~TempDataFolder()
{
    for (auto* name : variables)
    {
        if (wasSet[name])
            setenv (name, saved[name].c_str(), 1);
        else
            unsetenv (name);
    }
    folder.deleteRecursively();
}
} // namespace testkit
