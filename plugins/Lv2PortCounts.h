#pragma once

// Lv2PortCounts: the audio ports an LV2 plug-in declares, read from its
// description through lilv (no instance is made). The host compares them with
// the channels a plug-in instance connects: a required port left unconnected
// gets a null buffer, which most plug-ins write through in every run call.
//
// Threads: any; one lilv world for the process, made on first use and guarded
// by its own mutex.

#include <juce_core/juce_core.h>

struct Lv2PortCounts
{
    bool found = false;
    int audioInputs = 0, audioOutputs = 0;
    /** Audio ports without lv2:connectionOptional, by direction. */
    int requiredAudioInputs = 0, requiredAudioOutputs = 0;

    /** The counts of the plug-in with this URI; found is false when lilv does not know it. */
    static Lv2PortCounts of (const juce::String& pluginUri);

    /** The plain error for a plug-in that would run with required ports
        unconnected, given the channels its instance connects; empty when every
        required port has a channel. */
    juce::String unconnectedError (int connectedInputs, int connectedOutputs) const;
};
