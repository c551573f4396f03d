#pragma once

// Extra output devices, opened beside the mixer's main device (Cable Out and
// the engine's output-router routes). One narrow interface over the host's
// device system: a fresh scan of the output device names, and a fresh,
// unopened device for one of those names.
//
// The system provider offers ALSA's output devices, then JACK's (JACK is only
// listed while a server runs; no server is started). For tests and for
// machines without a sound card the environment variable
// ZANTU_OUTPUT_DEVICES selects fake devices instead:
//   "fake"         fake devices clocked by their own threads at their rate;
//   "fake-manual"  fake devices that render only when pumped
//                  (FakeOutputDevice::renderBlocks), for deterministic tests.
// The choice is made on the first call of outputDeviceProvider().
//
// Threads: the provider and device creation run on the message thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace platform
{
class OutputDeviceProvider
{
public:
    virtual ~OutputDeviceProvider() = default;

    /** Scans the device system afresh; output device names in the order it gives them. */
    virtual juce::StringArray scanOutputDeviceNames() = 0;

    /** A new, unopened device whose output is the named device (no input), or
        null when no device type lists the name or it cannot be made. */
    virtual std::unique_ptr<juce::AudioIODevice> createOutputDevice (const juce::String& name) = 0;
};

/** The process-wide provider (see the header comment). Message thread. */
OutputDeviceProvider& outputDeviceProvider();

/** Puts a provider (not owned) in front of the process-wide one until it is called again
    with null; returns the one it replaced (null for the process-wide one). Tests. */
OutputDeviceProvider* installOutputDeviceProvider (OutputDeviceProvider* provider);

/** A new provider over ALSA and JACK, whatever ZANTU_OUTPUT_DEVICES says
    (integration tests against a real device system use it). */
std::unique_ptr<OutputDeviceProvider> makeSystemOutputDeviceProvider();

//==============================================================================
/** One fake output device of the fake provider. */
struct FakeOutputDeviceSpec
{
    juce::String name;
    double sampleRate = 48000.0;
    int blockSize = 256;
    int numChannels = 2;
    /** Non-empty: open() fails with this error text (a device in use). */
    juce::String openError;
};

/** The fake devices: "Fake Cable 1" (48 kHz, 256, stereo), "Fake Cable 2"
    (44.1 kHz, 512, stereo), "Fake Mono" (48 kHz, mono), "Fake Wide"
    (48 kHz, 4 channels) and "Fake Busy" (fails to open). */
const std::vector<FakeOutputDeviceSpec>& fakeOutputDeviceSpecs();

/** A fake output device: calls its callback like a device thread would and
    keeps what the callback wrote (up to 60 s per channel) for inspection. */
class FakeOutputDevice final : public juce::AudioIODevice
{
public:
    FakeOutputDevice (const FakeOutputDeviceSpec& spec, bool clockedByThread);
    ~FakeOutputDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { spec.sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { spec.blockSize }; }
    int getDefaultBufferSize() override { return spec.blockSize; }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return opened ? blockSize : 0; }
    double getCurrentSampleRate() override { return opened ? spec.sampleRate : 0.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Renders count blocks on the calling thread (the manual clock). */
    void renderBlocks (int count);

    /** Copy of everything written to output channel ch since the last clear. */
    std::vector<float> captured (int ch) const;
    void clearCapture();
    int getNumOutputChannels() const noexcept { return spec.numChannels; }

private:
    class ClockThread;
    void renderOneBlock();

    FakeOutputDeviceSpec spec;
    bool clockedByThread;
    bool opened = false;
    int blockSize = 256;
    juce::BigInteger activeOutputs;
    juce::String lastError;

    juce::CriticalSection renderLock; // start/stop against rendering (fake only)
    juce::AudioIODeviceCallback* callback = nullptr;
    std::vector<std::vector<float>> blockBuffers, captureBuffers;
    std::unique_ptr<ClockThread> clock;
};

/** The open fake device with this name, or null. Any thread of a test. */
FakeOutputDevice* findOpenFakeOutputDevice (const juce::String& name);
} // namespace platform
