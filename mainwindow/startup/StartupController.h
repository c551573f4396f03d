#pragma once

// mainwindow/startup: the main window's start-up steps after its widgets
// exist, StartupController: the settings restored in their fixed order, the
// strip and effect-window settings with their save hooks, the learned maps,
// the key monitor, the MIDI routes, the CPU figures, the project opened and
// the last steps of construction, with the values read at start-up for the
// docks and panels that arrive later. The window runs the steps in its
// constructor's order and empties the hooks they fill at its teardown's hooks
// step. It works on the parts it is handed, every one built before it.
// Message thread.

#include "mainwindow/MainSettings.h"
#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mainwindow/toolbar/ThemesController.h"
#include "media/ui/PlayerLib.h"
#include "ui/meters/CpuMeter.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AppCaptureManager;
class AudioEngine;
class ChannelStrip;
class DelayedCalls;
class DocksController;
class KeysController;
class MainStripHost;
class MainWindowHost;
class MediaController;
class MidiInputPorts;
class MidiRouter;
class MixerDocument;
class OnlineController;
class PadsController;
class SceneDocument;
class SetupController;
class TempoController;
class UpdateController;
class ZantuMixLookAndFeel;
class ZoomController;
namespace SideDocks
{
class RightBar;
class StripRail;
} // namespace SideDocks

/** The parts of the window the start-up steps work on, held by reference, each built before the
    controller. The controller holds them as a private base, so that its steps name them
    directly. */
struct StartupParts
{
    /** The main window: the owner of its dialogs and what a posted step checks is still there. */
    juce::Component& window;
    /** The main settings file, opened in the window's constructor; null without one. */
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    /** The window's delayed calls (the automatic update check). */
    DelayedCalls& delayedCalls;
    /** The help settings read at start-up are applied through it. */
    SetupController& setupControl;
    /** The window's recolouring once the start-up look is restored. */
    ThemesController::Host& recolouring;
    AudioEngine& engine;
    juce::AudioDeviceManager& deviceManager;
    CpuMeter& cpuMeter;
    juce::OwnedArray<ChannelStrip>& strips;
    std::unique_ptr<MixerDocument>& document;
    std::unique_ptr<SceneDocument>& sceneDocument;
    std::unique_ptr<AppCaptureManager>& appCaptureManager;
    std::unique_ptr<MidiInputPorts>& midiPorts;
    MidiRouter& midiRouter;
    ZantuMixLookAndFeel& lookAndFeel;
    SideDocks::StripRail& stripRail;
    SideDocks::RightBar& rightBar;
    MainStripHost& stripHost;
    MainWindowHost& windowHost;
    DocksController& docks;
    ZoomController& zoom;
    TempoController& tempoControl;
    OnlineController& online;
    UpdateController& update;
    KeysController& keysControl;
    PadsController& padsControl;
    MediaController& mediaControl;
};

class StartupController : private StartupParts,
                          public MenuParts::ProjectOpener,
                          public HeartbeatSteps::MidiRoutes
{
public:
    using Parts = StartupParts;

    /** How long after start-up the automatic update check runs (tests shorten it). */
    static inline int updateCheckDelayMs = 10000;

    explicit StartupController (Parts parts);

    /** The settings restored at start-up (the help settings, layout, docks, tempo, flags, theme,
        zoom, port names, applications, player outputs, recent files). */
    void restoreStartupSettings();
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
    void rebuildMidiRoutes() override;
    /** Opens a project file (recorded in projectOpenRequest); "Open Failed" when it is not one. */
    void openFile (const juce::File& file) override;
    /** The CPU meter's figures now. */
    CpuMeter::Snapshot cpuSnapshot() const;
    void resetCpuFigures();

    /** The values read at start-up, for members whose docks and panels arrive later. */
    StartupSettings startup;
    /** The project file openFile was last asked for. */
    juce::File projectOpenRequest;

private:
    /** Stores the waveform colour the user chose and repaints the right column (a listener from
        the strip settings at start-up, when there is a settings file, until the hooks are
        emptied). */
    class WaveColourWatcher : public PlayerLib::WaveColourListener
    {
    public:
        explicit WaveColourWatcher (StartupController& o) : owner (o) {}
        void waveColourChanged (juce::Colour colour) override;
        StartupController& owner;
    };

    juce::PropertiesFile* settings() const { return appProperties.get(); }

    WaveColourWatcher waveColourWatcher { *this };
};
