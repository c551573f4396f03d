#pragma once

// The program's folders. Every file the program reads or writes is located
// through this class, so tests can redirect all of them by pointing HOME and
// the XDG variables at a temporary folder.
//
//   application support  $XDG_CONFIG_HOME            (default ~/.config)
//   library              $XDG_DATA_HOME              (default ~/.local/share)
//   music                XDG_MUSIC_DIR (env or user-dirs.dirs), else ~/Music
//   documents            XDG_DOCUMENTS_DIR (env or user-dirs.dirs), else ~/Documents
//   temporary            $TMPDIR                     (default /tmp)
//
// The environment is read on every call (cheap, and tests may change it).
// Message thread or any background thread; never the audio thread.

#include <juce_core/juce_core.h>

namespace platform
{
struct PlatformPaths
{
    static juce::File home();
    static juce::File applicationSupportRoot();
    static juce::File libraryRoot();
    static juce::File musicRoot();
    static juce::File documentsRoot();
    static juce::File temporaryRoot();

    /** The program's own folders, e.g. applicationSupport ("ZantuMix"). Not created. */
    static juce::File applicationSupport (const juce::String& name) { return applicationSupportRoot().getChildFile (name); }
    static juce::File library (const juce::String& name) { return libraryRoot().getChildFile (name); }
    static juce::File music (const juce::String& name) { return musicRoot().getChildFile (name); }

    /** Name of the program's Application Support folder. */
    static constexpr const char* appFolderName = "ZantuMix";
};
} // namespace platform
