#pragma once

// The narrow interface through which the mixer document reaches the running
// mixer: its channels, the engine's fade fields, the audio device, the hardware
// setup, the program-wide values the mixer state carries, the clock and the
// main window. The mixer model's host (mixer/ModelMixerHost) implements its
// channel part over the model's channels, with no window; the main window's
// host builds on it, and the tests implement it with a fake mixer. Message
// thread only, like every caller of it.
//
// Channels are named by ChannelKey, an address the host gives each channel (the
// main window's is the channel's own, in its mixer model). The document only
// compares keys and hands them back; it never dereferences one, and it keeps
// one across an asynchronous step only through a WeakChannel, which answers
// nullptr once the channel has gone. Restores go into the channel; the views
// made for it follow.

#include "hardware/HardwareSetup.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** One insert slot as the document compares it before an apply. */
struct InsertSlotState
{
    /** 0 empty, 1 a placeholder, 2..0x3FFFFFFF a built-in effect, 0x40000000 and above a hosted plug-in. */
    int typeCode = 0;
    bool bypassed = false;
    std::vector<double> paramValues;
    /** A hosted plug-in's state: whole base64 text, a pooled "#ps:" reference or empty. */
    juce::String stateText;
};

/** One channel group of the program-wide group list. */
struct TrackGroupRecord
{
    int id = 0;
    juce::String name;
    juce::uint32 colour = 0;
    bool disabled = false;
};

/** What the open audio device offers and runs at; empty while no device is open. */
struct DeviceFormats
{
    bool open = false;
    juce::Array<double> sampleRates;
    juce::Array<int> bufferSizes;
    double currentSampleRate = 0.0;
    int currentBufferSize = 0;
};

/** One port name to set: kind 0 mono input, 1 input pair, 2 mono output, 3 output pair; the port
    or pair from 1; an empty name removes the custom one. */
struct PortName
{
    int kind = 0;
    int position = 1;
    juce::String name;
};

class MixerHost
{
public:
    using ChannelKey = const void*;
    /** Gives the channel while it lives, nullptr once it has gone. */
    using WeakChannel = std::function<ChannelKey()>;

    virtual ~MixerHost() = default;

    //==============================================================================================
    // Channels.

    /** The channels in the mixer's order (the order on screen). */
    virtual std::vector<ChannelKey> channels() = 0;
    virtual WeakChannel weakRef (ChannelKey channel) = 0;
    /** 0 Audio, 1 Instrument, 2 Aux, 3 Group, 4 Master. */
    virtual int channelType (ChannelKey channel) = 0;
    virtual int channelIndex (ChannelKey channel) = 0;
    /** The id of the channel's group, 0 for none. */
    virtual int channelGroup (ChannelKey channel) = 0;
    /** The channel's saved object; plug-in states follow fullPluginStates. */
    virtual juce::var writeIdentity (ChannelKey channel) = 0;
    /** Appends a new channel to the mixer (whose strip is shown in the strip container and
        wired). */
    virtual ChannelKey createChannel (int type, int index) = 0;
    /** Takes a channel back from a removal under way: shown, playing again, and its removal
        count raised, so the removal leaves it alone. */
    virtual void reclaimChannel (ChannelKey channel) = 0;
    /** True while the channel's removal is under way: it stays in channels() so it can be taken
        back, but no capture holds it. */
    virtual bool channelLeaving (ChannelKey channel) = 0;
    /** Fades the channels out and removes them later (each only while its removal generation is
        the one this call raised it to). */
    virtual void fadeOutThenRemove (const std::vector<ChannelKey>& channels) = 0;
    /** Moves the channel at position from to position to, shifting the channels between. */
    virtual void moveChannel (int from, int to) = 0;
    virtual void layoutStrips (bool dropGoneLinks) = 0;
    /** The insert slots of the settings object read over the channel's current settings. */
    virtual std::vector<InsertSlotState> insertsOf (ChannelKey channel, const juce::var& settings) = 0;
    /** The channel's live insert slots (plug-in states as fullPluginStates asks). */
    virtual std::vector<InsertSlotState> currentInserts (ChannelKey channel) = 0;
    /** The state of the hosted plug-in running in the slot; nothing when the slot holds no loaded
        hosted plug-in. */
    virtual std::optional<juce::String> runningPluginState (ChannelKey channel, int slot) = 0;
    /** The pool's full text for a "#ps:" reference (empty when gone); other texts as they are. */
    virtual juce::String resolveParamString (const juce::String& text) = 0;
    /** Holds a pooled "#ps:" reference, so the pool keeps its text while a snapshot names it;
        counted, one release per hold. */
    virtual void retainPooledState (const juce::String& reference) = 0;
    virtual void releasePooledState (const juce::String& reference) = 0;
    virtual void restoreState (ChannelKey channel, const juce::var& entry) = 0;
    /** Recomputes the visible insert and send rows of all strips through the given one, without
        scrolling any strip, then refreshes the source lists when they changed. */
    virtual void refreshStripRows (ChannelKey first) = 0;
    /** The target that the channel's engine record ramps its output gain to (1 normally). */
    virtual void setFadeTarget (ChannelKey channel, float target) = 0;
    /** The channel's input and (main) output routing ids. */
    virtual int channelInput (ChannelKey channel) = 0;
    virtual int channelOutput (ChannelKey channel) = 0;
    /** Sets both routing ids through the channel's routing lists, then refreshes its strip (a
        list rebuild queued while a batch of strip changes runs). */
    virtual void setChannelRouting (ChannelKey channel, int input, int output) = 0;
    /** Raises or lowers the batch counter of strip changes (list rebuilds are queued inside). */
    virtual void beginStripBatch() = 0;
    virtual void endStripBatch() = 0;
    virtual bool fullPluginStates() = 0;
    virtual void setFullPluginStates (bool full) = 0;
    /** A stamp of everything a working-form capture reads (the channels, their order and removals
        under way, each channel's document, the groups, the tempo, the pad kit), cheap beside the
        capture: while it stays the same, so does the capture. Nothing when the host cannot
        vouch for that; the change check then captures. */
    virtual std::optional<std::uint64_t> workingFormStamp() { return std::nullopt; }

    //==============================================================================================
    // Selection and groups.

    /** The selected channels, oldest selection first. */
    virtual std::vector<ChannelKey> selectedChannels() = 0;
    virtual void setSelected (ChannelKey channel, bool selected) = 0;
    /** nullptr for no anchor. */
    virtual void setSelectionAnchor (ChannelKey channel) = 0;
    /** Sets the channels' group (0 none) and drops the groups no channel uses any more. */
    virtual void assignGroup (const std::vector<ChannelKey>& channels, int group) = 0;
    /** Asks for a new group's name and puts the channels into it. */
    virtual void promptNewTrackGroup (const std::vector<ChannelKey>& channels) = 0;
    virtual std::vector<TrackGroupRecord> groups() = 0;
    virtual void setGroups (const std::vector<TrackGroupRecord>& groups) = 0;

    //==============================================================================================
    // Engine, device and hardware.

    virtual std::uint64_t engineCallbackCount() = 0;
    /** The length of one device block in milliseconds; 0 when no device runs. */
    virtual double engineBlockMs() = 0;
    /** The device manager's saved explicit settings (the "DEVICESETUP" element), if any. */
    virtual std::unique_ptr<juce::XmlElement> savedDeviceSettings() = 0;
    virtual double deviceSampleRate() = 0;
    virtual int deviceBufferSize() = 0;
    /** Sets the device's rate and buffer size as the user's chosen device; errors are ignored. */
    virtual void setDeviceFormat (double sampleRate, int bufferSize) = 0;
    /** Opens the device from saved settings (512 ins and outs, the default device when the saved
        one fails); errors are ignored. */
    virtual void initialiseDevice (const juce::XmlElement& settings) = 0;
    virtual void syncHardwareSetupWithDevice() = 0;
    virtual HardwareSetup hardwareSetup() = 0;
    virtual HardwareLayer& hardwareLayer() = 0;
    virtual void openHardware (const HardwareSetup& setup) = 0;
    virtual void reportNotConnectedDevices (const juce::StringArray& names) = 0;
    /** Moves every channel's hardware ports from from's channel numbering to to's, and with
        remapNames the user's port names too. */
    virtual void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames) = 0;
    virtual DeviceFormats openDeviceFormats() = 0;
    /** The device's input and output channel counts as the hardware status refresh last recorded
        them (8 and 8 before the first). */
    virtual std::pair<int, int> devicePortCounts() = 0;
    /** The display name of the program's default Master output. */
    virtual juce::String defaultMasterOutputName() = 0;

    //==============================================================================================
    // The program-wide values of the mixer state.

    virtual double tempo() = 0;
    /** Stores the tempo, publishes it to the beat clock with the internal source, refreshes the
        readout and repaints. */
    virtual void setTempo (double bpm) = 0;
    /** The port names as one-line JSON ("{}" for none). */
    virtual juce::String ioNamesJson() = 0;
    /** Loads the port names from JSON text and runs their change callback. */
    virtual void setIoNamesJson (const juce::String& json) = 0;
    /** Sets the names in order with their change callback held back, then runs it once. */
    virtual void setPortNames (const std::vector<PortName>& names) = 0;
    virtual bool ducking() = 0;
    /** Sets the ducking flag and refreshes its button. */
    virtual void setDucking (bool on) = 0;
    virtual float playerGain() = 0;
    /** Sets the player gain, the Media window's slider (no notification) and the setting
        "playerVolumeDb". */
    virtual void setPlayerVolume (float gain, double sliderDb, double settingDb) = 0;
    virtual int transposeKey() = 0;
    /** Sets the key, forgets the transpose link's linked transposers and refreshes the readout. */
    virtual void setTransposeKey (int semitones) = 0;
    virtual juce::var samplePads() = 0;
    virtual void setSamplePads (const juce::var& kit) = 0;

    //==============================================================================================
    // Clock, timers and the window.

    /** The monotonic millisecond counter (may wrap). */
    virtual juce::uint32 millisecondCounter() = 0;
    /** Monotonic milliseconds with a fraction, for measuring durations. */
    virtual double hiResMs() = 0;
    /** The millisecond counter when the main window was made. */
    virtual juce::uint32 windowCreatedMs() = 0;
    /** Milliseconds since 1970. */
    virtual juce::int64 wallClockMs() = 0;
    /** Milliseconds since 1970 of the latest mouse-button press, 0 for none. */
    virtual juce::int64 lastMouseDownWallMs() = 0;
    /** Blocks the message thread. */
    virtual void sleepMs (int ms) = 0;
    /** Runs the function once on the message thread after the delay. */
    virtual void callAfterDelay (int ms, std::function<void()> function) = 0;
    virtual juce::String translate (const juce::String& text) = 0;
    /** Sets the title of the enclosing document window; false when there is none. */
    virtual bool setWindowTitle (const juce::String& title) = 0;
    /** Enables the toolbar's undo and redo buttons (each changed only when it differs). */
    virtual void setUndoRedoEnabled (bool undo, bool redo) = 0;
    virtual void refreshSceneList() = 0;
    /** Runs once an apply that no other apply encloses has ended and its flag is down, before the
        caller takes its snapshot or stores anything: the window gives back what its open windows
        need of the mixer (an added channel is then part of the mixer the caller captures). */
    virtual void mixerStateApplied() {}
};
