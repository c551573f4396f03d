/*
 * Formats the device name, rounded sample rate and buffer size into one line; an empty type name
 * drops its prefix, so 44099.6 Hz without a type gives "name (44100 Hz, ...)".
 */
#include "common/base/DeviceStatus.h"

juce::String describeAudioDevice (const juce::String& typeName, const juce::String& deviceName, double sampleRate, int bufferSize)
{
    if (deviceName.isEmpty() || sampleRate <= 0.0)
        return noAudioDeviceText;

    auto text = typeName.isNotEmpty() ? typeName + ": " + deviceName : deviceName;
    return text + " (" + juce::String (juce::roundToInt (sampleRate)) + " Hz, " + juce::String (bufferSize) + " samples)";
}
