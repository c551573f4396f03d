// The main window's setup (SetupController.h): the Help and Setup menus'
// choices, the setup windows the Setup menu opens (the Audio Hardware window,
// the factory reset window and the Recording setup window with the recording
// settings its host reads and writes), and the audio glitch log. The Setup
// menu holds the program's preferences (each switched and stored at once) and
// the entry points to the setup windows; with Alt or Shift held while it is
// built, it is the short maintenance menu instead.

#include "mainwindow/setup/SetupController.h"

#include "common/base/DataFolders.h"
#include "control/LearnHost.h"
#include "control/MidiRouter.h"
#include "document/RemoteHelpGate.h"
#include "document/SceneDocument.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/update/UpdateController.h"
#include "media/RecordFlags.h"
#include "media/lyrics/Engine.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "plugins/PluginHost.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// These ids leave with the menu built in buildHelpMenu and come back to handleHelpMenu. None of
// them is 0, because juce::PopupMenu reports 0 when a menu is dismissed without a choice.
enum HelpMenuId
{
    helpBalloonsItem = 1,
    licencesItem = 4,
    manualItem = 5,
    aboutItem = 6
};

juce::PopupMenu::Item helpItem (int id, const juce::String& text)
{
    juce::PopupMenu::Item i (text);
    i.itemID = id;
    return i;
}

// An id marked "+ 0..n" is a base: the menu adds the choice to it and handleSetupMenu subtracts it
// again, so 11 means format filter 1. A new id must stay out of 10..12, 20..22, 30..31 and
// 100..106, or the range tests there would take it as well.
enum SetupMenuId
{
    hardwareItem = 1,
    pluginsItem = 2,
    glitchLogItem = 4,
    formatFilterBase = 10, // + 0..2
    preferBase = 20, // + 0..2
    menuViewBase = 30, // + 0..1
    groupBuiltInItem = 32,
    liveModeItem = 40,
    processing64Item = 42,
    processing32Item = 43,
    captureMuteItem = 45,
    reverseWheelItem = 46,
    keyCommandsItem = 52,
    recordingItem = 53,
    webRemoteItem = 54,
    knobHorizontalItem = 56,
    knobVerticalItem = 57,
    onlineDockItem = 59,
    onlineBellItem = 61,
    checkUpdatesItem = 80,
    autoUpdateItem = 81,
    karaokeItem = 82,
    englishItem = 90,
    indonesianItem = 91,
    panLawBase = 100, // + 0..6: -3.0 down to -6.0 dB
    resetItem = 1950
};

// Bounds both the loop that fills the Pan Law submenu and the range test in handleSetupMenu, so
// the two cannot drift apart.
constexpr int panLawItems = 7;

// Steps down half a dB per id: 100 gives -3.0, 103 gives -4.5 and 106 gives -6.0. These halves are
// exact in a float too, so storing the result in the float flag loses nothing.
double panLawForItem (int id)
{
    return -3.0 - 0.5 * (id - panLawBase);
}

// The two flags are positional, the tick first: an entry that is only ever greyed out, such as Web
// Remote, must still pass false for the tick to reach the enabled flag.
juce::PopupMenu::Item setupItem (int id, const juce::String& text, bool ticked = false, bool enabled = true)
{
    juce::PopupMenu::Item i (text);
    i.itemID = id;
    i.isTicked = ticked;
    i.isEnabled = enabled;
    return i;
}
} // namespace

// The three window members are looked up through the panels member, not the parameter, so panels
// has to be declared ahead of them in the class. The command added below holds a bare this and
// must not run once the controller is gone.
SetupController::SetupController (Window window, Host& hostIn, AudioEngine& engineIn, juce::AudioDeviceManager& deviceManagerIn,
                                  PanelRegistry& panelsIn, CommandTable& commands)
    : main (window), host (hostIn), engine (engineIn), deviceManager (deviceManagerIn), panels (panelsIn), hardwareWindow (panels[PanelNames::hardwareWindow]),
      resetWindow (panels[PanelNames::resetWindow]), recordingWindow (panels[PanelNames::recordingWindow]), commandEntries (commands)
{
    // The engine is only stored when this is built: it is read when the command runs.
    commandEntries.add ("media.retroToggle", [this]
                        { setRetroRecord (! engine.retro.enabled.load()); });
}

// Keeps a bare pointer, so a listener must be removed before it is destroyed. Nothing checks for
// duplicates: one added twice is in the list twice.
void SetupController::addLanguageListener (MenuParts::LanguageListener& listener) { languageListeners.push_back (&listener); }

// Takes out every entry of this listener, also one added twice; a listener that was never added
// leaves the list as it was.
void SetupController::removeLanguageListener (MenuParts::LanguageListener& listener)
{
    languageListeners.erase (std::remove (languageListeners.begin(), languageListeners.end(), &listener), languageListeners.end());
}

// Without a settings file this does nothing, so a change then lasts only as long as the running
// flag that the caller sets itself. With saveNow false the value is set but its write to disk is
// left to a later save.
void SetupController::writeSetting (const juce::String& key, const juce::var& value, bool saveNow)
{
    if (auto* s = main.settings.get())
    {
        s->setValue (key, value);
        if (saveNow)
            s->saveIfNeeded();
    }
}

// The device manager gives no state when there is no explicit setup to record; the value stored
// earlier then stays in place instead of being overwritten with an empty one.
void SetupController::saveAudioDeviceState()
{
    if (auto* s = main.settings.get())
        if (auto state = deviceManager.createStateXml())
        {
            s->setValue ("audioDeviceState", state->toString());
            s->saveIfNeeded();
        }
}

// Makes the box only when there is none, so a second choice while it is up neither rebuilds nor
// duplicates it.
void SetupController::showAbout()
{
    // The box shows itself over its parent.
    if (panels[PanelNames::aboutBox] == nullptr)
        panels.make (PanelNames::aboutBox);
}

//==================================================================================================
// The Help menu

juce::PopupMenu SetupController::buildHelpMenu() const
{
    // Built afresh at each call, so the tick and the translated texts follow the current state.
    juce::PopupMenu menu;
    menu.addItem (helpItem (manualItem, tr ("Manual (PDF)")));
    menu.addSeparator();
    menu.addItem (helpItem (helpBalloonsItem, helpText ("menu.helpBalloons")).setTicked (helpBalloonsEnabled));
    menu.addSeparator();
    menu.addItem (helpItem (licencesItem, tr ("Third-Party Licenses")));
    menu.addItem (helpItem (aboutItem, tr ("About Zantu Mix Duvu")));
    return menu;
}

// An id outside the four entries, including the 0 of a dismissed menu, falls to the default case
// and changes nothing.
void SetupController::handleHelpMenu (int id)
{
    switch (id)
    {
        case helpBalloonsItem:
            helpBalloonsEnabled = ! helpBalloonsEnabled;
            applyHelpSettings (true);
            break;
        case licencesItem:
            Licences::showWindow (&main.frame);
            break;
        case manualItem:
            openManual();
            break;
        case aboutItem:
            showAbout();
            break;
        default:
            break;
    }
}

// The manual comes from data inside the program, so a copy in the interface language is first
// written to a folder and the desktop is then asked to open that file. A missing file and a failed
// launch both end in the same warning.
void SetupController::openManual()
{
    const auto document = HelpManual::forLanguage (uiLanguage.load());
    const auto folder = HelpManual::folder();
    const auto file = HelpManual::writePrivateCopy (folder, document.fileName, document.data, (size_t) document.size);
    // A fileOpener that has been set replaces the real launcher here, as it does where folders are
    // revealed; with none set, the platform's own is used.
    const auto opener = fileOpener != nullptr ? fileOpener : platform::defaultProcessLauncher();
    // The file is tested first, so no launch is tried when the copy was not written. The path is
    // its own argument, apart from the command name.
    const bool opened = file.existsAsFile() && opener ({ "xdg-open", file.getFullPathName() });
    if (! opened)
        main.boxes.tell (SceneQuestion::warning, tr ("Manual"),
                         tr ("The manual could not be opened. It was saved as: ") + folder.getChildFile (document.fileName).getFullPathName());
}

//==================================================================================================
// The Setup menu

juce::PopupMenu SetupController::buildSetupMenu() const
{
    // The state is read while the menu is built, so a menu must be built for each opening to show
    // the right ticks. The ids chosen here are answered by handleSetupMenu.
    juce::PopupMenu menu;
    // The held keys come from a hook; without one the result is an empty set of modifiers, which
    // leads to the full menu.
    const auto mods = setupMenuModifiers != nullptr ? setupMenuModifiers() : juce::ModifierKeys();
    if (mods.isAltDown() || mods.isShiftDown())
    {
        // These two entries appear only in the short menu, but they use the same id list, so
        // handleSetupMenu serves both menus without knowing which one was shown.
        menu.addItem (setupItem (glitchLogItem, tr ("Show Audio Glitch Log (clicks / pops)")));
        menu.addItem (setupItem (resetItem, tr ("Reset")));
        return menu;
    }

    auto& plugins = PluginHost::instance();
    menu.addItem (setupItem (hardwareItem, tr ("Hardware")));
    menu.addItem (setupItem (pluginsItem, tr ("Plug-Ins")));

    juce::PopupMenu sort;
    // Category is listed first although its stored value is 1: the id carries the value, not the
    // place in the list, so the entries can be reordered freely.
    sort.addItem (setupItem (menuViewBase + 1, tr ("By category (Dynamics, EQ, Reverb)"), plugins.menuView == 1));
    sort.addItem (setupItem (menuViewBase, tr ("By manufacturer"), plugins.menuView == 0));
    sort.addSeparator();
    sort.addItem (setupItem (groupBuiltInItem, tr ("Group built-in effects by category"), plugins.groupBuiltIn));
    menu.addSubMenu (tr ("Sort plug-ins in the menu"), sort);

    // Audio Units do not exist on Linux: LV2 takes their place, with the stored choices unchanged.
    juce::PopupMenu formats;
    // The offset from the base is the stored value: 0 for both formats, 1 for LV2, 2 for VST3.
    // Choosing "VST3 only" returns 12, which becomes setFormatFilter (2).
    formats.addItem (setupItem (formatFilterBase, tr ("LV2 and VST3"), plugins.formatFilter == 0));
    formats.addItem (setupItem (formatFilterBase + 1, tr ("LV2 only"), plugins.formatFilter == 1));
    formats.addItem (setupItem (formatFilterBase + 2, tr ("VST3 only"), plugins.formatFilter == 2));
    menu.addSubMenu (tr ("Plug-In Formats"), formats);

    juce::PopupMenu both;
    both.addItem (setupItem (preferBase, tr ("Show both"), plugins.prefer == 0));
    both.addItem (setupItem (preferBase + 1, tr ("Prefer LV2"), plugins.prefer == 1));
    both.addItem (setupItem (preferBase + 2, tr ("Prefer VST3"), plugins.prefer == 2));
    menu.addSubMenu (tr ("If a plug-in exists in both formats"), both);

    juce::PopupMenu language;
    // The interface language is a number, 0 for English and 1 for Indonesian, the same pair that
    // handleSetupMenu hands to changeLanguage.
    language.addItem (setupItem (englishItem, tr ("English"), uiLanguage.load() == 0));
    language.addItem (setupItem (indonesianItem, tr ("Bahasa Indonesia"), uiLanguage.load() == 1));
    menu.addSubMenu (tr ("Language"), language);

    // The running precision keeps the tick; a different stored choice is marked as pending.
    const bool running64 = ProgramFlags::processing64.load();
    // The fallback is the running value, both without a settings file and without a stored key, so
    // nothing is marked pending until a choice has been stored. Running in 64-bit with false
    // stored, the 64-bit entry keeps its tick and the 32-bit entry gains " - after restart".
    const bool stored64 = main.settings.get() != nullptr ? main.settings.get()->getBoolValue ("processing64", running64) : running64;
    const auto pending = tr (" - after restart");
    juce::PopupMenu processing;
    processing.addItem (setupItem (processing64Item, tr ("64-bit (best quality)") + (stored64 && ! running64 ? pending : juce::String()), running64));
    processing.addItem (setupItem (processing32Item, tr ("32-bit (light CPU)") + (! stored64 && running64 ? pending : juce::String()), ! running64));
    menu.addSubMenu (tr ("Processing"), processing);

    menu.addItem (setupItem (liveModeItem, tr ("Live Mode (no lookahead)"), ProgramFlags::liveMode.load()));
    // The capture manager may be absent: the entry is then greyed out, and the pointer is tested
    // before its mute flag is read for the tick.
    menu.addItem (setupItem (captureMuteItem, tr ("Mute applications while Zantu Mix captures them"),
                             main.appCapture.get() != nullptr && main.appCapture.get()->mute.load(), main.appCapture.get() != nullptr));
    menu.addItem (setupItem (reverseWheelItem, tr ("Reverse Mouse Wheel"), reverseWheel));
    juce::PopupMenu knobs;
    knobs.addItem (setupItem (knobHorizontalItem, tr ("Horizontal"), ! knobDragVertical));
    knobs.addItem (setupItem (knobVerticalItem, tr ("Vertical"), knobDragVertical));
    menu.addSubMenu (tr ("Knob Direction"), knobs);
    menu.addItem (setupItem (keyCommandsItem, tr ("Key Commands")));
    menu.addItem (setupItem (onlineBellItem, tr ("Orvix Link notification sound"), orvixBellEnabled.load()));
    menu.addItem (setupItem (onlineDockItem, tr ("Orvix Link"), main.online.orvixDockShown));
    // Greyed out both when no remote has been joined and when the one joined has no server, which
    // for WebRemoteController is the time before setUp and after shutDown.
    menu.addItem (setupItem (webRemoteItem, tr ("Web Remote"), false, webRemote != nullptr && webRemote->webRemoteAvailable()));
    menu.addItem (setupItem (recordingItem, tr ("Recording")));
    menu.addSeparator();

    juce::PopupMenu panLaw;
    const float law = ProgramFlags::panLawDb.load();
    // The laws lie 0.5 dB apart, so a tolerance of 0.01 ticks one entry at most. A value between
    // two steps, such as -3.2, ticks none.
    for (int id = panLawBase; id < panLawBase + panLawItems; ++id)
        panLaw.addItem (setupItem (id, juce::String (panLawForItem (id), 1) + " dB", std::abs (law - panLawForItem (id)) < 0.01));
    menu.addSubMenu (tr ("Pan Law (mono pan + Stereo Pan)"), panLaw);
    menu.addSeparator();

    menu.addItem (setupItem (checkUpdatesItem, helpText ("menu.checkUpdates")));
    // No settings file and no stored key both count as on. The handler of this entry uses the same
    // default, and the two must agree or the first click would seem to do nothing.
    menu.addItem (setupItem (autoUpdateItem, helpText ("menu.autoUpdate"), main.settings.get() == nullptr || main.settings.get()->getBoolValue ("updateAuto", true)));
    menu.addItem (setupItem (karaokeItem, tr ("Make karaoke lyrics"), Karaoke::Engine::instance().isEnabled()));
    return menu;
}

// Works in two stages: the ids that carry a number in their offset are taken by the range tests,
// the single ones by the switch. The two sets do not overlap, so an id is acted on once, and a 0
// from a dismissed menu passes through both untouched.
void SetupController::handleSetupMenu (int id)
{
    auto& plugins = PluginHost::instance();
    if (id >= formatFilterBase && id <= formatFilterBase + 2)
        plugins.setFormatFilter (id - formatFilterBase);
    else if (id >= preferBase && id <= preferBase + 2)
        plugins.setPrefer (id - preferBase);
    else if (id == menuViewBase || id == menuViewBase + 1)
        plugins.setMenuView (id - menuViewBase);
    else if (id >= panLawBase && id < panLawBase + panLawItems)
    {
        // The running flag is set as well as the stored value, so the menu's tick moves even when
        // there is no settings file to write to.
        ProgramFlags::panLawDb.exchange ((float) panLawForItem (id));
        writeSetting ("panLawDb", panLawForItem (id), true);
    }
    switch (id)
    {
        case hardwareItem:
            showHardwareSetup();
            break;
        case recordingItem:
            showRecordingSetup();
            break;
        case webRemoteItem:
            if (webRemote != nullptr)
                webRemote->showWebRemote();
            break;
        case resetItem:
            showResetWindow();
            break;
        case glitchLogItem:
            // The report is written before the folder is shown, so the file manager opens on a
            // current file. When the write fails nothing is opened and the message names the path.
            if (writeAudioDiagnostics())
                WindowHost::revealInFileManager (audioDiagnosticsFile(), fileOpener);
            else
                main.boxes.tell (SceneQuestion::warning, tr ("Audio Glitch Log"),
                                 tr ("The glitch log could not be written to \"") + audioDiagnosticsFile().getFullPathName() + "\".");
            break;
        case pluginsItem:
            plugins.showManager (&main.frame);
            break;
        case groupBuiltInItem:
            plugins.setGroupBuiltIn (! plugins.groupBuiltIn);
            break;
        case liveModeItem:
        {
            // The new state is the opposite of the running flag, not of the stored one, so a
            // settings file that could not be written does not make the switch stick.
            const bool on = ! ProgramFlags::liveMode.load();
            ProgramFlags::liveMode.exchange (on);
            writeSetting ("liveMode", on, true);
            break;
        }
        case processing64Item:
        case processing32Item:
            // Unlike Live Mode, the running flag is not touched here: the choice goes to the scene
            // side, and the menu shows a stored value that differs from the running one as waiting
            // for a restart.
            main.scenes->chooseProcessing (id == processing64Item);
            break;
        case captureMuteItem:
            // The menu greys this entry out without a capture manager, but the test is still
            // needed because this method takes any id it is given.
            if (auto* capture = main.appCapture.get())
            {
                const bool mute = ! capture->mute.load();
                capture->mute.store (mute);
                writeSetting ("appCaptureMute", mute, true);
            }
            break;
        case reverseWheelItem:
            reverseWheel = ! reverseWheel;
            writeSetting ("reverseWheel", reverseWheel, true);
            break;
        case onlineBellItem:
            main.online.toggleOrvixBell();
            break;
        case onlineDockItem:
            main.online.setOrvixDock (! main.online.orvixDockShown, false);
            break;
        case keyCommandsItem:
            if (keyCommands != nullptr)
                keyCommands->showKeyCommands();
            break;
        case knobHorizontalItem:
        case knobVerticalItem:
            // The pair works as a choice, not a switch: id 57 always means vertical and 56 always
            // horizontal, so picking the ticked entry stores the same value again.
            knobDragVertical = id == knobVerticalItem;
            A11y::announce (knobDragVertical ? tr ("Knobs: drag up and down") : tr ("Knobs: drag left and right"));
            writeSetting ("knobDragVertical", knobDragVertical, true);
            break;
        case checkUpdatesItem:
            main.update.checkForUpdates (true);
            break;
        case autoUpdateItem:
            // Stores the opposite of what the menu showed. With no key stored yet the value counts
            // as true, so the first click writes false; without a settings file the write is
            // dropped and the entry stays ticked.
            writeSetting ("updateAuto", ! (main.settings.get() == nullptr || main.settings.get()->getBoolValue ("updateAuto", true)), true);
            break;
        case karaokeItem:
        {
            const bool on = ! Karaoke::Engine::instance().isEnabled();
            Karaoke::Engine::instance().setEnabled (on);
            writeSetting ("karaokeLyrics", on, true);
            A11y::announce (on ? tr ("Karaoke lyrics on") : tr ("Karaoke lyrics off"));
            break;
        }
        case englishItem:
        case indonesianItem:
            changeLanguage (id == indonesianItem ? 1 : 0);
            break;
        default:
            break;
    }
}

// The window's MIDI callbacks go through a weak reference, so a window that outlasts the
// controller gets an empty port list rather than reaching a destroyed object.
std::unique_ptr<HardwareSetupWindow> SetupController::makeHardwareWindow()
{
    HardwareUi::MidiPortSource midi;
    const juce::WeakReference<SetupController> safe (this);
    // The router's own lister, looked up at each rebuild of the pages.
    midi.inputs = [safe]
    {
        auto* ports = safe != nullptr ? safe->main.midiPorts.get() : nullptr;
        return ports != nullptr ? ports->availableDevices() : juce::Array<juce::MidiDeviceInfo>();
    };
    // This is the address of the one shared list, not a copy, so the list must outlive the window.
    // portsChanged passes no ports for the same reason: it only asks for the list to be saved.
    midi.disabled = &MidiPorts::disabledPorts();
    midi.portsChanged = [safe]
    {
        if (safe != nullptr)
            safe->main.learn.saveDisabledHook();
    };
    auto window = std::make_unique<HardwareSetupWindow> (host.makeHardwareWindowHost(), std::move (midi));
    window->centreAroundComponent (&main.frame, window->getWidth(), window->getHeight());
    return window;
}

// An existing window is rebuilt before it is shown, while a missing one is made by the registry.
// The page and the content are set before the window is placed.
void SetupController::showHardwareSetup()
{
    if (hardwareWindow != nullptr)
    {
        // The pages show the devices connected now.
        hardwareWindow->getImpl().build();
    }
    // Built by its entry on first use.
    auto* window = panels.make (PanelNames::hardwareWindow);
    // The registry may return no window; the tabs below would then be reached through a null
    // pointer.
    if (window == nullptr)
        return;
    // Always up on its first page.
    window->getTabs().getTabbedButtonBar().setCurrentTabIndex (0, true);
    panels.place (PanelNames::hardwareWindow);
}

// The rebuild runs from a later message, so page controls still in use by the caller are not
// replaced under it. Visibility is tested when the message arrives, not when it is posted; a
// hidden window can be skipped because showHardwareSetup rebuilds it on opening.
void SetupController::rebuildHardwareWindowSoon()
{
    const juce::WeakReference<SetupController> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe != nullptr && safe->hardwareWindow != nullptr && safe->hardwareWindow->isVisible())
                                             safe->hardwareWindow->getImpl().build(); });
}

//==================================================================================================
// The audio glitch log

juce::File SetupController::audioDiagnosticsFile()
{
    return makeDataFolders().libraryFolder.getChildFile (AudioDiagnostics::fileName);
}

// The writer is made on first use, so a session without dropouts or a request for the log never
// creates one. It keeps the path it was made with until finishAudioDiagnostics frees it.
DiagnosticsWriter& SetupController::glitchLogWriter()
{
    if (diagnosticsWriter == nullptr)
        diagnosticsWriter = std::make_unique<DiagnosticsWriter> (audioDiagnosticsFile());
    return *diagnosticsWriter;
}

// Building the text also takes new marks, so after this call offerAudioDiagnostics sees no
// movement until the engine's counters change again.
bool SetupController::writeAudioDiagnostics()
{
    return glitchLogWriter().writeNow (audioDiagnosticsText());
}

// Movement is measured against the marks taken with the last report, so one burst of dropouts is
// offered once. The first call that finds the counters still takes the flush branch instead, and
// without a writer there is nothing to flush.
void SetupController::offerAudioDiagnostics()
{
    // Built here (it reads the engine's counters and ring without waiting); written on the
    // writer's thread, at most every few seconds while dropouts keep coming.
    if (diagnosticsMarks.movedSince (engine))
        glitchLogWriter().offer (audioDiagnosticsText());
    else if (diagnosticsWriter != nullptr)
        diagnosticsWriter->flush(); // the dropouts stopped: the last report goes out now
}

// Offers what has happened since the last report, then frees the writer. The order matters: asking
// glitchLogWriter after the reset would create a new writer.
void SetupController::finishAudioDiagnostics()
{
    if (diagnosticsMarks.movedSince (engine))
        glitchLogWriter().offer (audioDiagnosticsText());
    diagnosticsWriter.reset();
}

// More than a reader: it also moves the marks that movedSince compares with. Calling it and
// dropping the text would therefore hide those dropouts from the next offer.
juce::String SetupController::audioDiagnosticsText()
{
    auto report = AudioDiagnostics::fromEngine (engine);
    diagnosticsMarks.take (engine);
    // Without an open device the name, sample rate and buffer size keep the report's own defaults,
    // and the rest of the report is still filled in.
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        report.deviceName = device->getName();
        report.sampleRate = device->getCurrentSampleRate();
        report.bufferSize = device->getCurrentBufferSizeSamples();
    }
    report.helpers = engine.workerPool.getNumWorkers();
    report.processing64 = ProgramFlags::processing64.load();
    report.liveMode = ProgramFlags::liveMode.load();
    report.pdc = ProgramFlags::pdcEnabled.load();
    report.safetyMs = instrumentSafetyMs.load();
    return AudioDiagnostics::buildText (report, [] (int code)
                                        { return insertEffectName (code); });
}

//==================================================================================================
// Factory reset

std::unique_ptr<ResetWindow> SetupController::makeResetWindow()
{
    // The window calls back with the mask of what to reset; the weak reference turns that call
    // into nothing if the controller has gone.
    const juce::WeakReference<SetupController> safe (this);
    auto window = std::make_unique<ResetWindow> ([safe] (int mask)
                                                 {
                                                     if (safe != nullptr)
                                                         safe->requestReset (mask); });
    window->centreAroundComponent (&main.frame, window->getWidth(), window->getHeight());
    return window;
}

void SetupController::showResetWindow()
{
    auto* window = panels.make (PanelNames::resetWindow);
    // No window from the registry means nothing to raise, and the lines below use the pointer
    // without a further test.
    if (window == nullptr)
        return;
    // Over the always-on-top Audio Hardware window it may be opened from, not under it.
    if (hardwareWindow != nullptr && hardwareWindow->isVisible() && hardwareWindow->isAlwaysOnTop())
        window->setAlwaysOnTop (true);
    // To the front with the focus on its page, not on the window.
    WindowFront::bringForward (*window, window->getResetContent());
}

// Nothing is erased here. The device state is saved, confirmUnsaved deals with unsaved scenes, and
// its callback then writes the mask to a request file in the library folder and quits. The program
// quits only after that write has succeeded.
void SetupController::requestReset (int mask)
{
    saveAudioDeviceState();
    const juce::WeakReference<SetupController> safe (this);
    // The callback may run after this method has returned, so the mask is captured by value and
    // the controller through a weak reference.
    main.scenes->confirmUnsaved ([safe, mask]
                                 {
                        if (safe == nullptr)
                            return;
                        const auto folder = makeDataFolders().libraryFolder;
                        if (ResetWindow::writeRequest (folder, mask))
                        {
                            safe->quitApplication();
                            return;
                        }
                        // Quitting now would lose the reset the user confirmed: say so and keep running.
                        safe->main.boxes.tell (SceneQuestion::warning, tr ("Reset"),
                                              tr ("The reset request could not be written, so nothing is reset:") + "\n"
                                                  + folder.getChildFile (ResetWindow::requestFileName).getFullPathName()); });
}

//==================================================================================================
// Recording settings

int SetupController::recorderMaxMinutes() const
{
    // The stored value wins and the member is only the fallback for a missing key or file. A
    // negative stored number is raised to 0, so -5 reads as no limit.
    if (auto* s = main.settings.get())
        return juce::jmax (0, s->getIntValue ("recorderMaxMinutes", recorderMaxMinutesValue));
    return recorderMaxMinutesValue;
}

// The member is set as well as the setting, so recorderMaxMinutes gives the new limit even without
// a settings file. 0 means no limit, and negative input becomes 0.
void SetupController::setRecorderMaxMinutes (int minutes)
{
    recorderMaxMinutesValue = juce::jmax (0, minutes);
    writeSetting ("recorderMaxMinutes", recorderMaxMinutesValue, true);
    A11y::announce (recorderMaxMinutesValue == 0 ? tr ("Maximum record time: no limit")
                                                 : tr ("Maximum record time ") + juce::String (recorderMaxMinutesValue) + tr (" minutes"));
}

// Only the exact text "aif" selects AIFF; a missing key, a missing settings file or any other text
// counts as WAV.
bool SetupController::retroFormatIsAif() const
{
    return main.settings.get() != nullptr && main.settings.get()->getValue ("retroFormat", "wav") == "aif";
}

void SetupController::setRetroFormat (bool aif)
{
    if (main.settings.get() != nullptr)
        writeSetting ("retroFormat", aif ? "aif" : "wav", true);
}

// An empty or relative stored path falls back to "Player" inside the recording folder, since
// juce::File must be built from an absolute path. Whether the stored folder still exists is not
// tested here.
juce::File SetupController::retroFolder() const
{
    if (auto* s = main.settings.get())
        if (const auto folder = s->getValue ("retroFolder"); folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
            return juce::File (folder);
    return recordingFolder().getChildFile ("Player");
}

void SetupController::chooseRetroFolder()
{
    // One chooser at a time: a second click while it is open does nothing.
    if (retroFolderChooser != nullptr)
        return;
    // When the gate stops the dialog, no chooser has been made yet, so the member stays null and a
    // later click can try again.
    if (OrvixLinkHelp::gate().stopsFileDialog())
        return;
    // Held in a member because launchAsync returns at once and the chooser has to live until its
    // callback. While it is set it also blocks a second dialog, so it must be released on cancel
    // too.
    retroFolderChooser = std::make_unique<juce::FileChooser> (tr ("Recording folder (Retrospective Record)"), retroFolder());
    const juce::WeakReference<SetupController> safe (this);
    retroFolderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                     [safe] (const juce::FileChooser& chooser)
                                     {
                                         if (safe == nullptr)
                                             return;
                                         const auto folder = chooser.getResult();
                                         // Cancelling gives an empty file, and then the stored
                                         // folder stays as it was.
                                         if (folder != juce::File() && folder.isDirectory())
                                             safe->writeSetting ("retroFolder", folder.getFullPathName(), true);
                                         // The chooser is still running its callback: let it go afterwards.
                                         juce::MessageManager::callAsync ([safe]
                                                                          {
                                                                              if (safe != nullptr)
                                                                                  safe->retroFolderChooser.reset(); });
                                     });
}

// Shared by the "media.retroToggle" command and the recording window. The setting is stored and
// the indicators are refreshed even when the state already matches, but the rebuild happens only
// on a real change.
void SetupController::setRetroRecord (bool on)
{
    writeSetting ("retroRecord", on, true);
    if (engine.retro.enabled.load() != on)
    {
        // The flag is switched before the rebuild, so the rebuild runs with the new state in
        // place.
        engine.retro.enabled.exchange (on);
        engine.retro.rebuild();
    }
    if (retroRecorder != nullptr)
        retroRecorder->updateRecIndicators();
}

// Connects the recording window to the settings and the recorder through callbacks. Those that
// need the controller hold it weakly and fall back to a plain answer once it is gone: 0, false, an
// empty file or an empty menu, and true for multitrack.
RecordingSetupHost SetupController::makeRecordingSetupHost()
{
    const juce::WeakReference<SetupController> safe (this);
    RecordingSetupHost h;
    h.sourceItems = [safe]
    {
        // The Master is put in first with id 0, so the list is never empty, even without a
        // recorder. The recorder's pairs come as id and name and are turned round, because the
        // window takes the name first.
        std::vector<std::pair<juce::String, int>> list { { "Master", 0 } };
        if (safe != nullptr && safe->retroRecorder != nullptr)
            for (const auto& [id, name] : safe->retroRecorder->retroSourceItems())
                list.push_back ({ name, id });
        return list;
    };
    h.getSource = [safe]
    { return safe != nullptr ? (int) safe->engine.retro.source.load() : 0; };
    // Every choice ends with the Master: the recorder takes no other source yet.
    h.setSource = [safe] (int)
    {
        if (safe != nullptr && safe->retroRecorder != nullptr)
            safe->retroRecorder->setRetroSource (0);
    };
    h.formatIsAif = [safe]
    { return safe != nullptr && safe->retroFormatIsAif(); };
    h.setFormatAif = [safe] (bool aif)
    {
        if (safe != nullptr)
            safe->setRetroFormat (aif);
    };
    h.get32BitFloat = []
    { return RecordFlags::float32Files.load(); };
    h.set32BitFloat = [safe] (bool on)
    {
        // The flag is global, so it is switched even if the controller is gone; only storing the
        // choice needs the controller.
        RecordFlags::float32Files.exchange (on);
        if (safe != nullptr)
            safe->writeSetting ("rec32Float", on, true);
    };
    h.maxMinutesChoices = recorderMaxMinutesChoices;
    h.getMaxMinutes = [safe]
    { return safe != nullptr ? safe->recorderMaxMinutes() : 0; };
    h.setMaxMinutes = [safe] (int minutes)
    {
        if (safe != nullptr)
            safe->setRecorderMaxMinutes (minutes);
    };
    h.getFolder = [safe]
    { return safe != nullptr ? safe->retroFolder() : juce::File(); };
    h.chooseFolder = [safe]
    {
        if (safe != nullptr)
            safe->chooseRetroFolder();
    };
    h.getRetroRecord = [safe]
    { return safe != nullptr && safe->engine.retro.enabled.load(); };
    h.setRetroRecord = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->setRetroRecord (on);
    };
    // The ids in this menu return through outputChosen to togglePlayerOut of the same media
    // control, so neither callback interprets them.
    h.outputsMenu = [safe]
    { return safe != nullptr && safe->mediaControl != nullptr ? safe->mediaControl->fillPlayerOutMenu() : juce::PopupMenu(); };
    h.outputChosen = [safe] (int item)
    {
        if (safe != nullptr && safe->mediaControl != nullptr)
            safe->mediaControl->togglePlayerOut (item);
    };
    h.getMultitrack = [safe]
    {
        // Multitrack is on unless false has been stored. This callback reads the settings file and
        // no running flag, so without a file the answer stays true whatever is chosen.
        auto* s = safe != nullptr ? safe->main.settings.get() : nullptr;
        return s == nullptr || s->getBoolValue ("recMultitrack", true);
    };
    h.setMultitrack = [safe] (bool on)
    {
        if (safe != nullptr && safe->main.settings.get() != nullptr)
            safe->writeSetting ("recMultitrack", on, true);
    };
    h.revealFolder = [safe] (const juce::File& folder)
    {
        if (safe != nullptr)
            WindowHost::revealInFileManager (folder, safe->fileOpener);
    };
    return h;
}

std::unique_ptr<RecordingSetupWindow> SetupController::makeRecordingWindow()
{
    auto window = std::make_unique<RecordingSetupWindow> (makeRecordingSetupHost());
    window->centreAroundComponent (&main.frame, window->getWidth(), window->getHeight());
    return window;
}

void SetupController::showRecordingSetup()
{
    // A window kept from an earlier opening may show old values, since the settings can change
    // elsewhere, as the retro toggle command does. It is therefore refreshed before it is placed;
    // on first use there is nothing to refresh.
    if (recordingWindow != nullptr)
    {
        if (auto* content = recordingWindow->getSetupContent())
            content->refresh();
    }
    panels.place (PanelNames::recordingWindow);
}
