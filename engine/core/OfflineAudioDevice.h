#pragma once

// A device that never opens hardware: it reports a fixed rate, buffer size,
// channel sets and latency, so the engine can be started and driven block by
// block headless (tests, the engine_render tool). Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

class OfflineAudioDevice : public juce::AudioIODevice
{
public:
    OfflineAudioDevice (int numInputs, int numOutputs, double sampleRate, int bufferSize, int outputLatencySamples = 0);

    /** Replaces the active channel sets (bit i = device channel i + 1). */
    void setActiveChannels (const juce::BigInteger& inputs, const juce::BigInteger& outputs);

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { buffer }; }
    int getDefaultBufferSize() override { return buffer; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return buffer; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return latency; }
    int getInputLatencyInSamples() override { return 0; }

private:
    int ins, outs;
    double rate;
    int buffer;
    int latency;
    juce::BigInteger activeInputs, activeOutputs;
};
