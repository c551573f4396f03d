#pragma once

// mainwindow: the main window's content, MainComponent, the hub of the program.
// It owns the settings file, the audio device manager, the engine, the mixer
// controller (mainwindow/mixer: the channels and their life) over the strips in
// their viewport, the frame's widgets (mainwindow/toolbar/ToolbarWidgets.h, one
// record declared first), the command table every controller fills and the
// menus (mainwindow/commands), its toolbar's widgets and arrangement (mainwindow/toolbar),
// its tempo, sync source and transposer link (mainwindow/tempo), its docks and
// windows (mainwindow/docks), the strip area's view (mainwindow/strips), its
// setup (mainwindow/setup), its keys (mainwindow/keys), the UI zoom and the
// window kept on its display (mainwindow/zoom), the Output Router's outputs
// (mainwindow/outputs), the audio status readout and its buffer and
// sample-rate menus (mainwindow/status), the web remote
// (mainwindow/remote), the Sample Pads (mainwindow/pads), the Media window
// (mainwindow/media), the online side (mainwindow/online), the heartbeat
// (mainwindow/heartbeat) and the start-up steps (mainwindow/startup), each
// handed the controllers and objects it uses, built before it (the window
// implements the hosts of its frame, strip area and recolouring, which tests
// stand in for); its constructor builds them in a fixed order, installs
// its answers to the libraries below as their host interfaces (the strip host,
// the routing lists' name source, the learn host, the window host, each one
// member adapter), opens the audio device, makes the engine the device's audio
// callback and starts the 30 Hz heartbeat. Main layer: it may link every
// library but the shell (app/); nothing below calls it except through those
// interfaces. Message thread; delayed work holds SafePointers.
//
// Design note
// -----------
// Members are declared (and so built) in the order the program relies on:
// the widgets first, then the settings, device manager and engine, then the
// look and feel and the strips, and the heartbeat last. The reverse order of
// destruction would free the heartbeat, the controllers and the strips while
// the engine still ran into them, so the destructor first detaches the
// engine, empties the hooks, removes the listeners registered with
// longer-lived owners and clears both uses of the look and feel, and only
// then lets the members go.

#include "control/MidiRouter.h"
#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "engine/core/AudioEngine.h"
#include "mainwindow/DelayedCalls.h"
#include "mainwindow/MainHardwareHost.h"
#include "mainwindow/MainLearnHost.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/MainRouteNames.h"
#include "mainwindow/MainSceneHost.h"
#include "mainwindow/MainStripHost.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/PresetModeWatcher.h"
#include "mainwindow/StripContainer.h"
#include "mainwindow/commands/CommandsController.h"
#include "mainwindow/commands/MixerCommands.h"
#include "mainwindow/docks/DocksController.h"
#include "mainwindow/heartbeat/HeartbeatController.h"
#include "mainwindow/keys/KeysController.h"
#include "mainwindow/media/MediaController.h"
#include "mainwindow/mixer/MainMixerHost.h"
#include "mainwindow/mixer/MixerController.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/outputs/DeviceOutsController.h"
#include "mainwindow/pads/PadsController.h"
#include "mainwindow/remote/WebRemoteController.h"
#include "mainwindow/startup/StartupController.h"
#include "mainwindow/status/AudioStatusController.h"
#include "mainwindow/strips/StripsController.h"
#include "mainwindow/tempo/TempoController.h"
#include "mainwindow/toolbar/LearnClickers.h"
#include "mainwindow/toolbar/RetroTransportController.h"
#include "mainwindow/toolbar/SceneBoxController.h"
#include "mainwindow/toolbar/ThemesController.h"
#include "mainwindow/toolbar/ToolbarController.h"
#include "mainwindow/toolbar/ToolbarWidgets.h"
#include "mainwindow/toolbar/ToolbarWidgetsController.h"
#include "mainwindow/update/UpdateController.h"
#include "mainwindow/zoom/ZoomController.h"
#include "ui/controls/ClearableText.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/meters/SideDocks.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppCaptureManager;
class PadDockDivider;
namespace platform
{
class FolderLock;
}

class MainComponent : public juce::Component,
                      public juce::KeyListener,
                      public juce::ChangeListener,
                      public ThemesController::Host,
                      public DocksController::Host,
                      public MixerController::Host,
                      public StripsController::Host
{
public:
    static constexpr int defaultWidth = 1400, defaultHeight = 800;
    static constexpr int menuBarHeight = 24;

    MainComponent();
    ~MainComponent() override;

    //==============================================================================================
    /** A scene: a name, the captured mixer, a lock (document/SceneDocument.h). */
    using Scene = ::Scene;

    //==============================================================================================
    // The shell's calls.

    /** Opens the About box; ignored while one is open. */
    void showAbout();
    /** The About box's registry entry's factory: the box over this window's top level, made by
        aboutBoxMaker (none without a maker); it is freed on a later turn once it closes. */
    std::unique_ptr<juce::Component> makeAboutBox();
    void saveAudioDeviceState();
    juce::Component* getAboutBox() const noexcept { return panels[PanelNames::aboutBox].get(); }
    /** Makes the About box (the shell's splash in its About form); it calls closed when it goes. */
    static std::function<std::unique_ptr<juce::Component> (juce::Component* parent, std::function<void()> closed)>& aboutBoxMaker();

    //==============================================================================================
    // Channels and the mixer document.

    void setupStripCallbacks (ChannelStrip* strip);
    /** The strip area as the mixer and the strip view see it (MainChannels.cpp): this window,
        a new strip added to the container with the callbacks above, an undo step of the
        mixer document. */
    juce::Component& window() override { return *this; }
    void showStrip (ChannelStrip& strip) override;
    void pushUndoIfChanged() override;
    bool isApplyingMixerState() const noexcept { return document != nullptr && document->isApplyingMixerState(); }

    //==============================================================================================
    /** The frame's buttons, labels and indicators (toolbar/ToolbarWidgets.h): declared first, so
        they are made before and outlive every member they are handed to. */
    ToolbarWidgets widgets;
    /** The command table (commands/CommandTable.h), ahead of every controller that fills it. */
    CommandTable commands;

    //==============================================================================================
    // The panels (MainPanels.cpp): every docked and floating panel is an entry of the registry,
    // which holds it and gives it up at its step of the teardown; the window reaches each by
    // its key (panels[PanelNames::padWindow], MainPanels.h). Declared before the members step's
    // guard (setupWindowsTeardown), which gives up the last of its panels.
    PanelRegistry panels { commands };
    /** Adds the entries, in the order of their teardown (the constructor, first). */
    void registerPanels();

    //==============================================================================================
    // The teardown (MainTeardown.cpp).

    /** The window's delayed calls: a call still pending when the program ends is freed with it. */
    DelayedCalls delayedCalls;
    /** Hears the name of each teardown step as it begins (tests). */
    static std::function<void (const char* step)>& teardownSpy();
    /** The longest wait of the teardown: the lyrics worker (tests shorten it). */
    static inline int lyricsStopBoundMs = 8000;

    /** The main settings file ("Zantu Mix Duvu.settings", XML, saved 3000 ms after a change): made
        empty, opened in the constructor's body, and declared ahead of every controller handed it. */
    std::unique_ptr<platform::FolderLock> settingsLock;
    std::unique_ptr<juce::PropertiesFile> appProperties;
    juce::PropertiesFile* settings() const override { return appProperties.get(); }
    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow);
    /** The strips in display order. */
    std::vector<ChannelStrip*> stripList() const;
    /** The strip rail and the right column, ahead of the controllers handed them. */
    SideDocks::StripRail stripRail;
    SideDocks::RightBar rightBar;

    // The online client and its sign-in session, the invitation banner, bell and still-here
    // prompt, the account button's online answers and remote help (online/OnlineController.h).
    /** Declared before the panel slots it is handed; the teardown gives up its parts in order. */
    OnlineController online { { *this, appProperties, panels, widgets.accountButton,
                                [this]
                                {
                                    for (auto* strip : mixer.strips)
                                        strip->refreshRoutingChoices (-1, -1, ChannelStrip::bulkApplyDepth > 0);
                                },
                                rightBar, [this]
                                { docks.unfoldRightBar(); },
                                [this]
                                { docks.layoutContentIfShown(); },
                                [this] (const juce::String& key, const juce::var& value)
                                { writeSetting (key, value, true); } } };

    /** The Audio Hardware window and the setup windows of the Setup menu go here among the
        members, after the engine: the registry holds them, the setup controller makes and
        shows them. */
    PanelRegistry::MembersTeardown setupWindowsTeardown { panels };

    //==============================================================================================
    /** Relinks the VCAs; in full also repairs the stack links, groups the instrument-output Aux
        channels, folds and describes the stacks; then sizes the container and places the
        visible strips side by side (StripLayout). */
    void layoutStrips (bool full) override;

    std::unique_ptr<AppCaptureManager> appCaptureManager;
    /** The Output Router's outputs: ahead of the engine, which plays through them while the
        window lives. */
    CableOut::Router outputRouter;

    // The strip area (MainChannels.cpp, strips/StripsController.h).

    using PadDockDivider = ::PadDockDivider;

    /** The toolbar's drop marker, then the strip drag's marker and picture (MainChannels.cpp). */
    void paintOverChildren (juce::Graphics& g) override;

    /** When the window was made: pinning the player in the first 20 s adds no Media channel. */
    juce::uint32 createdAtMs = juce::Time::getMillisecondCounter();

    // The frame: toolbar rows and content area (MainFrame.cpp); the groups' arrangement, the
    // toolbar menu, the drag and the frame's painting are the toolbar controller's.

    /** What lies between the two toolbar rows. */
    juce::Rectangle<int> frameContentArea() const override;
    /** The rows and the fixed widgets of the frame. */
    void layoutFrame();

    /** The channels' strips in display order: filled and emptied by the mixer controller
        (mainwindow/mixer), declared ahead of it and of every controller handed the list, so that
        the list exists when they are built; the teardown empties it at the strips step. */
    juce::OwnedArray<ChannelStrip> channelStrips;

    /** Told of every learned target the tick runs (the web remote's echo; tests). */
    std::function<void (const juce::String& target, int value, bool pressed)> learnedActionHook;

    //==============================================================================================
    // Software update (update/UpdateController.h): the checks, the notice and the flow.
    /** The checks, the toolbar notice (this window lays it out) and the update flow; the flow
        goes early in the teardown. */
    UpdateController update { *this, widgets.updateNoticeLabel, appProperties, [this] (std::function<void()> continuation)
                              {
                                  saveAudioDeviceState();
                                  sceneDocument->confirmUnsaved (std::move (continuation));
                              } };
    /** The frame's clicks: the audio status opens the buffer menu, a right-click on the top
        row's background the toolbar menu. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Gives the window, its strips and every desktop window the colours of the look in use
        (the themes controller's refresh without storing the look; also run once the start-up
        look is restored). */
    void recolourForTheme() override;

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

    //==============================================================================================
    // Members, in construction order.

    /** Watches presses for the preset mode (registered with the desktop while the window lives). */
    PresetModeWatcher presetModeWatcher;
    ClearableText::Installer clearableTextInstaller;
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
    /** This window as the strips see it (installed and uninstalled with the hooks). */
    MainStripHost stripHost { *this };
    /** The MIDI inputs of the system; the router opens the ports its routes need. */
    std::unique_ptr<MidiInputPorts> midiPorts = MidiInputPorts::createSystemPorts();
    MidiRouter midiRouter;
    juce::AudioDeviceManager deviceManager;
    AudioEngine engine;
    MainHardwareHost hardwareHost { *this };
    HardwareSession hardware { hardwareHost };
    /** The Help and Setup menus' choices, the setup windows, the recording settings behind the
        Recording setup window and the Media window's Recorder, the glitch log, the help
        settings and the interface language; after the engine and device
        manager it is handed, and so it goes before the setup windows it shows. */
    SetupController setupControl { { *this, appProperties, settingsLock, widgets.helpBalloonsButton, channelStrips, appCaptureManager, midiPorts, learnHost, sceneHost, sceneDocument, update, online }, hardwareHost, engine, deviceManager, panels, commands };
    /** The web remote's server, state, commands and pairing window; made with the window, its
        server set up with the key commands and stopped before the hooks are emptied. */
    WebRemoteController webRemoteControl { *sceneDocument, engine.pads, widgets.undoButton, widgets.redoButton, [this] (const juce::String& id)
                                           { return commands.perform (id); } };
    SmoothViewport stripViewport;
    StripContainer stripContainer;
    /** The clocks and pointer of the strip area's scroll and drag, the heartbeat and the tempo tap
        (tests put their own functions in). */
    FrameClocks clocks = FrameClocks::system();
    /** The look and feel, ahead of the controllers whose menus take its big items. */
    ZantuMixLookAndFeel lookAndFeel;
    /** The mixer's channels in order and their life (mainwindow/mixer), over this window's
        strip area; the teardown clears its strips at the strips step. */
    MixerController mixer { *this, lookAndFeel, sceneHost, engine, stripViewport, *document, *sceneDocument, channelStrips };

    /** The strip area's view: the viewport's set-up and empty area menu, the strip drag, the
        strip width, the focused zoom, selection stepping and the eased scroll. */
    StripsController stripsControl { *this, clocks, lookAndFeel, mixer, stripViewport, stripContainer, mixer.channels, mixer.strips };
    MixerCommands mixerCommands { commands, *sceneDocument, *document, mixer, stripsControl };
    // After the engine, device manager, strip area and mixer they are handed.
    /** The audio status readout and sample-rate indicator with their menus, and the engine
        following a sound server's buffer size (status/AudioStatusController.h). */
    AudioStatusController audioStatus { *this, deviceManager, engine, widgets.statusLabel, widgets.rateIndicator };
    /** The UI zoom, its button's label and menu, and the window kept in its display's work
        area and fitted to the strips (zoom/ZoomController.h). */
    ZoomController zoom { *this, appProperties, widgets.uiZoomButton, mixer, commands };
    /** The docks around the mixer, the panels' places and the window sets, over this window's
        frame, the right column, the strip rail and the strip viewport; the controllers built
        after it are handed to it in the constructor's body, with the window sets' other places. */
    DocksController docks { *this, appProperties, *this, panels, engine, rightBar, stripRail, stripViewport, channelStrips, commands };
    /** The Output Router's outputs' settings and menus (outputs/DeviceOutsController.h), after
        the router, the engine and the look and feel it is handed. */
    DeviceOutsController deviceOuts { *this, appProperties, outputRouter, engine, lookAndFeel };

    // Toolbar, themes and pads.
    /** The tempo, the sync source and its menu, and the transposer link, over the tempo label,
        the sync indicator and the key buttons. */
    TempoController tempoControl { appProperties, clocks.hiResMs, engine, mixer.strips, { widgets.tempoLabel, widgets.syncIndicator, widgets.keyDownButton, widgets.keyButton, widgets.keyUpButton }, commands };
    SingleButtonLearnClicker duckingLearn { widgets.duckingButton, "app/ducking" }, keyDownLearn { widgets.keyDownButton, "app/transposeDown" },
        keyUpLearn { widgets.keyUpButton, "app/transposeUp" };
    TapLearn tapLearn;
    /** The toolbar's arrangement of groups (the widgets' record names their components) in its
        rows, its menu and the drag of a group. */
    ToolbarController toolbarControl { widgets, *this, appProperties };
    /** The theme trio and picker and the coalesced refresh, with its theme listener; the
        recolouring is this window's. */
    ThemesController themesControl { *this, appProperties, widgets.themeButton };
    /** The scene group: the box with its picker rows, the arrows, Store and New, its menus and
        the import choice. */
    SceneBoxController sceneBoxControl { *this, mixer, *sceneDocument, { widgets.sceneBox, widgets.scenePrevButton, widgets.sceneNextButton, widgets.storeSceneButton, widgets.newSceneButton }, commands };
    /** The pads' dock and floating window, their pinning and the kit kept in the settings. */
    PadsController padsControl { docks, *this, appProperties, engine.pads, panels, rightBar, mixer.strips };
    /** The retrospective transport's buttons, its source menu and the save of the last minutes;
        the recorder the Media window shows. */
    RetroTransportController retroControl { { *this, appProperties, setupControl, panels }, engine, mixer.strips, { widgets.retroRecordButton, widgets.retroPlayButton, widgets.retroStopButton, widgets.retroRewindButton, widgets.retroForwardButton }, commands };
    /** The Media window, its host record, the pinned video and the player's direct outputs. */
    MediaController mediaControl { { *this, appProperties, createdAtMs, setupControl, retroControl, [this]
                                     { mixer.ensureMediaChannel(); } },
                                   engine,
                                   panels,
                                   rightBar,
                                   mixer.strips,
                                   commands };
    /** The keys: a press in its fixed order, the held pad keys, learned control keys and the
        user's command keys with their window. */
    KeysController keysControl { { *this, appProperties, document, learnHost, commands, setupControl }, mixer, engine.pads, panels };
    /** The start-up steps the constructor runs in order, the values they read for the docks and
        panels that arrive later, and the hooks they fill until the teardown empties them
        (startup/StartupController.h). */
    StartupController startupControl { { *this, appProperties, delayedCalls, setupControl, *this, engine, deviceManager, widgets.cpuMeter, channelStrips, document, sceneDocument, appCaptureManager, midiPorts, midiRouter, lookAndFeel, stripRail, rightBar, stripHost, windowHost, docks, zoom, tempoControl, online, update, keysControl, padsControl, mediaControl } };
    /** The five menus and the menu bar model (the shell's window shows it above this
        component), after every controller whose items they show; the teardown frees the model
        once the bar has let go of it. */
    CommandsController commandsControl { commands, { { &widgets.fileButton, &widgets.editButton, &widgets.viewButton, &widgets.setupButton, &widgets.helpButton }, lookAndFeel, appProperties, *document, *sceneDocument, sceneBoxControl, startupControl, setupControl, mixer.channels.selection(), zoom.uiZoomPercent, toolbarControl, themesControl, docks, zoom, stripsControl, [this]
                                                     { mixer.resetPeaksAndXruns(); } } };
    /** The toolbar's widgets: their set-up, texts, tooltips and titles, which show, the ducking
        key and the account button; after every controller their clicks reach. */
    ToolbarWidgetsController toolbarWidgetsControl { *this, appProperties, delayedCalls, widgets, panels, rightBar, { tempoControl, audioStatus, docks, padsControl, mediaControl, mixer, zoom, themesControl, retroControl, sceneBoxControl, stripsControl, toolbarControl, update, online, setupControl, startupControl, learnHost }, { duckingLearn, keyDownLearn, keyUpLearn, tapLearn } };
    /** The heartbeat (mainwindow/heartbeat): thirty ticks a second from the open device on,
        stopped when the window's inputs stop; built last, after every part whose steps it runs. */
    HeartbeatController heartbeat { { tempoControl, learnHost, stripsControl, toolbarWidgetsControl, retroControl, webRemoteControl, mixerCommands, startupControl, docks, padsControl, audioStatus, setupControl }, clocks, { appProperties, settingsLock, sceneHost }, engine, deviceManager, mixer.channels, channelStrips, stripViewport, midiRouter, widgets.ccLabel, widgets.syncIndicator, widgets.cpuMeter };

private:
    void fillHooks();
    void removeLeftoverTemporaries();
    void emptyHooks();
    void openAudioDevice();
    void applyDeveloperInput();
};
