#pragma once

// The main window's web remote: the server, made from its settings at
// start-up and stopped at the teardown; the state and the control list it
// publishes; the commands phones send; and the window that pairs a phone.
// It reaches the channels through the mixer model it joins (a command finds
// its channel by key there and hands the change to the model, which spreads
// it) and reads each channel's state from the channel (ChannelRemote), with a
// strip or without; it reads the scene list and the pads it is given, and runs key commands through the callback it is given, so it
// never holds the window itself. Message thread.

#include "control/WebRemote.h"
#include "document/SceneDocument.h"
#include "engine/media/SamplePads.h"
#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mixer/ChannelRemote.h"
#include "mixer/MixerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class WebRemoteController : public MenuParts::WebRemoteItem,
                            public HeartbeatSteps::Remote
{
public:
    /** The scene list, the engine's pads, the toolbar's undo and redo buttons (the state
        reports whether they are enabled) and the command runner (keys, menus and the web remote
        share it). The references outlive the controller. */
    WebRemoteController (SceneDocument& sceneDocument, SamplePads& pads, const juce::Button& undoButton,
                         const juce::Button& redoButton, std::function<bool (const juce::String& id)> performCommand);

    /** The mixer model whose channels the remote reaches and shows; given before setUp, it
        outlives the controller's use. */
    void joinMixer (const MixerModel& channels);

    /** Makes the server from its settings and starts it when it is enabled. */
    void setUp();
    /** Stops and frees the server: no command reaches the mixer afterwards. */
    void shutDown();
    /** The server, null before setUp and after shutDown. */
    WebRemote* server() const noexcept { return webRemote.get(); }

    /** The web remote window: opened again with fresh contents after every button but Close. */
    void showWindow();
    bool webRemoteAvailable() const override { return server() != nullptr; }
    void showWebRemote() override { showWindow(); }
    /** The remote's addresses for a port; empty: the machine's interfaces (tests inject theirs). */
    std::function<juce::StringArray (int port)> localAddressesHook;
    /** Shows a notice on the main window's status line; set before setUp. It tells, once, that
        the remote's settings folder cannot be written (unwritableNotice). */
    std::function<void (const juce::String&)> showStatusNotice;
    /** The notice of a settings folder that takes no file: pairings and layouts are refused
        with "Settings cannot be saved" until it does. */
    static juce::String unwritableNotice (const juce::File& folder);

    /** The remote state: "fxw" when watched, "ch", "scenes", "scene", "sp", "bpm", "bt", "ud",
        "rd", on one line. */
    juce::String buildState() const;
    /** The remote's control list: a group per strip, "Scenes" and "Key Commands". */
    juce::String buildControlList() const;
    /** Runs one command from a phone (never answered) and republishes the state. */
    void handleCommand (const juce::var& command);
    /** The main timer's turn: every third tick while a client listens or polled lately, the
        state; the control list at 5 of 60. msCounter is the tick's millisecond clock. */
    void publishState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter) override;
    /** The mixer's channel of that type and index (the first in its order), or null. */
    Channel* remoteChannel (int type, int index) const;
    /** "#" and six hex digits: palette colours 0..7, others the pad's default by place. */
    static juce::String padColourText (int colour, int pad);

    /** How long an "/api/state" request keeps the state built without socket clients. */
    static constexpr juce::uint32 pollKeepMs = 5000;

private:
    /** The insert whose parameters the state reports as "fxw"; type -1 watches none. Set by
        the command "watchfx", never saved. */
    struct RemoteWatch
    {
        int type = -1, index = -1, slot = -1;
    };

    /** Builds the state and publishes it while the server runs. */
    void pushState();
    void runCommand (const juce::var& command);
    /** Gives pad 0..63 the key (upper case; empty removes it); a key another command or learned
        target holds is refused and the old key put back. */
    void runPadKey (int pad, const juce::String& key);
    juce::var watchedInsertState() const;
    static juce::var makeGroup (const juce::String& name, const juce::Array<juce::var>& items);
    static juce::var makeItem (const juce::String& label, const juce::var& command);
    static juce::var makeTarget (const juce::String& kind, int type, int index, const char* member, const juce::var& value);

    /** The remote entry of a channel of the mixer. */
    ChannelRemote remoteOf (Channel& channel) const;

    const MixerModel* mixer = nullptr;
    SceneDocument& sceneDocument;
    SamplePads& samplePads;
    const juce::Button &undoButton, &redoButton;
    std::function<bool (const juce::String&)> performCommand;
    RemoteWatch remoteWatch;
    std::unique_ptr<WebRemote> webRemote;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebRemoteController)
};
