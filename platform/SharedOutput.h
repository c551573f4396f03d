#pragma once

// A shared audio output for short sounds played beside the mixer (the
// start-up sound). On Linux the mixer opens a raw device right after, so such
// sounds must never take one: the shared output is a JACK server that is
// already running, else ALSA's "default" PCM (the sound server or dmix).
// Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

namespace platform
{
/** Opens the manager on the shared output with 0 inputs and 2 outputs.
    Returns an empty text when a device is open, else the reason (and the
    manager has no device open). */
juce::String openSharedOutput (juce::AudioDeviceManager& manager);
} // namespace platform
