#pragma once

// The main window as the mixer document sees it: MixerHost over the mixer
// model's channels (each key names a channel of the model, looked up again
// for each call; what only a view does, its strip at the same position), the engine, device manager, hardware setup,
// toolbar (tempo, ducking and the transposer key), the pad kit and window.
// Where the group list and the Media window do not exist yet, the host keeps
// the least stand-in (a group list), so the document runs unchanged when they
// arrive. Removed strips fade out and go a little later (fadeOutThenRemove).
// Message thread.

#include "document/MixerHost.h"

#include <vector>

class MainComponent;

class MainMixerHost : public MixerHost
{
public:
    explicit MainMixerHost (MainComponent& main);

    std::vector<ChannelKey> channels() override;
    WeakChannel weakRef (ChannelKey channel) override;
    int channelType (ChannelKey channel) override;
    int channelIndex (ChannelKey channel) override;
    int channelGroup (ChannelKey channel) override;
    juce::var writeIdentity (ChannelKey channel) override;
    ChannelKey createChannel (int type, int index) override;
    void reclaimChannel (ChannelKey channel) override;
    bool channelLeaving (ChannelKey channel) override;
    void fadeOutThenRemove (const std::vector<ChannelKey>& list) override;
    void moveChannel (int from, int to) override;
    void layoutStrips (bool dropGoneLinks) override;
    std::vector<InsertSlotState> insertsOf (ChannelKey channel, const juce::var& settings) override;
    std::vector<InsertSlotState> currentInserts (ChannelKey channel) override;
    std::optional<juce::String> runningPluginState (ChannelKey channel, int slot) override;
    juce::String resolveParamString (const juce::String& text) override;
    void retainPooledState (const juce::String& reference) override;
    void releasePooledState (const juce::String& reference) override;
    void restoreState (ChannelKey channel, const juce::var& entry) override;
    void refreshStripRows (ChannelKey first) override;
    void setFadeTarget (ChannelKey channel, float target) override;
    int channelInput (ChannelKey channel) override;
    int channelOutput (ChannelKey channel) override;
    void setChannelRouting (ChannelKey channel, int input, int output) override;
    void beginStripBatch() override;
    void endStripBatch() override;
    bool fullPluginStates() override;
    void setFullPluginStates (bool full) override;
    std::optional<std::uint64_t> workingFormStamp() override;

    std::vector<ChannelKey> selectedChannels() override;
    void setSelected (ChannelKey channel, bool selected) override;
    void setSelectionAnchor (ChannelKey channel) override;
    void assignGroup (const std::vector<ChannelKey>& list, int group) override;
    void promptNewTrackGroup (const std::vector<ChannelKey>& list) override;
    std::vector<TrackGroupRecord> groups() override;
    void setGroups (const std::vector<TrackGroupRecord>& list) override;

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

    /** The program-wide channel groups, in creation order. */

private:
    MainComponent& main;
};
