#pragma once

// Whether Debian's sox reads a sound file without a complaint: sox is strict about WAV headers
// where the framework's reader is lenient, so a file other programs must open is checked here.

#include <juce_core/juce_core.h>

namespace testkit
{
/** sox's complaints about the file's header and chunks (not about its samples, such as
    clipping), empty when it read the file cleanly. */
inline juce::String soxComplaint (const juce::File& file)
{
    juce::ChildProcess sox;
    if (! sox.start (juce::StringArray { "sox", "-V2", file.getFullPathName(), "-n", "stat" }, juce::ChildProcess::wantStdErr))
        return "sox could not be started";
    const auto text = sox.readAllProcessOutput();
    if (! sox.waitForProcessToFinish (30000) || sox.getExitCode() != 0)
        return "sox failed: " + text;
    juce::StringArray complaints;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.containsIgnoreCase ("header") || line.containsIgnoreCase ("chunk") || line.containsIgnoreCase ("FAIL"))
            complaints.add (line);
    return complaints.joinIntoString ("\n");
}
} // namespace testkit
