// The engine following a sound server's buffer as it changes under the running device, through a
// device of the server's type whose buffer and port latency the test sets, as jack_bufsize does;
// and the notices that stand in the readout's place for their time.

#include "engine/core/AudioEngine.h"
#include "mainwindow/status/AudioStatusController.h"
#include "tests/support/MessagePump.h"
#include "ui/meters/StatusBadges.h"

#include <gtest/gtest.h>

namespace
{
/** A running device of the sound server: its buffer and output latency are what the test says. */
class ServerDevice final : public juce::AudioIODevice
{
public:
    ServerDevice() : juce::AudioIODevice ("server", "JACK") {}

    juce::StringArray getOutputChannelNames() override { return { "out_1", "out_2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 4096 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* c) override
    {
        callback = c;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        if (auto* c = std::exchange (callback, nullptr))
            c->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSamples; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return portLatencySamples; }
    int getInputLatencyInSamples() override { return 0; }

    int bufferSamples = 256, portLatencySamples = 512;

private:
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class ServerType final : public juce::AudioIODeviceType
{
public:
    ServerType() : juce::AudioIODeviceType ("JACK") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "server" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new ServerDevice(); }
};
} // namespace

// After the server's buffer went to 4096 and back to 256 the engine kept the latency of the
// larger buffer (only a growth past its blocks prepared it again), and a video's picture waited
// about 240 ms for sound that came far sooner: the latency follows the buffer both ways.
TEST (AudioStatus, theEnginesOutputLatencyFollowsTheServersBufferBothWays)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<ServerType>());
    devices.setCurrentAudioDeviceType ("JACK", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = "server";
    setup.useDefaultOutputChannels = true;
    ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    auto* device = dynamic_cast<ServerDevice*> (devices.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);

    AudioEngine engine;
    devices.addAudioCallback (&engine);
    juce::Component content;
    juce::Label readout;
    SampleRateIndicator indicator;
    AudioStatusController status (content, devices, engine, readout, indicator);
    EXPECT_EQ (engine.outputLatency.load(), 512 + 256);

    const struct
    {
        int buffer, portLatency;
        bool prepared;
    } steps[] = { { 4096, 8192, true }, { 256, 512, false }, { 1024, 2048, false }, { 256, 512, false } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("buffer " + juce::String (step.buffer));
        device->bufferSamples = step.buffer;
        device->portLatencySamples = step.portLatency;
        EXPECT_EQ (status.followServerBufferSize(), step.prepared);
        EXPECT_EQ (engine.outputLatency.load(), step.portLatency + step.buffer);
        EXPECT_EQ (engine.outputBlock.load(), step.buffer) << "the longest a block lasts now";
    }
    EXPECT_EQ (readout.getText(), "The sound server now runs at 4096 samples: the mixer follows it.") << "only the larger size says so";
    devices.removeAudioCallback (&engine);
}

// A notice gives the field back to the readout noticeMs after the latest notice, not after the
// first of two; and a text put in the field meanwhile stays when the notice's time is up. Each
// wait runs until a timer started at its own moment has fired: the controller's timers that
// fall due before it have fired too, the later ones not.
TEST (AudioStatus, aNoticeStandsItsWholeTimeFromTheLatestAndLeavesAnotherTextInTheField)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager devices;
    AudioEngine engine;
    juce::Component content;
    juce::Label readout;
    SampleRateIndicator indicator;
    AudioStatusController status (content, devices, engine, readout, indicator);
    status.refreshAudioStatus();
    const auto idle = readout.getText();
    ASSERT_EQ (idle, "No Device | --- samples | --- ms");
    const auto later = [] (int ms)
    { ASSERT_TRUE (testkit::pumpPastTimers (ms)); };

    status.showNotice ("The first notice.");
    later (2000);
    EXPECT_EQ (readout.getText(), "The first notice.");
    status.showNotice ("The second notice.");
    EXPECT_EQ (readout.getTooltip(), "The second notice.");
    later (AudioStatusController::noticeMs - 1500);
    EXPECT_EQ (readout.getText(), "The second notice.") << "the first notice's time ended the second one's";
    later (1600);
    EXPECT_EQ (readout.getText(), idle);

    status.showNotice ("A third notice.");
    readout.setText ("Recording to Evening", juce::dontSendNotification);
    later (AudioStatusController::noticeMs + 100);
    EXPECT_EQ (readout.getText(), "Recording to Evening");
}
