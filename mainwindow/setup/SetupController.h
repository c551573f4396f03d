#pragma once

// The main window's setup: the Help and Setup menus' choices, the setup
// windows the Setup menu opens (Audio Hardware, Reset, Recording; each made
// on first use and hidden, not destroyed, when closed), the recording
// settings behind the Recording setup window and the Media window's Recorder,
// the audio glitch log, the help balloons and the interface language. It
// performs the retrospective recorder's switch ("media.retroToggle") of the
// command table it is handed. It is handed what it reaches of the window built
// before it and its Host; the later parts tell it they are there;
// the setup windows are held by the panel registry, which builds each with
// the controller's factory for it and shows it. Message thread.

#include "document/SceneHost.h"
#include "engine/core/AudioEngine.h"
#include "hardware/AudioDiagnostics.h"
#include "hardware/DiagnosticsWriter.h"
#include "hardware/HardwareWindowRecords.h"
#include "hardware/ui/HardwareSetupWindow.h"
#include "hardware/ui/RecordingSetupWindow.h"
#include "hardware/ui/ResetWindow.h"
#include "mainwindow/PanelRegistry.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mainwindow/media/MediaController.h"
#include "platform/FileReveal.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AppCaptureManager;
class ChannelStrip;
class LearnHost;
class MidiInputPorts;
class OnlineController;
class SceneDocument;
class UpdateController;
namespace platform
{
class FolderLock;
}

class SetupController : public MenuParts::SetupItems,
                        public MediaController::RecordSettings,
                        public HeartbeatSteps::Setup
{
public:
    /** What the setup is handed of the window, built before it; every reference outlives the
        controller. */
    struct Window
    {
        /** The setup windows centre on it, the plug-in manager and the licences open over it. */
        juce::Component& frame;
        std::unique_ptr<juce::PropertiesFile>& settings;
        /** Says whether another program holds the settings folder: this one then leaves the
            language file to it. */
        std::unique_ptr<platform::FolderLock>& settingsLock;
        juce::TextButton& helpBalloonsButton;
        /** The strips, made again in a new language. */
        const juce::OwnedArray<ChannelStrip>& strips;
        /** Application capture and the MIDI inputs of the system, each null while there is none. */
        std::unique_ptr<AppCaptureManager>& appCapture;
        std::unique_ptr<MidiInputPorts>& midiPorts;
        /** Stores the MIDI ports the user disabled in the Audio Hardware window. */
        LearnHost& learn;
        /** The boxes the setup's warnings and notices go to. */
        SceneHost& boxes;
        /** The scenes: their unsaved question before a reset and the processing precision. */
        std::unique_ptr<SceneDocument>& scenes;
        /** The update check the Setup menu runs. */
        UpdateController& update;
        /** The rooms panel and the invitation bell the Setup menu switches. */
        OnlineController& online;
    };

    /** The record the Audio Hardware window is handed: the window's hardware side implements
        it (MainHardwareHost); tests stand in for it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual HardwareWindowHost makeHardwareWindowHost() = 0;
    };

    /** The window, the host, the engine and device whose figures the glitch log reports, and
        the registry that holds the three setup windows. The references outlive the controller. */
    SetupController (Window window, Host& host, AudioEngine& engine, juce::AudioDeviceManager& deviceManager, PanelRegistry& panels,
                     CommandTable& commands);

    //==============================================================================================
    // The parts of the window built after the setup, which tell it they are there.

    /** The help settings and the language are told to the listener until it is removed; each
        listener is told in the order it was added. */
    void addLanguageListener (MenuParts::LanguageListener& listener) override;
    void removeLanguageListener (MenuParts::LanguageListener& listener) override;
    /** The retrospective recorder whose sources the Recording window lists and whose
        indicators follow Retrospective Record; null while there is none. */
    void setRecorder (MediaController::Recorder* recorder) noexcept { retroRecorder = recorder; }
    /** The Media window, whose player's direct outputs the Recording window offers; null while
        there is none. */
    void setMedia (MediaController* media) noexcept override { mediaControl = media; }
    /** The Key Commands window's opener; null while there is none. */
    void setKeyCommands (MenuParts::KeyCommandsItem* keys) noexcept { keyCommands = keys; }
    /** The web remote, built after the setup; null while there is none. */
    void setWebRemote (MenuParts::WebRemoteItem* remote) noexcept { webRemote = remote; }

    //==============================================================================================
    // The Help and Setup menus' choices.

    /** The Help menu's items, ticked as the settings are. */
    juce::PopupMenu buildHelpMenu() const override;
    /** Shows or hides the help balloons as helpBalloonsEnabled says, colours their button, sets
        the toolbar's help texts again and, with save, stores the help settings. */
    void applyHelpSettings (bool save);
    /** Switches the interface language (1 Indonesian), re-applies and stores the help settings
        and, when it changed, tells that the open windows keep theirs until the next start. */
    void changeLanguage (int language);
    void handleHelpMenu (int id) override;
    /** Writes the manual of the interface language to its private folder and opens it. */
    void openManual();
    /** Opens the About box; ignored while one is open. */
    void showAbout();
    /** Stores the audio device's state in the settings. */
    void saveAudioDeviceState();
    /** The Setup menu; with Alt or Shift held (setupMenuModifiers) its maintenance form. */
    juce::PopupMenu buildSetupMenu() const override;
    void handleSetupMenu (int id) override;
    /** What opens files and folders (tests put their own in); empty: xdg-open, watched for a
        failure where a folder is revealed. */
    platform::ProcessLauncher fileOpener;
    /** The modifier keys held while the Setup menu is built (tests replace it). Alt or Shift
        gives its maintenance form: window managers take Alt+click for moving windows, so Shift
        reaches the same items from a click or the keyboard. */
    std::function<juce::ModifierKeys()> setupMenuModifiers = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

    //==============================================================================================
    // The setup windows of the Setup menu, created on first use and hidden, not destroyed, when
    // closed.

    /** The factories of the three windows, for their registry entries: each window is centred
        over the main window and not yet shown. */
    std::unique_ptr<HardwareSetupWindow> makeHardwareWindow();
    std::unique_ptr<ResetWindow> makeResetWindow();
    std::unique_ptr<RecordingSetupWindow> makeRecordingWindow();
    /** The Audio Hardware window on its first page, made on first use with fresh pages. */
    void showHardwareSetup();
    /** Rebuilds the hardware window's pages on a later turn when it is shown (after a hardware
        open); the window keeps its page. */
    void rebuildHardwareWindowSoon();
    void showResetWindow();
    /** The reset window's continuation: the device state, the unsaved-changes question, then
        "reset_request.txt" and quit; a request that cannot be written is reported instead. */
    void requestReset (int mask);
    void showRecordingSetup();
    /** Quits the application (tests count the calls instead). */
    std::function<void()> quitApplication = []
    { juce::JUCEApplicationBase::quit(); };

    //==============================================================================================
    // The recording settings behind the Recording setup window and the Media window's Recorder.

    /** The Recorder's longest take in minutes ("recorderMaxMinutes"), 0 = no limit. */
    int recorderMaxMinutes() const;
    /** Stores max(minutes, 0) and announces it. */
    void setRecorderMaxMinutes (int minutes);
    /** "retroFormat" is "aif". */
    bool retroFormatIsAif() const;
    void setRetroFormat (bool aif);
    /** "retroFolder" when set, else the recording folder's "Player". */
    juce::File retroFolder() const override;
    /** Asks for another folder of retrospective saves; one chooser at a time. */
    void chooseRetroFolder();
    /** A folder chooser is open. */
    bool isChoosingRetroFolder() const noexcept { return retroFolderChooser != nullptr; }
    /** Retrospective Record on or off ("retroRecord"), its buffers and the toolbar's indicators. */
    void setRetroRecord (bool on) override;

    //==============================================================================================
    // The audio glitch log.

    /** Writes "AudioDiagnostics.txt" in the library folder now, for the user's request (the
        Setup menu's item, which then shows it); false when it could not be written. */
    bool writeAudioDiagnostics();
    /** The main timer's turn (twice a second): a report with new dropouts goes to the glitch
        log's writer (written off this thread, at most every few seconds); with none new, a
        report held back is written at once. */
    void offerAudioDiagnostics() override;
    AppCaptureManager* appCapture() override { return main.appCapture.get(); }
    /** The teardown's last word: the newest report, written before the writer stops. */
    void finishAudioDiagnostics();
    /** The report file: "AudioDiagnostics.txt" in the library folder. */
    static juce::File audioDiagnosticsFile();

private:
    RecordingSetupHost makeRecordingSetupHost();
    /** The report's text now; takes the marks offerAudioDiagnostics compares with. */
    juce::String audioDiagnosticsText();
    /** Made on first use; written out and stopped at teardown. */
    DiagnosticsWriter& glitchLogWriter();

    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow);

    Window main;
    Host& host;
    std::vector<MenuParts::LanguageListener*> languageListeners;
    MediaController::Recorder* retroRecorder = nullptr;
    MediaController* mediaControl = nullptr;
    MenuParts::KeyCommandsItem* keyCommands = nullptr;
    MenuParts::WebRemoteItem* webRemote = nullptr;
    AudioEngine& engine;
    juce::AudioDeviceManager& deviceManager;
    PanelRegistry& panels;
    PanelRegistry::Slot<HardwareSetupWindow> hardwareWindow;
    PanelRegistry::Slot<ResetWindow> resetWindow;
    PanelRegistry::Slot<RecordingSetupWindow> recordingWindow;
    int recorderMaxMinutesValue = 0;
    std::unique_ptr<juce::FileChooser> retroFolderChooser;
    std::unique_ptr<DiagnosticsWriter> diagnosticsWriter;
    /** The ring and reset counts at the last report: the main timer writes when they move. */
    AudioDiagnostics::WriteMarks diagnosticsMarks;
    CommandTable::Entries commandEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SetupController)
};
