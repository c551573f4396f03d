#pragma once

// The main window as the mixer document sees it: the channel work is the
// window-free host's over the mixer model (ModelMixerHost: restores, routing,
// groups, selection and the channels' part of the change check), and what only
// a window does is added here: a new channel's strip shown and wired, removed
// strips faded out and gone a little later (fadeOutThenRemove), the strips laid
// out and their rows renewed, and the engine, device manager, hardware setup,
// toolbar (tempo, ducking and the transposer key), the pad kit and window.
// The strips show what the channels took as this host's view: a strip holds its
// controls while its channel takes a document, then shows it. Message thread.

#include "mixer/ModelMixerHost.h"

#include <vector>

class MainComponent;

class MainMixerHost : public ModelMixerHost, private ModelMixerHost::View
{
public:
    explicit MainMixerHost (MainComponent& main);

    ChannelKey createChannel (int type, int index) override;
    void reclaimChannel (ChannelKey channel) override;
    void fadeOutThenRemove (const std::vector<ChannelKey>& list) override;
    void layoutStrips (bool dropGoneLinks) override;
    juce::String resolveParamString (const juce::String& text) override;
    void retainPooledState (const juce::String& reference) override;
    void releasePooledState (const juce::String& reference) override;
    void refreshStripRows (ChannelKey first) override;
    void beginStripBatch() override;
    void endStripBatch() override;
    std::optional<std::uint64_t> workingFormStamp() override;

    void promptNewTrackGroup (const std::vector<ChannelKey>& list) override;

    std::uint64_t engineCallbackCount() override;
    double engineBlockMs() override;
    std::unique_ptr<juce::XmlElement> savedDeviceSettings() override;
    double deviceSampleRate() override;
    int deviceBufferSize() override;
    void setDeviceFormat (double sampleRate, int bufferSize) override;
    void initialiseDevice (const juce::XmlElement& settings) override;
    void syncHardwareSetupWithDevice() override;
    HardwareSetup hardwareSetup() override;
    HardwareLayer& hardwareLayer() override;
    void openHardware (const HardwareSetup& setup) override;
    void reportNotConnectedDevices (const juce::StringArray& names) override;
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames) override;
    DeviceFormats openDeviceFormats() override;
    std::pair<int, int> devicePortCounts() override;
    juce::String defaultMasterOutputName() override;

    double tempo() override;
    void setTempo (double bpm) override;
    juce::String ioNamesJson() override;
    void setIoNamesJson (const juce::String& json) override;
    void setPortNames (const std::vector<PortName>& names) override;
    bool ducking() override;
    void setDucking (bool on) override;
    float playerGain() override;
    void setPlayerVolume (float gain, double sliderDb, double settingDb) override;
    int transposeKey() override;
    void setTransposeKey (int semitones) override;
    juce::var samplePads() override;
    void setSamplePads (const juce::var& kit) override;

    juce::uint32 millisecondCounter() override;
    double hiResMs() override;
    juce::uint32 windowCreatedMs() override;
    juce::int64 wallClockMs() override;
    juce::int64 lastMouseDownWallMs() override;
    void sleepMs (int ms) override;
    void callAfterDelay (int ms, std::function<void()> function) override;
    juce::String translate (const juce::String& text) override;
    bool setWindowTitle (const juce::String& title) override;
    void setUndoRedoEnabled (bool undo, bool redo) override;
    void refreshSceneList() override;
    /** A Media window open or a player playing, and Sample Pads shown in their window or dock,
        keep a channel through an applied mixer (MixerController::givePlayersTheirChannels). */
    void mixerStateApplied() override;

private:
    // The strips as the channels' view.
    ChannelModel::Restored restoring (Channel& channel, const juce::var& document,
                                      const std::function<ChannelModel::Restored()>& restore) override;
    void channelRouted (Channel& channel, int input, int output) override;
    void channelRegrouped (Channel& channel) override;

    MainComponent& main;
};
