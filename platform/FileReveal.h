#pragma once

// "Show in file manager": opens the folder holding a file with xdg-open.
// The path is passed as one element of an argument vector; no shell ever
// sees it, so spaces, quotes or "$(...)" in a name are just characters.
// Message thread.

#include <functional>
#include <juce_core/juce_core.h>

namespace platform
{
/** Starts a program from an argument vector (argv[0] is looked up on PATH). */
using ProcessLauncher = std::function<bool (const juce::StringArray& argv)>;

/** The launcher that really starts a detached child process. */
ProcessLauncher defaultProcessLauncher();

/** Opens the file manager at the folder holding file (or at the folder itself). */
bool revealInFileManager (const juce::File& file, const ProcessLauncher& launcher = defaultProcessLauncher());
} // namespace platform
