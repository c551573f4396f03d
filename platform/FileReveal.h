#pragma once

// "Show in file manager": opens the folder holding a file with xdg-open.
// The path is passed as one element of an argument vector; no shell ever
// sees it, so spaces, quotes or "$(...)" in a name are just characters.
// xdg-open started here is watched: when it cannot start or ends with a
// failure ("no method available": no file manager is installed) the caller
// hears of it on the message thread, to say so where the user looks.
// Message thread.

#include <functional>
#include <juce_core/juce_core.h>

namespace platform
{
/** Starts a program from an argument vector (argv[0] is looked up on PATH). */
using ProcessLauncher = std::function<bool (const juce::StringArray& argv)>;

/** The launcher that really starts a detached child process. */
ProcessLauncher defaultProcessLauncher();

/** Called on the message thread with the folder nothing could show. */
using RevealFailed = std::function<void (const juce::File& folder)>;

/** Opens the file manager at the folder holding file (or at the folder itself). Through
    launcher when one is given (onFailed then hears only of a launcher that returns false);
    with none, xdg-open is started and watched, and onFailed hears of a start that failed or of
    xdg-open ending with a failure status. False when nothing was started. */
bool revealInFileManager (const juce::File& file, const ProcessLauncher& launcher = {}, const RevealFailed& onFailed = {});
} // namespace platform
