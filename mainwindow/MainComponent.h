#pragma once

// mainwindow: the main window's content, MainComponent, the hub of the program.
// It owns the settings file, the audio device manager, the engine, the strips
// in their viewport, the toolbar's widgets, the docks and the controllers of
// its commands and menus (mainwindow/commands), its toolbar's arrangement
// (mainwindow/toolbar), its tempo, sync source and transposer link
// (mainwindow/tempo), its setup (mainwindow/setup), its keys
// (mainwindow/keys), the web remote (mainwindow/remote), the Sample Pads
// (mainwindow/pads) and the Media window (mainwindow/media), each over a small
// host interface or the few references it needs; its constructor builds them
// in a fixed order, installs its answers to the libraries below as their host
// interfaces (the strip host, the routing lists' name source, the learn host,
// the window host, each one member adapter), opens the audio device, makes the
// engine the device's audio callback and starts the 30 Hz main timer. Main
// layer: it may link every library but the shell (app/); nothing below calls
// it except through those interfaces. Message thread; delayed work holds
// SafePointers.
//
// Design note
// -----------
// Members are declared (and so built) in the order the program relies on:
// the widgets first, then the settings, device manager and engine, then the
// strips and the look and feel. The reverse order of destruction would free
// the look and feel first and leave the engine running into freed strips, so
// the destructor first detaches the engine, empties the hooks, removes the
// listeners registered with longer-lived owners and clears both uses of the
// look and feel, and only then lets the members go.

#include "control/MidiRouter.h"
#include "document/ChannelImport.h"
#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "effects/metering/CableOut.h"
#include "engine/core/AudioEngine.h"
#include "hardware/AudioDiagnostics.h"
#include "hardware/DiagnosticsWriter.h"
#include "hardware/HardwareSetup.h"
#include "hardware/HardwareWindowRecords.h"
#include "hardware/capture/AppCaptureManager.h"
#include "hardware/ui/HardwareSetupWindow.h"
#include "hardware/ui/RecordingSetupWindow.h"
#include "hardware/ui/ResetWindow.h"
#include "mainwindow/FallbackTooltipWindow.h"
#include "mainwindow/FrameZoom.h"
#include "mainwindow/MainHardwareHost.h"
#include "mainwindow/MainLearnHost.h"
#include "mainwindow/MainMixerHost.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/MainRouteNames.h"
#include "mainwindow/MainSceneHost.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/MainStripHost.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/MidiRoutes.h"
#include "mainwindow/NewTrack.h"
#include "mainwindow/PadDockDivider.h"
#include "mainwindow/StripContainer.h"
#include "mainwindow/ToolbarGroups.h"
#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/commands/MainCommandsHost.h"
#include "mainwindow/keys/MainKeysHost.h"
#include "mainwindow/media/MainMediaHost.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/pads/MainPadsHost.h"
#include "mainwindow/remote/WebRemoteController.h"
#include "mainwindow/setup/MainSetupHost.h"
#include "mainwindow/tempo/MainTempoHost.h"
#include "mainwindow/toolbar/LearnClickers.h"
#include "mainwindow/toolbar/MainToolbarHost.h"
#include "mainwindow/update/UpdateController.h"
#include "media/ui/PlayerLib.h"
#include "media/ui/RecorderContent.h"
#include "online/ui/help/OrvixLinkSupportWindow.h"
#include "online/ui/rooms/AccountUi.h"
#include "online/ui/rooms/OrvixLinkBanner.h"
#include "online/ui/rooms/OrvixLinkPanel.h"
#include "online/ui/rooms/OrvixLinkStillHere.h"
#include "pads/ui/PadDock.h"
#include "pads/ui/PadWindow.h"
#include "platform/BoundedWorker.h"
#include "platform/FileReveal.h"
#include "platform/FolderLock.h"
#include "ui/controls/ClearableText.h"
#include "ui/controls/ScenePicker.h"
#include "ui/controls/TransportButton.h"
#include "ui/controls/UndoRedoButton.h"
#include "ui/look/Themes.h"
#include "ui/look/WindowFrame.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/meters/CpuPanel.h"
#include "ui/meters/MeterStripHost.h"
#include "ui/meters/SideDocks.h"
#include "ui/meters/StatusBadges.h"
#include "ui/meters/VisualiserHost.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MainComponent : public juce::Component,
                      public juce::KeyListener,
                      public juce::ChangeListener,
                      public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;
    static constexpr int accountTaskDelayMs = 2000;
    /** When the automatic update check runs after start-up (tests shorten it). */
    static inline int updateCheckDelayMs = 10000;
    static constexpr int defaultWidth = 1400, defaultHeight = 800;
    static constexpr int menuBarHeight = 24;

    MainComponent();
    ~MainComponent() override;

    //==============================================================================================
    /** A scene: a name, the captured mixer, a lock (document/SceneDocument.h). */
    using Scene = ::Scene;

    //==============================================================================================
    // The shell's calls.

    /** Offers the channels of another scene as a tick list and brings the ticked ones into the
        mixer with their routing repaired; the source scene is never changed. */
    void importChannelsFromScene (int sourceScene);
    /** The import of the ticked rows of the panel (the dialog's Import). */
    void importChannels (const std::vector<ChannelImport::Item>& items, const std::vector<int>& order, const juce::Array<int>& ticked);
    /** Opens the About box; ignored while one is open. */
    void showAbout();
    /** The About box's registry entry's factory: the box over this window's top level, made by
        aboutBoxMaker (none without a maker); it is freed on a later turn once it closes. */
    std::unique_ptr<juce::Component> makeAboutBox();
    void saveAudioDeviceState();
    /** The widths of the strips in order. */
    std::vector<int> stripWidths() const;
    juce::Component* getAboutBox() const noexcept { return panels[PanelNames::aboutBox].get(); }
    /** Makes the About box (the shell's splash in its About form); it calls closed when it goes. */
    static std::function<std::unique_ptr<juce::Component> (juce::Component* parent, std::function<void()> closed)>& aboutBoxMaker();
    /** The status readout's text. */
    juce::String statusText() const { return statusLabel.getText(); }

    //==============================================================================================
    // Channels and the mixer document.

    /** Appends Audio 1-4, Instrument 1, Aux 1, Group 1, Master 1. */
    void addDefaultChannels();
    /** Makes a strip of the type numbered after the highest of its type: a Master at the end,
        another type after the last selected strip or before a trailing Master. */
    ChannelStrip* addChannel (ChannelStrip::ChannelType type);
    void setupStripCallbacks (ChannelStrip* strip);
    /** Asks, then removes the selected channels (and the Aux strips of selected instruments);
        a list holding Master 1 is refused. */
    void deleteSelectedChannel();
    // The mixer document's operations (document/MixerDocument.h) on this window's mixer.
    bool isApplyingMixerState() const noexcept { return document != nullptr && document->isApplyingMixerState(); }
    // The scene list and the project file (document/SceneDocument.h).
    bool unsavedChanges() const { return document->unsavedChanges; }
    juce::File currentFile() const { return document->currentFile; }

    //==============================================================================================
    // The panels (MainPanels.cpp): every docked and floating panel is an entry of the registry,
    // which holds it and gives it up at its step of the teardown; the window reaches each by
    // its key (panels[PanelNames::padWindow], MainPanels.h). Declared before the members step's
    // guard (setupWindowsTeardown), which gives up the last of its panels.
    PanelRegistry panels;
    /** Adds the entries, in the order of their teardown (the constructor, first). */
    void registerPanels();

    //==============================================================================================
    // The teardown (MainTeardown.cpp).

    /** Runs fn once after delayMs on the message thread unless the window has gone by then: the
        window owns the timer, so a call still pending when the program ends is freed with it. */
    void callAfterDelayOwned (int delayMs, std::function<void()> fn);
    std::vector<std::unique_ptr<juce::Timer>> delayedCalls;
    /** Hears the name of each teardown step as it begins (tests). */
    static std::function<void (const char* step)>& teardownSpy();
    /** The longest wait of the teardown: the lyrics worker (tests shorten it). */
    static inline int lyricsStopBoundMs = 8000;

    // The online client and its sign-in session, the invitation banner, bell and still-here
    // prompt, the account button's online answers and remote help (online/OnlineController.h).
    /** Declared before the panel slots it is handed; the teardown gives up its parts in order. */
    OnlineController online { { *this, appProperties, panels, accountButton,
                                [this]
                                {
                                    for (auto* strip : strips)
                                        strip->refreshRoutingChoices (-1, -1, ChannelStrip::bulkApplyDepth > 0);
                                },
                                [this]
                                { return orvixDockShown; },
                                [this]
                                { setOrvixDock (true, true); },
                                [this] (const juce::String& key, const juce::var& value)
                                { writeSetting (key, value, true); } } };

    // The rooms dock and the account button's host (MainPlacement.cpp, MainComponent.cpp).
    /** Builds the rooms panel on the client, its attention callback set. */
    std::unique_ptr<OrvixLinkUi::Panel> makeRoomsPanel (OrvixLinkModel::Actions& actions);
    /** The panel's attention callback: marks the dock's rooms tab while something waits. */
    void orvixAttention (bool waiting);
    /** How often the rooms tab's marker changed and the dock was repainted for it (tests). */
    int dockMarkRepaints = 0;

    // The language and the toolbar's texts (MainHelp.cpp, MainSetup.cpp).
    void installToolbarTooltips();
    /** Switches the interface language (1 Indonesian), re-applies and stores the help settings
        and, when it changed, tells that the open windows keep theirs until the next start. */
    void changeLanguage (int language);
    /** The toolbar buttons' texts in the interface language (set up, and again on a language change). */
    void applyToolbarTexts();
    /** The Audio Hardware window and the setup windows of the Setup menu go here among the
        members, after the engine: the registry holds them, the setup controller makes and
        shows them. */
    PanelRegistry::MembersTeardown setupWindowsTeardown { panels };
    /** The Help and Setup menus' choices, the setup windows, the recording settings behind the
        Recording setup window and the Media window's Recorder, and the glitch log; it goes
        before the setup windows it shows. */
    MainSetupHost setupHost { *this };
    SetupController setupControl { setupHost, engine, deviceManager, panels };

    //==============================================================================================
    void refreshAudioStatus();
    /** A sound server's buffer size may grow under the running device (jack_bufsize) past the
        blocks the engine was prepared for, which it would answer with silence: the engine is
        prepared again for the new size (taken off the device for that moment) and the status
        bar says so. True when it was. Message thread. */
    bool followServerBufferSize();
    /** Hands the open device's active channels and their names to the strips' routing lists. */
    void refreshDeviceChannels();
    /** The setup in use. */
    const HardwareSetup& currentHardware() const { return hardware.currentHardware; }
    /** The record the Audio Hardware window is handed: this window's device manager and
        callbacks that check the window still exists (applySetup is posted). */
    HardwareWindowHost makeHardwareWindowHost();
    /** Carries every strip's hardware ports from from's channel numbering to to's, and with
        remapNames the user's port names too (MainPortRemap.cpp). */
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames);
    void applyHelpSettings (bool save);
    /** Shares the content area out between the docks, their dividers and the strip viewport. */
    void layoutContent();
    /** Relinks the VCAs; in full also repairs the stack links, groups the instrument-output Aux
        channels, folds and describes the stacks; then sizes the container and places the
        visible strips side by side (StripLayout). */
    void layoutStrips (bool full);

    //==============================================================================================
    // Start-up steps and the hooks they fill (MainStartup.cpp).

    /** The settings restored at start-up (the help settings, layout, docks, tempo, flags, theme,
        zoom, port names, applications, player outputs, recent files). */
    void restoreStartupSettings();
    /** The four Output Router outputs from the settings, installed in the engine. */
    void loadDeviceOuts();
    /** Output Router n's menu on its own at the mouse; done runs once its choice has finished
        (at once when dismissed). */
    void showDeviceOutMenu (int n, std::function<void()> done);
    /** The menu of Output Router n: state -1 on its own (bare action ids under a header), 0 or 1
        inside a channel's output list (1: the channel uses the sink), where the ids are
        3000000 + 1000 n + action and "Use on this channel" (action 5) comes first. */
    juce::PopupMenu buildDeviceOutMenu (int n, int state);
    void chooseDeviceOut (int n, int result, std::function<void()> done);
    /** The gain (or delay) dialog's result: stores the clamped number on OK, then always saves
        and calls done. */
    void finishDeviceOutDialog (int n, bool gain, int result, const juce::String& text, std::function<void()> done);
    void saveDeviceOuts();
    /** The output device names of the last sink menu built; its device items index into them. */
    juce::StringArray deviceOutNames;
    /** Strip, player and effect-window settings, each save hook filled after its value. */
    void restoreStripSettings();
    /** The learned MIDI and key maps, the default scene keys and the disabled MIDI ports. */
    void restoreLearnedMaps();
    void installKeyMonitor();
    /** The key monitor's key callback: true when the key was used. */
    bool handleMonitorKey (int keyCode, int modifiers);
    /** The key monitor's Command+Z: the active effect window's undo, else the mixer's. */
    void handleMonitorUndo (bool redo);
    /** The project, the posted restores and the lookup hooks at the end of construction. */
    void finishStartup();
    void emptyStartupHooks();
    /** The route list of the strips, pads, learn and sync source, and the ports they need. */
    void rebuildMidiRoutes();
    /** Opens a project file (recorded in projectOpenRequest); "Open Failed" when it is not one. */
    void openFile (const juce::File& file);
    /** The CPU meter's figures now; all zero once the window is gone. */
    static CpuMeter::Snapshot cpuSnapshot (juce::Component::SafePointer<MainComponent> window);
    void resetCpuFigures();

    /** The values read at start-up, for members whose docks and panels arrive later. */
    StartupSettings startup;
    int uiZoomPercent = 100;
    /** The project file openFile was last asked for. */
    juce::File projectOpenRequest;
    std::unique_ptr<AppCaptureManager> appCaptureManager;
    /** The Output Router outputs, installed in the engine while the window lives. */
    CableOut::Router outputRouter;

    // Channels, the strip area and the docks (MainChannels.cpp, StripDrag.cpp, StripArea.cpp,
    // MainDocks.cpp, MainNewTrack.cpp).

    using PadDockDivider = ::PadDockDivider;

    /** Puts a new strip into the list at the position, shows it in the container and wires it. */
    void insertStrip (ChannelStrip* strip, int position);
    /** Takes a strip out of the list and hides it; it is deleted on a later message-loop turn, so
        a strip's own callback may retire it. */
    void retireStrip (ChannelStrip* strip);
    /** Links each strip with vcaOf above 0 to the VCA head with that vcaNum. */
    void relinkVcas();
    /** True when the strip lies in the head's stack, directly or through nested stacks. */
    bool isInStack (const ChannelStrip* strip, const ChannelStrip* head) const;
    /** The number of stacks enclosing a strip, at most 384. */
    int stackDepth (const ChannelStrip* strip) const;
    /** Gives the head's members their output from before they joined (else the head's output)
        and takes them out of the stack; heads among `removed` are skipped. */
    void dissolveStack (ChannelStrip* head, const juce::Array<ChannelStrip*>& removed);
    /** The strip's VCA masters that are not folders. */
    std::vector<ChannelStrip*> collectLinkedStrips (const ChannelStrip* strip) const;
    /** (folder number, head name) of every stack head in display order. */
    std::vector<std::pair<int, juce::String>> folderList() const;
    /** Whether any strip uses the Sum bus as input, output, extra output or send. */
    bool sumBusInUse (int bus) const;

    void removeVca (ChannelStrip* strip);
    void removeFromFolder (ChannelStrip* strip);
    void toggleVcaFold (ChannelStrip* strip);
    void toggleInstrumentFold (ChannelStrip* strip);
    void toggleStackFold (ChannelStrip* strip);
    /** Makes a new folder (true) or VCA (false) head for the selected channels
        (MainChannelLife.cpp). */
    void putSelectedInFolderOrVca (bool folder);

    // Adding and removing channels, instrument outputs (MainChannelLife.cpp).

    /** Hands the strips' ringing effect tails to the engine, hides them, and deletes them over
        later message-loop turns (30 ms first, then slices of at most 10 ms, 1 ms apart); then
        runs once at the end. Strips removed elsewhere, taken back (takeBackStrip) or handed to a
        later removal meanwhile are passed over. */
    void fadeOutThenRemove (const juce::Array<ChannelStrip*>& list, std::function<void()> then);
    /** Takes a strip back from a removal under way: shown and playing again, and the removal
        leaves it alone. Its ringing effects stay with the engine. */
    void takeBackStrip (ChannelStrip& strip);
    /** The Delete answer: the repairs of repairBeforeDeleting on the strips still present,
        their removal and a layout. */
    void confirmDeleteChannels (const std::vector<juce::Component::SafePointer<ChannelStrip>>& list);
    /** The strips a Delete takes: the selection and the Aux strips of selected instruments. */
    juce::Array<ChannelStrip*> deletionCandidates() const;
    static juce::String deleteQuestion (const juce::Array<ChannelStrip*>& list);
    /** The Aux strip fed by the instrument's output (or pair), made when needed; null when the
        output is out of range or taken. */
    ChannelStrip* createAuxForVstiOutputs (ChannelStrip* instrument, int output, bool stereo);
    bool hasAuxForVstiOutput (int instrumentIndex, int output) const;
    void showVstiOutsMenu (ChannelStrip* strip);
    juce::PopupMenu buildVstiOutsMenu (const ChannelStrip& instrument, int pairs) const;
    void handleVstiOutsMenu (ChannelStrip& instrument, int pairs, int result);
    /** The extra stereo output pairs an instrument's effect offers (the effect's own answer; tests replace it). */
    static std::function<int (const InsertEffect&)>& extraOutputPairsQuery();
    /** Strip peak holds and the engine's dropout counters back to zero. */
    void resetPeaksAndXruns();
    /** Each removal step reports how many strips it deleted (tests); and the clock it uses. */
    static std::function<void (int)> removalStepHook;
    static std::function<double()> removalClock;
    /** An Aux channel reading Sum bus 1..256 when none reads it. */
    void createAuxForSumBus (int bus);
    /** Group channel g (1..16) when there is none. */
    void createGroupForBus (int g);
    void duplicateSelected();
    /** Copies the insert effects of all eight slots into the empty slots of the copy. */
    void copyInsertEffects (const ChannelStrip& from, ChannelStrip& to);
    /** Sums the selected channels into a new stack on the first free Sum bus 257..384. */
    void makeStack();
    /** Removes the stack the head heads (nothing for a strip that heads none). */
    void removeStack (ChannelStrip* head);
    /** What deleting the channels of the list leaves behind: stacks headed in it dissolve
        (deepest first), members of its VCA folders move up, outputs to its Groups are rerouted. */
    void repairBeforeDeleting (const juce::Array<ChannelStrip*>& list);

    // The strip drag.
    void beginStripDrag (ChannelStrip* source);
    void updateStripDrag (ChannelStrip* source, juce::Point<int> screen);
    void dropStrips (ChannelStrip* source, juce::Point<int> screen);
    void cancelStripDrag();
    /** The drop slot among the visible strips for a screen position. */
    int dropSlotAt (juce::Point<int> screen) const;
    /** The slot of x among strips of the given widths: the first whose running sum exceeds x. */
    static int slotForX (const std::vector<int>& visibleWidths, int x);
    /** Where the dragged block lands for a list position: the position less the dragged strips
        before it, kept inside the list. */
    static int insertionFor (int listPosition, const std::vector<int>& dragIndices, int listLength);
    std::vector<ChannelStrip*> visibleStrips() const;
    void paintOverChildren (juce::Graphics& g) override;

    // The strip area.
    void setupStripViewport();
    juce::PopupMenu buildEmptyAreaMenu() const;
    void showEmptyAreaMenu();
    void handleEmptyAreaMenu (int result);

    // The new-track flow.
    void showNewTrackWizard();
    /** Makes the requested channels, at most 8 per message-loop turn; then selects them. */
    void createNewChannels (const std::vector<NewTrackRequest>& requests);
    int channelCapacity (int type) const;
    int nextChannelNumber (int type) const;

    // The docks.
    void setupDockCallbacks();
    void setupRightColumnDivider();
    void restoreDockSettings();
    void updateMeterStripDivider (bool folded);
    void updateChannelsDivider (bool folded);
    void updateRightBarDivider (bool folded);
    /** The factories of the panels' entries (MainPanels.cpp): each builds its panel, wired to
        this window, without placing it. */
    std::unique_ptr<ChannelSidebarUi::Panel> makeChannelsDock();
    std::unique_ptr<juce::Component> makeMeterStripDock();
    std::unique_ptr<ChannelSidebarUi::Window> makeChannelsWindow();
    std::unique_ptr<juce::DocumentWindow> makeMeterStripWindow();
    std::unique_ptr<juce::DocumentWindow> makeVisualiserWindow();
    std::unique_ptr<juce::Component> makeVisualiserPanel();

    // Window sets and the player's and pads' places (MainWindowSets.cpp).
    void showPads();
    juce::var captureUiLayout();
    juce::var captureWindowSet();
    /** Stores the present arrangement under a name (the Save Window Set dialog's result). */
    void saveWindowSet (const juce::String& name);
    /** Applies saved set index on the next turn of the message loop; nothing for no such set. */
    void recallWindowSet (int index);
    void applyWindowSet (const juce::var& set);
    void applyUiLayout (const juce::var& set);
    void placeMainWindow (const juce::var& set);
    /** The View menu's "Window Sets" submenu (save, recall, delete) and its results. */
    void addWindowSetItems (juce::PopupMenu& menu);
    bool handleWindowSetMenu (int id);
    void showSaveWindowSetDialog();
    void windowSetDialogFinished (int result, juce::AlertWindow& dialog);
    static constexpr int windowSetSaveId = 5000, windowSetRecallId = 5001, windowSetDeleteId = 5101, maxWindowSetItems = 40;
    /** When the window was made: pinning the player in the first 20 s adds no Media channel. */
    juce::uint32 createdAtMs = juce::Time::getMillisecondCounter();
    // Toolbar, themes and pads (MainToolbar.cpp, MainThemes.cpp, MainPads.cpp).

    void setupToolbar();
    /** The pads and the toolbar layout from the start-up values, the theme listener, then the
        saved sync source. */
    void restoreToolbarSettings();
    void updateDuckingButton();
    void toggleDucking();
    /** Queues the 80 reset messages on every instrument plug-in and stops every pad. */
    void midiPanic();
    void showSampleRateMenu();
    /** Items 1.. of the rates, the current one ticked. */
    static juce::PopupMenu buildSampleRateMenu (const juce::Array<double>& rates, double current);
    /** Carries out one learned value (0..127; pressed on an on edge): "app/" actions on a
        press, "pads/gainN" at any value, else the strip whose channel key heads the path. */
    void applyLearnedValue (const juce::String& target, int value, bool pressed);
    /** Makes sure a strip takes the Media input, adding an Audio strip named "Media" when none
        does; with select, selects it alone and scrolls it into view. */
    ChannelStrip* ensureMediaChannel (bool select);
    /** Set while ensureMediaChannel adds the Media channel: addChannel then places it at the end. */
    bool addingMediaChannel = false;
    void applyToolbarVisibility();
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id);

    // The frame: toolbar rows and content area (MainFrame.cpp); the groups' arrangement, the
    // toolbar menu, the drag and the frame's painting are the toolbar controller's.

    /** What lies between the two toolbar rows. */
    juce::Rectangle<int> frameContentArea() const;
    /** The rows and the fixed widgets of the frame. */
    void layoutFrame();

    // The heartbeat (MainTimer.cpp).

    /** The clocks and the pointer the tick reads; tests put their own in. */
    struct FrameClocks
    {
        std::function<juce::uint32()> msCounter;
        std::function<double()> hiResMs;
        std::function<juce::int64()> wallMs;
        /** Wall-clock time of the main pointer's last button press. */
        std::function<juce::int64()> lastPressWallMs;
        std::function<juce::Point<int>()> pointerScreen;
        static FrameClocks system();
    };
    FrameClocks clocks = FrameClocks::system();
    /** Told of every learned target the tick runs (the web remote's echo; tests). */
    std::function<void (const juce::String& target, int value, bool pressed)> learnedActionHook;
    /** The ticks so far; unsigned, so the phases of the tick's steps stay whole when it wraps. */
    juce::uint32 tickCount = 0;
    /** What the MIDI activity label was last given (learning, language, activity, top bar
        colour), so an idle tick sets nothing; 0 before the first tick. */
    juce::uint64 ccLabelShownKey = 0;
    /** The lists a tick fills (the strips it syncs, the insert slots the transposer link reads),
        kept so that their storage is reused. */
    std::vector<ChannelStrip*> tickStrips;
    std::vector<InsertEffect*> tickTransposeSlots;
    std::array<int, 256> seenLearnCounters {}, seenLearnValues {};
    static constexpr int nearViewMarginPx = 240;
    /** The capture pass: one capture per application a strip wants and that plays; saves
        "appInputs" and rebuilds the strips' lists when the application list changed. */
    void startAppCapture();
    /** The strips whose values go to the engine this tick: all on even ticks; on odd ticks the
        selected ones and those within 240 px of the strip view. */
    std::vector<ChannelStrip*> stripsToSync (bool oddTick) const;
    /** The same into a list given (emptied first). */
    void collectStripsToSync (bool oddTick, std::vector<ChannelStrip*>& due) const;
    /** Learned controls run their targets; a waiting learn takes the first control that moves. */
    void runLearnedMidi();
    void copySeenLearnTable();
    void saveLearnedMaps();
    /** Scrolls the strips while a strip drag nears the viewport's left or right edge. */
    void edgeScrollDuringDrag();
    /** 0 no external sync, 1 no clock within the timeout, 2 clock arriving, 3 and running (or MTC). */
    int syncStateNow() const;
    void updateSyncIndicator();
    void updateWindowToggles();
    void updateStatusBlock();
    static juce::String cpuStatusText (int xr, int workers, bool processing64, bool live, bool pdc);

    // Strip width, focused zoom, selection stepping and UI zoom (MainZoom.cpp).

    /** The displays zoom and fit place the window on; tests put their own in. */
    std::function<std::vector<FrameZoom::Display>()> displaySource = &MainComponent::systemDisplays;
    static std::vector<FrameZoom::Display> systemDisplays();
    bool focusZoomOn = false, focusZoomUpdatePending = false, pendingFocusScroll = false;
    /** The focused strip's width (setting "focusZoomWidth"); 0 or less is automatic. */
    int focusZoomWidth = 0;
    /** Strip layouts the focus update ran (tests). */
    int focusLayouts = 0;
    juce::Component::SafePointer<ChannelStrip> keyboardCursor;
    void setStripWidth (int width);
    void stepStripWidth (int dir);
    /** The last selected strip while focus zoom is on. */
    ChannelStrip* focusedStrip() const;
    bool toggleFocusZoom();
    bool stepFocusZoomWidth (int dir);
    void updateFocusZoom (bool scroll);
    /** One focus update for all the selection changes of a message-loop pass. */
    void selectionChangedForFocus();
    void selectAdjacentChannel (int dir, bool extend);
    void stepUiZoom (int dir);
    void fitWindowToScreen();
    /** Keeps the top-level window, with the frame a window manager put around it, inside the
        work area of its display (moved in, and smaller when it is larger). */
    void keepWindowInWorkArea();
    /** Runs keepWindowInWorkArea once the window manager has framed the window, or after
        WindowFrame::Watch::waitMs without a frame (as with no window manager). */
    void keepWindowInWorkAreaWhenFramed();
    /** The buffer sizes up to 1024 that are powers of two or current, each with its round trip. */
    static juce::PopupMenu buildBufferMenu (const juce::Array<int>& sizes, int current, double rate, int inputLatency, int outputLatency);
    static constexpr int maxBufferMenuSize = 1024;

    //==============================================================================================
    // Software update (update/UpdateController.h): the checks, the notice and the flow.
    /** The checks, the toolbar notice (this window lays it out) and the update flow; the flow
        goes early in the teardown. */
    UpdateController update { *this, updateNoticeLabel, appProperties, [this] (std::function<void()> continuation)
                              {
                                  saveAudioDeviceState();
                                  sceneDocument->confirmUnsaved (std::move (continuation));
                              } };
    void showBufferMenu();
    void handleBufferMenuResult (int chosen, int previous);
    /** The frame's clicks: the audio status opens the buffer menu, a right-click on the top
        row's background the toolbar menu. */
    void mouseDown (const juce::MouseEvent& e) override;
    void showUiZoomMenu();
    juce::PopupMenu buildUiZoomMenu() const;
    void setUiZoom (int percent, bool announce);
    void uiZoomLabel();
    /** Gives the window, its strips and every desktop window the colours of the look in use
        (the themes controller's refresh without storing the look; also run once the start-up
        look is restored). */
    void recolourForTheme();
    void ensureSamplePadsChannel();
    void ensureMediaChannel();
    // Where the panels of later subsystems live (MainPlacement.cpp): docked into the main
    // window or as windows of their own.
    void showMeterStrip();
    void setMeterStripDocked (bool docked);
    void removeMeterDock();
    /** The Meter Strip body's host record: the strips, the settings it keeps and the monitor. */
    MeterStripUi::Host makeMeterHost();
    /** The engine's monitor Meter Suite, installed on the first call, with its channel chosen
        from `meterSuiteSource` (else the last Master) while none is. */
    MeterSuiteEffect* monitorMeterSuite();
    /** A strip's `meterSuiteSource` text: its type code, a colon and its index. */
    static juce::String meterSourceKey (const ChannelStrip& strip);
    /** The Visualiser body's host record: the Meter Strip's monitor callbacks, the monitor
        tempo and the Visualiser's settings. */
    VisualiserUi::Host makeVisHost();
    void showVisualiser();
    void setVisualiserPinned (bool pinned);
    /** Opens the Channels list (docked or as its window, by the docked flag) or closes it. */
    void toggleSidebar();
    void setChannelsDocked (bool docked);
    /** Deletes the open Channels list, docked or floating, and lays the content out again. */
    void closeChannelsList();
    /** The Channels list's record of the strips and the settings it keeps (a new one per opening). */
    ChannelSidebarUi::Host makeSidebarHost();
    /** Shows or hides channels in the mixer, keeping the strip view where it is. */
    void setChannelsShown (const std::vector<ChannelStrip*>& list, bool shown);
    /** Makes the strip the whole selection, the anchor and the current channel; scrolls to it
        when it is visible (always with scrollHidden). */
    void selectOnlyChannel (ChannelStrip* strip, bool scrollHidden);
    /** The Find Channel popup over the channels shown or hidden by the user (folded ones left out). */
    void showFindChannel();
    /** The strip is one of this window's strips (not deleted, not retired). */
    bool isLiveStrip (const ChannelStrip* strip) const;
    /** Moves the open Channels list docked or floating on a later turn (from its PIN button). */
    void postChannelsPlace (bool docked);
    /** Docks the rooms panel (show, making the online client first) or takes it out and
        destroys it. Unless quiet, showing brings its tab to the front and unfolds the right
        column, and both ways are announced. */
    void setOrvixDock (bool show, bool quiet);
    /** The placements kept from the last run: docks, the pinned Visualiser and the rooms panel. */
    void restorePlacements();

    //==============================================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override { return keyPressed (key, this); }
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return keysControl.keyPressed (key); }
    /** Forgets the pad keys that are no longer down; never consumes a key. */
    bool keyStateChanged (bool, juce::Component*) override
    {
        keysControl.forgetReleasedPadKeys();
        return false;
    }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    /** Delayed start-up tasks that ran (the account task, the update check); they never run for
        a window that is gone. */
    static inline int delayedTasksRun = 0;
    /** The keys: a press in its fixed order, the held pad keys, learned control keys and the
        user's command keys with their window. */
    MainKeysHost keysHost { *this };
    KeysController keysControl { keysHost, strips, engine.pads, panels };

    //==============================================================================================
    // Members, in construction order.

    /** Watches presses for the preset mode (registered with the desktop while the window lives). */
    /** Ends a strip's preset mode on any press outside the top 14 pixels of its preset row. */
    class PresetModeWatcher : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;
    };
    /** Rebuilds the strips' lists when the known plug-ins change. */
    class PluginListWatcher : public juce::ChangeListener
    {
    public:
        explicit PluginListWatcher (MainComponent* o) : owner (o) {}
        MainComponent* owner;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
    };
    /** Stores the waveform colour the user chose and repaints the right column (a listener from
        the strip settings at start-up, when there is a settings file, until the hooks are
        emptied). */
    class WaveColourWatcher : public PlayerLib::WaveColourListener
    {
    public:
        explicit WaveColourWatcher (MainComponent& o) : owner (o) {}
        void waveColourChanged (juce::Colour colour) override;
        MainComponent& owner;
    };
    /** Animates the strip viewport's scroll position. */
    /** Eases the strip viewport over 260 ms until the strip stands in its middle. */
    struct ScrollAnim : juce::Timer
    {
        explicit ScrollAnim (MainComponent* o) : owner (*o) {}
        /** Starts, or retargets a running scroll from where the view is now. */
        void start (ChannelStrip* strip);
        void timerCallback() override;

        MainComponent& owner;
        juce::Component::SafePointer<ChannelStrip> target;
        double startX = 0.0, startMs = 0.0;
    };

    bool channelsDocked = false;
    int channelDockWidth = 220;
    /** The docked Meter Strip (not owned here), null while not docked. */
    juce::Component* meterDock = nullptr;
    int channelDragStartWidth = 220, channelLiveWidth = 0;
    bool channelDockCollapsed = false;
    int padDockWidth = 260, rightBarLiveWidth = 260, rightBarDragStartWidth = 260;
    bool rightBarCollapsed = false;
    int meterDockHeight = 300, meterDragStartHeight = 300;
    bool meterDockCollapsed = false;
    PresetModeWatcher presetModeWatcher;
    juce::TextButton channelsButton { "Channels" };
    SideDocks::StripRail stripRail;
    SideDocks::RightBar rightBar;
    bool visualiserPinnedFlag = false;
    ScrollAnim scrollAnim { this };
    /** Waits for the window manager's frame around the main window (keepWindowInWorkAreaWhenFramed). */
    WindowFrame::Watch frameWatch;
    juce::Label titleLabel;
    AccountUi::Button accountButton;
    ClearableText::Installer clearableTextInstaller;
    juce::TextButton fileButton, editButton, viewButton, setupButton, helpButton;
    UndoRedoButton undoButton { false }, redoButton { true };
    juce::TextButton scenePrevButton { "<" }, sceneNextButton { ">" };
    PresetComboBox sceneBox;
    juce::TextButton storeSceneButton, newSceneButton;
    juce::TextButton helpBalloonsButton { "?" };
    juce::Label updateNoticeLabel;
    juce::TextButton tapButton { "Tap" };
    juce::Label tempoLabel;
    /** The learn and key answers of this window: the learn host from the filling of the hooks until they are
        emptied. */
    MainLearnHost learnHost { *this };
    /** The mixer document and its view of this window; made before the first capture and gone
        after the strips have been cleared. Then the scene list and the project file. */
    MainMixerHost mixerHost { *this };
    /** The routing lists' names and the I/O names listener, installed with the hooks, until the teardown. */
    MainRouteNames routeNames { *this };
    std::unique_ptr<MixerDocument> document = std::make_unique<MixerDocument> (mixerHost);
    MainSceneHost sceneHost { *this };
    /** The window host of the controls and views, installed once start-up has restored the strips until the
        hooks are emptied. */
    MainWindowHost windowHost { *this };
    std::unique_ptr<SceneDocument> sceneDocument = std::make_unique<SceneDocument> (*document, mixerHost, sceneHost);
    int& activeScene = sceneDocument->activeScene;
    /** This window as the strips see it (installed and uninstalled with the hooks). */
    MainStripHost stripHost { *this };
    std::vector<Scene>& scenes = sceneDocument->scenes;
    RetroUi::TransportButton retroRecordButton { 0, "Record" }, retroPlayButton { 1, "Play" }, retroStopButton { 2, "Stop" },
        retroRewindButton { 3, "Rewind" }, retroForwardButton { 4, "Forward" };
    SideDocks::HSplitter meterSplitter;
    /** The command run, the five menus and the menu bar model (the shell's window shows it above
        this component); the teardown frees the model once the bar has let go of it. */
    MainCommandsHost commandsHost { *this };
    CommandsController commandsControl { commandsHost, commandsHost };
    juce::TextButton addChannelButton { "Add" }, deleteChannelButton { "Del" };
    juce::Label statusLabel;
    /** The buffer size the status bar shows; a sound server's change is looked for twice a second. */
    int statusBufferSize = 0;
    CpuMeter cpuMeter;
    juce::Label ccLabel;
    /** The MIDI inputs of the system; the router opens the ports its routes need. */
    std::unique_ptr<MidiInputPorts> midiPorts = MidiInputPorts::createSystemPorts();
    MidiRouter midiRouter;
    /** The main settings file ("Zantu Mix Duvu.settings", XML, saved 3000 ms after a change). */
    std::unique_ptr<platform::FolderLock> settingsLock;
    std::unique_ptr<juce::PropertiesFile> appProperties;
    juce::AudioDeviceManager deviceManager;
    AudioEngine engine;
    MainHardwareHost hardwareHost { *this };
    HardwareSession hardware { hardwareHost };
    PadDockDivider rightBarDivider, channelsDivider;
    juce::TextButton aboutButton;
    juce::TextButton padsButton { "Pads" }, mediaButton { "Media" }, metersButton { "Meters" },
        visualiserButton { "Visualiser" }, duckingButton { "Ducking" };
    juce::TextButton keyDownButton { "-" }, keyButton { "Key" }, keyUpButton { "+" };
    juce::TextButton themeNextButton { ">" }, themeButton { "Theme" }, themePrevButton { "<" };
    juce::TextButton uiZoomButton { "UI 100%" };
    juce::TextButton panicButton { "Panic" };
    SyncIndicator syncIndicator;
    SampleRateIndicator rateIndicator;
    PluginListWatcher pluginListWatcher { this };
    /** The web remote's server, state, commands and pairing window; made with the window, its
        server set up with the key commands and stopped before the hooks are emptied. */
    WebRemoteController webRemoteControl { strips, *sceneDocument, engine.pads, undoButton, redoButton, [this] (const juce::String& id)
                                           { return commandsControl.performCommand (id); } };
    SmoothViewport stripViewport;
    StripContainer stripContainer;
    juce::OwnedArray<ChannelStrip> strips;
    /** Strips taken out of the list, deleted on the next message-loop turn. */
    juce::OwnedArray<ChannelStrip> retiredStrips;

    // The strip drag: the grabbed strip, the strips that move and where they were.
    juce::Component::SafePointer<ChannelStrip> stripDragSource;
    std::vector<juce::Component::SafePointer<ChannelStrip>> stripDragList;
    std::vector<int> stripDragIndices;
    int stripDropSlot = -1;
    /** The dragged strips' picture, taken at stripDragScale (the display's scale) and drawn at
        the strips' size. */
    juce::Image stripDragImage;
    float stripDragScale = 1.0f;
    int stripDragGrabX = 0, stripDragPointerX = 0;
    ZantuMixLookAndFeel lookAndFeel;

    // Toolbar, themes and pads.
    /** The tempo, the sync source and its menu, and the transposer link, over the tempo label,
        the sync indicator and the key buttons. */
    MainTempoHost tempoHost { *this };
    TempoController tempoControl { tempoHost, engine, strips, { tempoLabel, syncIndicator, keyDownButton, keyButton, keyUpButton } };
    SingleButtonLearnClicker duckingLearn { duckingButton, "app/ducking" }, keyDownLearn { keyDownButton, "app/transposeDown" },
        keyUpLearn { keyUpButton, "app/transposeUp" };
    TapLearn tapLearn;
    /** The toolbar's arrangement of groups in its rows, its menu and the drag of a group; its
        host serves the themes, scene box and retrospective transport controllers too. */
    MainToolbarHost toolbarHost { *this };
    ToolbarController toolbarControl { toolbarHost };
    /** The theme trio and picker and the coalesced refresh, with its theme listener. */
    ThemesController themesControl { toolbarHost, themeButton };
    /** The scene group: the box with its picker rows, the arrows, Store and New, its menus and
        the import choice. */
    SceneBoxController sceneBoxControl { toolbarHost, *sceneDocument, { sceneBox, scenePrevButton, sceneNextButton, storeSceneButton, newSceneButton } };
    /** The retrospective transport's buttons, its source menu and the save of the last minutes. */
    RetroTransportController retroControl { toolbarHost, engine, strips, { retroRecordButton, retroPlayButton, retroStopButton, retroRewindButton, retroForwardButton } };
    WaveColourWatcher waveColourWatcher { *this };
    /** The pads' dock and floating window, their pinning and the kit kept in the settings. */
    MainPadsHost padsHost { *this };
    PadsController padsControl { padsHost, engine.pads, panels, rightBar, strips };
    /** The Media window, its host record, the pinned video and the player's direct outputs. */
    MainMediaHost mediaHost { *this };
    MediaController mediaControl { mediaHost, engine, panels, rightBar, strips };
    bool meterStripDocked = false, orvixDockShown = false;

private:
    friend class MainRouteNames;
    friend class MainHardwareHost;
    friend class MainSetupHost;
    friend class MainKeysHost;
    friend class MainPadsHost;
    friend class MainMediaHost;
    friend class MainCommandsHost;
    friend class MainToolbarHost;
    friend class MainTempoHost;
    juce::PropertiesFile* settings() const { return appProperties.get(); }
    void setupMenuButton (juce::TextButton& button, const juce::String& text);
    void setupAccountButton();
    void fillHooks();
    void removeLeftoverTemporaries();
    void checkSettingsSaved();
    /** Since when the settings have waited to be saved; said once when they cannot be. */
    std::optional<juce::uint32> settingsUnsavedSince;
    bool settingsUnsavedSaid = false;
    static constexpr int settingsSaveGraceMs = 6000;
    void emptyHooks();
    void openAudioDevice();
    void applyDeveloperInput();
    std::vector<ChannelStrip*> stripList() const;
    bool stripDragIntact() const;
    /** Whether a move or drop from source belongs to the running strip drag; a drag whose strips
        went away is cancelled first. */
    bool isRunningStripDragFrom (ChannelStrip* source);
    void updateFolderMembershipAfterMove (const std::vector<ChannelStrip*>& moved);
    struct NewTrackRun;
    static void newTrackStep (juce::Component::SafePointer<MainComponent> safe, std::shared_ptr<NewTrackRun> run);
    void resizeChannelsDock (int width);
    void resizeRightBar (int width);
    void layoutDocks();
    juce::Rectangle<int> contentArea() const;
    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow);

    std::vector<juce::TextButton*> toolbarButtons();
};
