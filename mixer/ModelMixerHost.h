#pragma once

// ModelMixerHost: the mixer document's host over the mixer model, with no
// window. Each key names a channel of the model (looked up again for each
// call); restores, routing, the groups, the selection and the change check's
// channel part work on the channels there and nowhere else. What is not the
// channels' (the pooled plug-in states, the device and hardware, the
// program-wide values, the clock and the window) it asks of the host it is
// given.
//
// The main window hands its channel work to one (MainMixerHost) and adds what
// only a window does (strips shown, faded out and laid out); its views are
// told what changed through the View they install, after the channels took it,
// and show it: a strip never restores, routes or groups a channel itself. With
// no view the channels are all there is, so a mixer restored, changed and
// saved with no component runs the same code the window runs.
// Message thread.

#include "document/MixerHost.h"
#include "mixer/MixerModel.h"

#include <functional>
#include <memory>

struct ChangeStamp;

class ModelMixerHost : public MixerHost
{
public:
    /** What the views of the channels are told, after the channels changed. Every call has a
        default that does nothing: a mixer with no view needs none. */
    class View
    {
    public:
        virtual ~View() = default;
        /** The channel's document is restored: restore() puts it into the channel (and returns
            what the document gave). A view runs it, holding its controls as they are while the
            channel takes it, then shows what the channel holds; with no view it just runs. */
        virtual ChannelModel::Restored restoring (Channel&, const juce::var& /*document*/,
                                                  const std::function<ChannelModel::Restored()>& restore)
        {
            return restore();
        }
        /** The channel's main input and output were set (to input and output): its views list
            and show them. */
        virtual void channelRouted (Channel&, int /*input*/, int /*output*/) {}
        /** The channel's group changed: its views show it. */
        virtual void channelRegrouped (Channel&) {}
    };

    /** Over the model's channels; the rest is outside's. iconCount is the number of channel
        icons a restored document may name. Both outlive this. */
    ModelMixerHost (MixerModel& model, MixerHost& outside, int iconCount);
    /** Over the model that model gives when asked (an owner made before its model hands this;
        it is asked only once the host is called). */
    ModelMixerHost (std::function<MixerModel&()> model, MixerHost& outside, int iconCount);

    /** Who shows the channels (nullptr: none); it outlives this or is removed first. */
    void setView (View* view) noexcept { channelView = view; }

    /** The channel a key names, looked up in the model (nullptr once it has gone). */
    Channel* find (ChannelKey key) const noexcept;

    /** Puts a channel document into the channel (ChannelModel::restoreDocument) with the rules a
        restored channel keeps: only an instrument takes a MIDI input from a document, a channel
        without an input keeps no further inputs, captured applications or application mono, and
        the insert slots take their effects (built-in ones made for the engine the channel plays
        on, with their values; hosted plug-ins asked for without waiting, or their state given
        to the one loaded) with the editor sizes the document gives. Returns what the document
        gave. */
    static ChannelModel::Restored restoreChannel (Channel& channel, const juce::var& document, int iconCount);
    /** A stamp of everything a channel's document is written from when plug-in states are captured
        by pooled reference: equal stamps promise equal documents (Channel::documentStamp), for
        the channel list, its order and removals under way, and the groups, in that order. */
    void foldChannels (ChangeStamp& stamp) const;

    //==============================================================================================
    // Channels.
    std::vector<ChannelKey> channels() override;
    WeakChannel weakRef (ChannelKey channel) override;
    int channelType (ChannelKey channel) override;
    int channelIndex (ChannelKey channel) override;
    int channelGroup (ChannelKey channel) override;
    juce::var writeIdentity (ChannelKey channel) override;
    /** A new channel appended to the model. */
    ChannelKey createChannel (int type, int index) override;
    /** Nothing leaves slowly here: nothing to take back. */
    void reclaimChannel (ChannelKey channel) override;
    bool channelLeaving (ChannelKey channel) override;
    /** Takes the channels out of the model at once. */
    void fadeOutThenRemove (const std::vector<ChannelKey>& channels) override;
    void moveChannel (int from, int to) override;
    void layoutStrips (bool dropGoneLinks) override;
    std::vector<InsertSlotState> insertsOf (ChannelKey channel, const juce::var& settings) override;
    std::vector<InsertSlotState> currentInserts (ChannelKey channel) override;
    std::optional<juce::String> runningPluginState (ChannelKey channel, int slot) override;
    juce::String resolveParamString (const juce::String& text) override;
    void retainPooledState (const juce::String& reference) override;
    void releasePooledState (const juce::String& reference) override;
    /** restoreChannel, run through the view (View::restoring) when there is one. */
    void restoreState (ChannelKey channel, const juce::var& entry) override;
    void refreshStripRows (ChannelKey first) override;
    void setFadeTarget (ChannelKey channel, float target) override;
    /** The routing ids the engine plays the channel with. */
    int channelInput (ChannelKey channel) override;
    int channelOutput (ChannelKey channel) override;
    /** Sets both on the channel (the engine hears at once), then tells the view. */
    void setChannelRouting (ChannelKey channel, int input, int output) override;
    void beginStripBatch() override;
    void endStripBatch() override;
    bool fullPluginStates() override;
    void setFullPluginStates (bool full) override;
    /** Nothing: a capture reads program-wide values beside the channels (the tempo, the pad
        kit) that only their holder can fold, so the change check captures. A host that holds
        them folds foldChannels with them (MainMixerHost). */
    std::optional<std::uint64_t> workingFormStamp() override;

    //==============================================================================================
    // Selection and groups: the model's.
    std::vector<ChannelKey> selectedChannels() override;
    void setSelected (ChannelKey channel, bool selected) override;
    void setSelectionAnchor (ChannelKey channel) override;
    /** Sets the channels' group, tells the view of each, then drops the groups no channel uses. */
    void assignGroup (const std::vector<ChannelKey>& channels, int group) override;
    void promptNewTrackGroup (const std::vector<ChannelKey>& channels) override;
    std::vector<TrackGroupRecord> groups() override;
    void setGroups (const std::vector<TrackGroupRecord>& groups) override;

    //==============================================================================================
    // The rest: the outside host's.
    std::uint64_t engineCallbackCount() override { return outside.engineCallbackCount(); }
    double engineBlockMs() override { return outside.engineBlockMs(); }
    std::unique_ptr<juce::XmlElement> savedDeviceSettings() override { return outside.savedDeviceSettings(); }
    double deviceSampleRate() override { return outside.deviceSampleRate(); }
    int deviceBufferSize() override { return outside.deviceBufferSize(); }
    void setDeviceFormat (double sampleRate, int bufferSize) override { outside.setDeviceFormat (sampleRate, bufferSize); }
    void initialiseDevice (const juce::XmlElement& settings) override { outside.initialiseDevice (settings); }
    void syncHardwareSetupWithDevice() override { outside.syncHardwareSetupWithDevice(); }
    HardwareSetup hardwareSetup() override { return outside.hardwareSetup(); }
    HardwareLayer& hardwareLayer() override { return outside.hardwareLayer(); }
    void openHardware (const HardwareSetup& setup) override { outside.openHardware (setup); }
    void reportNotConnectedDevices (const juce::StringArray& names) override { outside.reportNotConnectedDevices (names); }
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames) override
    {
        outside.remapPortsToSetup (from, to, remapNames);
    }
    DeviceFormats openDeviceFormats() override { return outside.openDeviceFormats(); }
    std::pair<int, int> devicePortCounts() override { return outside.devicePortCounts(); }
    juce::String defaultMasterOutputName() override { return outside.defaultMasterOutputName(); }
    double tempo() override { return outside.tempo(); }
    void setTempo (double bpm) override { outside.setTempo (bpm); }
    juce::String ioNamesJson() override { return outside.ioNamesJson(); }
    void setIoNamesJson (const juce::String& json) override { outside.setIoNamesJson (json); }
    void setPortNames (const std::vector<PortName>& names) override { outside.setPortNames (names); }
    bool ducking() override { return outside.ducking(); }
    void setDucking (bool on) override { outside.setDucking (on); }
    float playerGain() override { return outside.playerGain(); }
    void setPlayerVolume (float gain, double sliderDb, double settingDb) override { outside.setPlayerVolume (gain, sliderDb, settingDb); }
    int transposeKey() override { return outside.transposeKey(); }
    void setTransposeKey (int semitones) override { outside.setTransposeKey (semitones); }
    juce::var samplePads() override { return outside.samplePads(); }
    void setSamplePads (const juce::var& kit) override { outside.setSamplePads (kit); }
    juce::uint32 millisecondCounter() override { return outside.millisecondCounter(); }
    double hiResMs() override { return outside.hiResMs(); }
    juce::uint32 windowCreatedMs() override { return outside.windowCreatedMs(); }
    juce::int64 wallClockMs() override { return outside.wallClockMs(); }
    juce::int64 lastMouseDownWallMs() override { return outside.lastMouseDownWallMs(); }
    void sleepMs (int ms) override { outside.sleepMs (ms); }
    void callAfterDelay (int ms, std::function<void()> function) override { outside.callAfterDelay (ms, std::move (function)); }
    juce::String translate (const juce::String& text) override { return outside.translate (text); }
    bool setWindowTitle (const juce::String& title) override { return outside.setWindowTitle (title); }
    void setUndoRedoEnabled (bool undo, bool redo) override { outside.setUndoRedoEnabled (undo, redo); }
    void refreshSceneList() override { outside.refreshSceneList(); }

private:
    MixerModel& model() const { return modelOf(); }

    std::function<MixerModel&()> modelOf;
    MixerHost& outside;
    const int iconCount;
    View* channelView = nullptr;
    /** Lives as long as this host: a weak reference it gave answers nullptr once it has gone. */
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);
};
