#pragma once

// A fake mixer behind MixerHost for the mixer document's tests: strips that
// write and restore a small saved object (name, group, fader and eight insert
// slots), a plug-in state pool, a removal that completes 20 ms after it was
// asked for (unless the strip was taken back), a device and hardware setup
// that count their calls, and one clock that moves only when the test moves
// it. The engine runs one callback per block of engineBlockMs while the clock
// moves, also while the message thread sleeps; timers fire only from advance,
// never during a sleep (a sleeping message thread runs no timers).

#include "document/MixerHost.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct FakeStrip
{
    static constexpr int numSlots = 8;

    int type = 0, index = 1;
    juce::String name;
    int input = 17, output = 1;
    int group = 0;
    double faderDb = 0.0;
    std::vector<InsertSlotState> inserts = std::vector<InsertSlotState> (numSlots);
    /** Per slot: a hosted plug-in that is loaded (its running state is the slot's text). */
    std::vector<bool> pluginLoaded = std::vector<bool> (numSlots, true);
    bool visible = true, pendingRemoval = false;
    int removalGeneration = 0;
    float fadeTarget = 1.0f;
    int restores = 0;
    /** The fade target and engine callbacks seen at the latest restore. */
    float fadeTargetAtRestore = -1.0f;
    std::uint64_t callbacksAtRestore = 0, callbacksAtFadeDown = 0;
};

class FakeMixerHost : public MixerHost
{
public:
    static constexpr int removalDelayMs = 20;

    FakeMixerHost();

    //==============================================================================================
    // Test helpers.

    FakeStrip& addStrip (int type, int index, const juce::String& name = {});
    FakeStrip& strip (size_t position) { return *stripList.at (position); }
    FakeStrip* find (int type, int index);
    /** Moves the clock and runs due timers in time order. */
    void advance (double ms);
    juce::String pool (const juce::String& text);
    int totalRestores() const;
    int fadedDownCount() const;

    std::vector<std::unique_ptr<FakeStrip>> stripList;
    std::map<juce::String, juce::String> pluginPool;
    std::map<juce::String, int> poolHolds;
    bool full = false;
    /** What workingFormStamp answers (nothing by default, as a host that cannot tell); the
        tests move it with the changes they make. */
    std::optional<std::uint64_t> stamp;
    /** Strip documents written: one per strip per capture. */
    int identityWrites = 0;
    int batchDepth = 0, maxBatchDepth = 0;
    int created = 0, removed = 0, removalsAsked = 0, moves = 0, layouts = 0, rowRefreshes = 0;
    std::vector<ChannelKey> selected;
    ChannelKey anchor = reinterpret_cast<ChannelKey> (1);
    std::vector<std::vector<ChannelKey>> groupAssignments;
    int groupPrompts = 0;
    std::vector<TrackGroupRecord> groupList;

    double nowMs = 1000.0;
    juce::int64 wallOffsetMs = 1798000000000;
    juce::int64 mouseDownWallMs = 0;
    double blockMs = 0.0;
    std::uint64_t callbacks = 0;
    /** Runs at every engine callback (a test's engine renders its block here). */
    std::function<void()> onEngineCallback;
    double engineClockMs = 0.0;
    struct Timer
    {
        double dueMs;
        int sequence;
        std::function<void()> function;
    };
    std::vector<Timer> timers;
    int timerSequence = 0;

    std::unique_ptr<juce::XmlElement> savedDevice;
    double rate = 48000.0;
    int bufferSize = 512;
    int formatCalls = 0, initialiseCalls = 0, syncCalls = 0;

    struct Layer : HardwareLayer
    {
        std::vector<SystemDevice> devices;
        std::vector<SystemDevice> systemDevices() override { return devices; }
    } layer;
    HardwareSetup setup;
    int openHardwareCalls = 0, remapCalls = 0;
    bool remapNames = false;
    DeviceFormats formats { true, { 44100.0, 48000.0, 96000.0 }, { 128, 256, 512 }, 48000.0, 256 };
    int deviceIns = 8, deviceOuts = 8;
    juce::String masterOutputName = "Out 1-2";
    int routingSets = 0;
    std::vector<std::vector<PortName>> portNameCalls;
    juce::uint32 createdMs = 0;
    juce::StringArray notConnected;

    double tempoBpm = 120.0;
    int tempoSets = 0;
    juce::String ioNames = "{}";
    int ioNameLoads = 0;
    bool duckingOn = false;
    float gain = 1.0f;
    double sliderDb = 0.0, settingDb = 0.0;
    int volumeSets = 0;
    int key = 0, keySets = 0;
    juce::var pads;
    int padLoads = 0;

    bool hasWindow = true;
    juce::String title;
    int titleSets = 0;
    bool undoEnabled = false, redoEnabled = false;
    int sceneRefreshes = 0;

    //==============================================================================================
    std::vector<ChannelKey> channels() override;
    WeakChannel weakRef (ChannelKey s) override;
    int channelType (ChannelKey s) override { return get (s).type; }
    int channelIndex (ChannelKey s) override { return get (s).index; }
    int channelGroup (ChannelKey s) override { return get (s).group; }
    juce::var writeIdentity (ChannelKey s) override;
    ChannelKey createChannel (int type, int index) override;
    void reclaimChannel (ChannelKey s) override;
    bool channelLeaving (ChannelKey s) override;
    void fadeOutThenRemove (const std::vector<ChannelKey>& list) override;
    void moveChannel (int from, int to) override;
    void layoutStrips (bool) override { ++layouts; }
    std::vector<InsertSlotState> insertsOf (ChannelKey s, const juce::var& settings) override;
    std::vector<InsertSlotState> currentInserts (ChannelKey s) override;
    std::optional<juce::String> runningPluginState (ChannelKey s, int slot) override;
    juce::String resolveParamString (const juce::String& text) override;
    void retainPooledState (const juce::String& reference) override { ++poolHolds[reference]; }
    void releasePooledState (const juce::String& reference) override { --poolHolds[reference]; }
    void restoreState (ChannelKey s, const juce::var& entry) override;
    void refreshStripRows (ChannelKey) override { ++rowRefreshes; }
    void setFadeTarget (ChannelKey s, float target) override;
    int channelInput (ChannelKey s) override { return get (s).input; }
    int channelOutput (ChannelKey s) override { return get (s).output; }
    void setChannelRouting (ChannelKey s, int input, int output) override;
    void beginStripBatch() override { maxBatchDepth = std::max (maxBatchDepth, ++batchDepth); }
    void endStripBatch() override { --batchDepth; }
    bool fullPluginStates() override { return full; }
    std::optional<std::uint64_t> workingFormStamp() override { return stamp; }
    void setFullPluginStates (bool f) override { full = f; }

    std::vector<ChannelKey> selectedChannels() override { return selected; }
    void setSelected (ChannelKey s, bool on) override;
    void setSelectionAnchor (ChannelKey s) override { anchor = s; }
    void assignGroup (const std::vector<ChannelKey>& list, int group) override;
    void promptNewTrackGroup (const std::vector<ChannelKey>&) override { ++groupPrompts; }
    std::vector<TrackGroupRecord> groups() override { return groupList; }
    void setGroups (const std::vector<TrackGroupRecord>& g) override { groupList = g; }

    std::uint64_t engineCallbackCount() override { return callbacks; }
    double engineBlockMs() override { return blockMs; }
    std::unique_ptr<juce::XmlElement> savedDeviceSettings() override;
    double deviceSampleRate() override { return rate; }
    int deviceBufferSize() override { return bufferSize; }
    void setDeviceFormat (double r, int b) override;
    void initialiseDevice (const juce::XmlElement& settings) override;
    void syncHardwareSetupWithDevice() override { ++syncCalls; }
    HardwareSetup hardwareSetup() override { return setup; }
    HardwareLayer& hardwareLayer() override { return layer; }
    void openHardware (const HardwareSetup& s) override;
    void reportNotConnectedDevices (const juce::StringArray& names) override { notConnected.addArray (names); }
    void remapPortsToSetup (const HardwareSetup&, const HardwareSetup&, bool names) override
    {
        ++remapCalls;
        remapNames = names;
    }
    DeviceFormats openDeviceFormats() override { return formats; }
    std::pair<int, int> devicePortCounts() override { return { deviceIns, deviceOuts }; }
    juce::String defaultMasterOutputName() override { return masterOutputName; }

    double tempo() override { return tempoBpm; }
    void setTempo (double bpm) override;
    juce::String ioNamesJson() override { return ioNames; }
    void setIoNamesJson (const juce::String& json) override;
    void setPortNames (const std::vector<PortName>& names) override { portNameCalls.push_back (names); }
    bool ducking() override { return duckingOn; }
    void setDucking (bool on) override { duckingOn = on; }
    float playerGain() override { return gain; }
    void setPlayerVolume (float g, double slider, double setting) override;
    int transposeKey() override { return key; }
    void setTransposeKey (int k) override;
    juce::var samplePads() override { return pads; }
    void setSamplePads (const juce::var& kit) override;

    juce::uint32 millisecondCounter() override { return (juce::uint32) (juce::int64) nowMs; }
    double hiResMs() override { return nowMs; }
    juce::uint32 windowCreatedMs() override { return createdMs; }
    juce::int64 wallClockMs() override { return wallOffsetMs + (juce::int64) nowMs; }
    juce::int64 lastMouseDownWallMs() override { return mouseDownWallMs; }
    void sleepMs (int ms) override { moveClock (ms); }
    void callAfterDelay (int ms, std::function<void()> function) override;
    /** When set, translate marks each text it is given ("[text]"), so a test sees what went through it. */
    bool marksTranslations = false;
    juce::String translate (const juce::String& text) override { return marksTranslations ? "[" + text + "]" : text; }
    bool setWindowTitle (const juce::String& t) override;
    void setUndoRedoEnabled (bool u, bool r) override;
    void refreshSceneList() override { ++sceneRefreshes; }

private:
    FakeStrip& get (ChannelKey s);
    void moveClock (double ms);
};
