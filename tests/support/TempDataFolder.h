#pragma once

// A temporary home for one test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_MUSIC_DIR, XDG_DOCUMENTS_DIR and TMPDIR point into a fresh folder for the fixture's
// lifetime, so nothing the program writes reaches the real user folders.

#include <juce_core/juce_core.h>
#include <map>
#include <string>

namespace testkit
{
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();

    TempDataFolder (const TempDataFolder&) = delete;
    TempDataFolder& operator= (const TempDataFolder&) = delete;

    const juce::File& root() const noexcept { return folder; }
    juce::File home() const { return folder.getChildFile ("home"); }

private:
    juce::File folder;
    std::map<std::string, std::string> saved;
    std::map<std::string, bool> wasSet;
};
} // namespace testkit
