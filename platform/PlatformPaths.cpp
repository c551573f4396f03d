#include "platform/PlatformPaths.h"

#include "platform/TextFiles.h"

#include <cstdlib>

namespace platform
{
namespace
{
juce::String envValue (const char* name)
{
    if (const char* v = std::getenv (name))
        return juce::String::fromUTF8 (v);
    return {};
}

// An absolute path from an XDG variable, or an invalid File when unset or relative
// (the XDG rules say relative values are to be ignored).
juce::File absoluteFromEnv (const char* name)
{
    auto value = envValue (name);
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return {};
}

// An XDG user folder from ~/.config/user-dirs.dirs: a line such as XDG_MUSIC_DIR="$HOME/Music".
juce::File fromUserDirs (const juce::String& key, const juce::File& configRoot, const juce::File& homeDir)
{
    // A regular file only: a named pipe in its place would block every folder lookup.
    const auto text = readTextFile (configRoot.getChildFile ("user-dirs.dirs"), 64 * 1024);
    if (! text.has_value())
        return {};

    juce::StringArray lines;
    lines.addLines (*text);
    for (auto& raw : lines)
    {
        auto line = raw.trim();
        if (! line.startsWith (key + "="))
            continue;
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (value.startsWith ("$HOME"))
            value = homeDir.getFullPathName() + value.substring (5);
        if (juce::File::isAbsolutePath (value) && juce::File (value) != homeDir)
            return juce::File (value);
    }
    return {};
}
} // namespace

juce::File PlatformPaths::home()
{
    if (auto h = absoluteFromEnv ("HOME"); h != juce::File())
        return h;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File PlatformPaths::applicationSupportRoot()
{
    if (auto f = absoluteFromEnv ("XDG_CONFIG_HOME"); f != juce::File())
        return f;
    return home().getChildFile (".config");
}

juce::File PlatformPaths::libraryRoot()
{
    if (auto f = absoluteFromEnv ("XDG_DATA_HOME"); f != juce::File())
        return f;
    return home().getChildFile (".local/share");
}

juce::File PlatformPaths::musicRoot()
{
    if (auto f = absoluteFromEnv ("XDG_MUSIC_DIR"); f != juce::File())
        return f;
    if (auto f = fromUserDirs ("XDG_MUSIC_DIR", applicationSupportRoot(), home()); f != juce::File())
        return f;
    return home().getChildFile ("Music");
}

juce::File PlatformPaths::documentsRoot()
{
    if (auto f = absoluteFromEnv ("XDG_DOCUMENTS_DIR"); f != juce::File())
        return f;
    if (auto f = fromUserDirs ("XDG_DOCUMENTS_DIR", applicationSupportRoot(), home()); f != juce::File())
        return f;
    return home().getChildFile ("Documents");
}

juce::File PlatformPaths::temporaryRoot()
{
    if (auto f = absoluteFromEnv ("TMPDIR"); f != juce::File())
        return f;
    return juce::File ("/tmp");
}
} // namespace platform
