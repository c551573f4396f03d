#pragma once

// The audio settings panel, the lower half of the Audio Hardware window's
// first page: sample rate, buffer size, the inputs and outputs in use and the
// default Master output, with the round-trip latency they give. Rate, buffer
// and channels are applied at once through the device manager to the device
// in use; the default Master output is the program-wide defaultMasterOut,
// saved by the owner's callback. The panel stores nothing itself. refresh()
// re-reads the device (the window calls it on every device-manager change);
// filling the boxes never applies anything. Under a sound server the buffer
// size is the server's: the box shows it and says so, and a timer follows a
// change made outside (the server tells the device manager nothing). Message
// thread.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace HardwareUi
{
class SettingsPanel : public juce::Component,
                      private juce::Timer
{
public:
    SettingsPanel (juce::AudioDeviceManager& deviceManager, std::function<juce::String()> deviceLabel,
                   std::function<void()> onDefaultMasterOutChanged);
    ~SettingsPanel() override;

    /** Re-reads the device and fills the boxes, the heading and the latency line. */
    void refresh();

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    const juce::String& getStatus() const noexcept { return status; }
    /** True while the open device's buffer size is the sound server's. */
    bool isBufferSetByServer() const noexcept { return bufferSetByServer; }

    juce::ComboBox rateBox, bufferBox, inputsBox, outputsBox, masterBox;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void applyDeviceSetup();
    void masterChosen();

    juce::AudioDeviceManager& deviceManager;
    std::function<juce::String()> deviceLabel;
    std::function<void()> onDefaultMasterOutChanged;
    juce::String deviceName;
    juce::String status;
    bool updating = false;
    bool bufferSetByServer = false;
    int shownBuffer = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace HardwareUi
