#include "tests/support/TempDataFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testkit
{
namespace
{
const char* const variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "XDG_DOCUMENTS_DIR", "TMPDIR" };
} // namespace

TempDataFolder::TempDataFolder()
{
    // mkdtemp makes the folder and its name in one step: test processes started side by
    // side by ctest never share one (looking for a free name and then making it raced).
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantu-test-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder from " + pattern);
    folder = juce::File (pattern);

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
        { "XDG_DOCUMENTS_DIR", homeDir.getChildFile ("Documents") },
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
