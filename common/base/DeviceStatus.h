#pragma once

// The sentence the start-up window shows about the audio device.

#include <juce_core/juce_core.h>

/** "JACK: system (48000 Hz, 256 samples)", or the plain sentence that no device was found. */
juce::String describeAudioDevice (const juce::String& typeName, const juce::String& deviceName,
                                  double sampleRate, int bufferSize);

inline constexpr const char* noAudioDeviceText = "No audio device was found.";
