/*
 * Reports fixed figures to its caller and moves no audio itself. The constructor marks the first
 * ins and outs channels active, and setActiveChannels can later replace both sets whole.
 */
#include "engine/core/OfflineAudioDevice.h"

OfflineAudioDevice::OfflineAudioDevice (int numInputs, int numOutputs, double sampleRate, int bufferSize, int outputLatencySamples)
    : juce::AudioIODevice ("Offline", "Offline"), ins (numInputs), outs (numOutputs), rate (sampleRate), buffer (bufferSize),
      latency (outputLatencySamples)
{
    if (ins > 0)
        activeInputs.setRange (0, ins, true);
    if (outs > 0)
        activeOutputs.setRange (0, outs, true);
}

void OfflineAudioDevice::setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs)
{
    activeInputs = inputs;
    activeOutputs = outputs;
}

juce::StringArray OfflineAudioDevice::getOutputChannelNames()
{
    // Names follow the channel counts given at construction, not the active sets, and count from
    // 1: three outputs give "Output 1" to "Output 3", and none gives an empty list.
    juce::StringArray names;
    for (int i = 0; i < outs; ++i)
        names.add ("Output " + juce::String (i + 1));
    return names;
}

juce::StringArray OfflineAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < ins; ++i)
        names.add ("Input " + juce::String (i + 1));
    return names;
}
