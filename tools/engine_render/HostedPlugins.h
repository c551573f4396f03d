#pragma once

// The hosted plug-ins of engine_render --soak --hosted: Debian's LSP and Calf
// LV2 effects, described in this process (each instantiated, run once and
// freed, as the scanning child does) and added to the process-wide plug-in
// host. The soak then inserts, replaces and removes them through their type
// codes among the built-in kinds. The host keeps its files in a folder of its
// own that goes at the end.
//
// Threads: message thread only.

#include <juce_core/juce_core.h>

#include <vector>

namespace EngineSoak
{
class HostedPlugins
{
public:
    /** Points the host's data folder at a new temporary folder (before the host is first used). */
    HostedPlugins();
    /** Deletes the temporary folder; the host itself goes with JUCE's shutdown objects. */
    ~HostedPlugins();

    /** The type codes of the soak's plug-ins that are installed, in the process-wide host;
        missing ones are named on stdout and left out. */
    std::vector<int> load();

    /** The LV2 plug-ins the soak hosts. */
    static const std::vector<const char*>& uris();

private:
    juce::File folder;
};
} // namespace EngineSoak
