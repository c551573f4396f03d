#pragma once

// The main window's Media window: the registry entry's factory and the host
// record the window is handed (the recorders, the player's folder and
// outputs, the armed channels), the video body pinned into the right column,
// the learned media actions and the media player's direct outputs. It
// performs the player's commands ("media.play", "media.loop", "media.shuffle")
// of the command table it is handed. It is handed the window, its settings,
// the recording settings (the setup's) and the retrospective recorder (the
// transport's), each built before it; the Media window is held by the panel
// registry. Message thread.

#include "engine/core/AudioEngine.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/commands/CommandTable.h"
#include "media/ui/RecorderContent.h"
#include "ui/meters/SideDocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ChannelStrip;

class MediaController
{
public:
    /** The recording settings the Media window reads and sets (the setup controller's). */
    class RecordSettings
    {
    public:
        virtual ~RecordSettings() = default;
        /** The folder the player opens first ("retroFolder", else the recording folder's "Player"). */
        virtual juce::File retroFolder() const = 0;
        /** Retrospective Record on or off ("retroRecord"). */
        virtual void setRetroRecord (bool on) = 0;
        /** The Media window, told by it when it is built and when it goes (null). */
        virtual void setMedia (MediaController* media) noexcept = 0;
    };

    /** The retrospective recorder the Media window shows (the retrospective transport's). */
    class Recorder
    {
    public:
        virtual ~Recorder() = default;
        /** The sources (code, name) besides the Master. */
        virtual std::vector<std::pair<int, juce::String>> retroSourceItems() const = 0;
        virtual void setRetroSource (int code) = 0;
        /** Saves the ring's last minutes and shows the file in the Media window. */
        virtual void retroSaveLast() = 0;
        /** The toolbar's record indicators follow the recorder. */
        virtual void updateRecIndicators() = 0;
    };

    /** What the Media window reaches of the main window; every reference outlives the
        controller. */
    struct Window
    {
        /** The Media window opens centred on it. */
        juce::Component& window;
        std::unique_ptr<juce::PropertiesFile>& settings;
        /** When the window was made (read at each pinning: tests move it): pinning the player in
            its first 20 s adds no Media channel. */
        const juce::uint32& createdAtMs;
        RecordSettings& recordSettings;
        Recorder& recorder;
        /** Makes sure a strip takes the Media input, adding one when none does (the mixer's). */
        std::function<void()> ensureMediaChannel;
    };

    /** The window, the engine the window plays and records through, the registry holding the
        window, the right column the video is pinned into and the strips. The references
        outlive the controller. */
    MediaController (Window window, AudioEngine& engine, PanelRegistry& panels, SideDocks::RightBar& rightBar,
                     const juce::OwnedArray<ChannelStrip>& strips, CommandTable& commands);
    /** The recording settings know this window from its construction until it goes. */
    ~MediaController();

    /** The registry entry's factory: the Media window, wired to this controller, not placed. */
    std::unique_ptr<juce::DocumentWindow> makeMediaWindow();
    void showRecorder (bool show);
    /** Shows the Media window of the registry with the file among its recordings (a saved take). */
    static void showRecording (PanelRegistry& panels, const juce::File& file);
    /** The Media window's record of engine pointers and callbacks. */
    RecorderUi::Host makeRecorderHost();
    /** The Media window's content, null while there is no Media window. */
    RecorderUi::Content* recorderContent() const { return recorderContentOf (panels); }
    static RecorderUi::Content* recorderContentOf (PanelRegistry& panels);
    /** True while the Media window is open or its player plays: the player needs a channel to
        be heard through. */
    bool playerInUse() const;
    /** Runs player action 0..8 of the media window; the media window fills it. */
    void runMediaAction (int index);
    /** Puts the pinned video's body into the right column; null takes it out. */
    void pinVideoBody (juce::Component* body);
    /** The media player's direct outputs, the current ones ticked (items 700..854). */
    juce::PopupMenu fillPlayerOutMenu();
    /** Applies one item of that menu to the engine's eight media outputs and "playerOutIds". */
    void togglePlayerOut (int item);
    /** The player-output menu at anchor: only through a channel, or the direct outputs ticked. */
    void showPlayerOutputsMenu (juce::Component* anchor);
    /** Pins the player into the right column ("mediaPinned"), or takes it out; a hidden Media
        window that records no takes goes when unpinned. */
    void setPlayerPinned (bool pinned);

    bool playerPinned = false;

private:
    Window main;
    AudioEngine& engine;
    PanelRegistry& panels;
    SideDocks::RightBar& rightBar;
    const juce::OwnedArray<ChannelStrip>& strips;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MediaController)
};
