// The main window's Setup menu: the program's preferences (each switched and
// stored at once) and the entry points to the setup windows. With Alt held
// while it is built, the menu is the short maintenance menu instead. Items
// whose windows are not part of the program yet are shown disabled.

#include "mainwindow/MainComponent.h"

#include "common/base/DataFolders.h"
#include "common/base/JuceTranslations.h"
#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainSettings.h"
#include "media/lyrics/Engine.h"
#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "plugins/PluginHost.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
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

constexpr int panLawItems = 7;

double panLawForItem (int id)
{
    return -3.0 - 0.5 * (id - panLawBase);
}

juce::PopupMenu::Item setupItem (int id, const juce::String& text, bool ticked = false, bool enabled = true)
{
    juce::PopupMenu::Item i (text);
    i.itemID = id;
    i.isTicked = ticked;
    i.isEnabled = enabled;
    return i;
}
} // namespace

void MainComponent::showSetupMenu()
{
    A11y::announce (tr ("Setup menu"));
    juce::PopupMenu menu;
    const auto mods = setupMenuModifiers != nullptr ? setupMenuModifiers() : juce::ModifierKeys();
    if (mods.isAltDown() || mods.isShiftDown())
    {
        menu.addItem (setupItem (glitchLogItem, tr ("Show Audio Glitch Log (clicks / pops)")));
        menu.addItem (setupItem (resetItem, tr ("Reset")));
    }
    else
    {
        buildSetupMenu (menu);
    }
    juce::Component::SafePointer<MainComponent> safe (this);
    finishMenu (
        std::move (menu), [safe] (int id)
        {
            if (safe != nullptr)
                safe->handleSetupMenu (id); },
        setupButton);
}

void MainComponent::buildSetupMenu (juce::PopupMenu& menu) const
{
    auto& host = PluginHost::instance();
    menu.addItem (setupItem (hardwareItem, tr ("Hardware")));
    menu.addItem (setupItem (pluginsItem, tr ("Plug-Ins")));

    juce::PopupMenu sort;
    sort.addItem (setupItem (menuViewBase + 1, tr ("By category (Dynamics, EQ, Reverb)"), host.menuView == 1));
    sort.addItem (setupItem (menuViewBase, tr ("By manufacturer"), host.menuView == 0));
    sort.addSeparator();
    sort.addItem (setupItem (groupBuiltInItem, tr ("Group built-in effects by category"), host.groupBuiltIn));
    menu.addSubMenu (tr ("Sort plug-ins in the menu"), sort);

    // Audio Units do not exist on Linux: LV2 takes their place, with the stored choices unchanged.
    juce::PopupMenu formats;
    formats.addItem (setupItem (formatFilterBase, tr ("LV2 and VST3"), host.formatFilter == 0));
    formats.addItem (setupItem (formatFilterBase + 1, tr ("LV2 only"), host.formatFilter == 1));
    formats.addItem (setupItem (formatFilterBase + 2, tr ("VST3 only"), host.formatFilter == 2));
    menu.addSubMenu (tr ("Plug-In Formats"), formats);

    juce::PopupMenu both;
    both.addItem (setupItem (preferBase, tr ("Show both"), host.prefer == 0));
    both.addItem (setupItem (preferBase + 1, tr ("Prefer LV2"), host.prefer == 1));
    both.addItem (setupItem (preferBase + 2, tr ("Prefer VST3"), host.prefer == 2));
    menu.addSubMenu (tr ("If a plug-in exists in both formats"), both);

    juce::PopupMenu language;
    language.addItem (setupItem (englishItem, tr ("English"), uiLanguage.load() == 0));
    language.addItem (setupItem (indonesianItem, tr ("Bahasa Indonesia"), uiLanguage.load() == 1));
    menu.addSubMenu (tr ("Language"), language);

    // The running precision keeps the tick; a different stored choice is marked as pending.
    const bool running64 = ProgramFlags::processing64.load();
    const bool stored64 = settings() != nullptr ? settings()->getBoolValue ("processing64", running64) : running64;
    const auto pending = tr (" - after restart");
    juce::PopupMenu processing;
    processing.addItem (setupItem (processing64Item, tr ("64-bit (best quality)") + (stored64 && ! running64 ? pending : juce::String()), running64));
    processing.addItem (setupItem (processing32Item, tr ("32-bit (light CPU)") + (! stored64 && running64 ? pending : juce::String()), ! running64));
    menu.addSubMenu (tr ("Processing"), processing);

    menu.addItem (setupItem (liveModeItem, tr ("Live Mode (no lookahead)"), ProgramFlags::liveMode.load()));
    menu.addItem (setupItem (captureMuteItem, tr ("Mute applications while Zantu Mix captures them"),
                             appCaptureManager != nullptr && appCaptureManager->mute.load(), appCaptureManager != nullptr));
    menu.addItem (setupItem (reverseWheelItem, tr ("Reverse Mouse Wheel"), reverseWheel));
    juce::PopupMenu knobs;
    knobs.addItem (setupItem (knobHorizontalItem, tr ("Horizontal"), ! knobDragVertical));
    knobs.addItem (setupItem (knobVerticalItem, tr ("Vertical"), knobDragVertical));
    menu.addSubMenu (tr ("Knob Direction"), knobs);
    menu.addItem (setupItem (keyCommandsItem, tr ("Key Commands")));
    menu.addItem (setupItem (onlineBellItem, tr ("Orvix Link notification sound"), orvixBellEnabled.load()));
    menu.addItem (setupItem (onlineDockItem, tr ("Orvix Link"), orvixDockShown));
    menu.addItem (setupItem (webRemoteItem, tr ("Web Remote"), false, webRemote != nullptr));
    menu.addItem (setupItem (recordingItem, tr ("Recording")));
    menu.addSeparator();

    juce::PopupMenu panLaw;
    const float law = ProgramFlags::panLawDb.load();
    for (int id = panLawBase; id < panLawBase + panLawItems; ++id)
        panLaw.addItem (setupItem (id, juce::String (panLawForItem (id), 1) + " dB", std::abs (law - panLawForItem (id)) < 0.01));
    menu.addSubMenu (tr ("Pan Law (mono pan + Stereo Pan)"), panLaw);
    menu.addSeparator();

    menu.addItem (setupItem (checkUpdatesItem, helpText ("menu.checkUpdates")));
    menu.addItem (setupItem (autoUpdateItem, helpText ("menu.autoUpdate"), settings() == nullptr || settings()->getBoolValue ("updateAuto", true)));
    menu.addItem (setupItem (karaokeItem, tr ("Make karaoke lyrics"), Karaoke::Engine::instance().isEnabled()));
}

void MainComponent::handleSetupMenu (int id)
{
    auto& host = PluginHost::instance();
    if (id >= formatFilterBase && id <= formatFilterBase + 2)
        host.setFormatFilter (id - formatFilterBase);
    else if (id >= preferBase && id <= preferBase + 2)
        host.setPrefer (id - preferBase);
    else if (id == menuViewBase || id == menuViewBase + 1)
        host.setMenuView (id - menuViewBase);
    else if (id >= panLawBase && id < panLawBase + panLawItems)
    {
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
            showWebRemote();
            break;
        case resetItem:
            showResetWindow();
            break;
        case glitchLogItem:
            if (writeAudioDiagnostics())
                WindowHost::revealInFileManager (audioDiagnosticsFile(), fileOpener);
            else
                sceneHost.tell (SceneQuestion::warning, tr ("Audio Glitch Log"),
                                tr ("The glitch log could not be written to \"") + audioDiagnosticsFile().getFullPathName() + "\".");
            break;
        case pluginsItem:
            host.showManager (this);
            break;
        case groupBuiltInItem:
            host.setGroupBuiltIn (! host.groupBuiltIn);
            break;
        case liveModeItem:
        {
            const bool on = ! ProgramFlags::liveMode.load();
            ProgramFlags::liveMode.exchange (on);
            writeSetting ("liveMode", on, true);
            break;
        }
        case processing64Item:
        case processing32Item:
            chooseProcessing (id == processing64Item);
            break;
        case captureMuteItem:
            if (appCaptureManager != nullptr)
            {
                const bool mute = ! appCaptureManager->mute.load();
                appCaptureManager->mute.store (mute);
                writeSetting ("appCaptureMute", mute, true);
            }
            break;
        case reverseWheelItem:
            reverseWheel = ! reverseWheel;
            writeSetting ("reverseWheel", reverseWheel, true);
            break;
        case onlineBellItem:
            toggleOrvixBell();
            break;
        case onlineDockItem:
            setOrvixDock (! orvixDockShown, false);
            break;
        case keyCommandsItem:
            showKeyCommands();
            break;
        case knobHorizontalItem:
        case knobVerticalItem:
            knobDragVertical = id == knobVerticalItem;
            A11y::announce (knobDragVertical ? tr ("Knobs: drag up and down") : tr ("Knobs: drag left and right"));
            writeSetting ("knobDragVertical", knobDragVertical, true);
            break;
        case checkUpdatesItem:
            checkForUpdates (true);
            break;
        case autoUpdateItem:
            writeSetting ("updateAuto", ! (settings() == nullptr || settings()->getBoolValue ("updateAuto", true)), true);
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

void MainComponent::changeLanguage (int language)
{
    const int before = uiLanguage.load();
    uiLanguage.store (language);
    installJuceTranslations();
    // The menu bar reads its titles again; it kept the old language's until a menu opened.
    if (menuBarModel != nullptr)
        menuBarModel->menuItemsChanged();
    applyHelpSettings (true);
    // Start-up reads the language file first: it gets the choice too, so the
    // next start builds every window in one language.
    if (settingsLock == nullptr || ! settingsLock->heldElsewhere())
        if (auto file = openLanguageSettings(); file != nullptr && file->isValidFile())
        {
            file->setValue ("helpLang", language == 1 ? "id" : "en");
            file->setValue ("langChosen", true);
            file->saveIfNeeded();
        }
    // Texts the window and its strips keep are made again in the new language.
    applyToolbarTexts();
    refreshThemeButtonLabel();
    for (auto* strip : strips)
    {
        strip->refreshAccessibleTitles();
        for (int slot = 0; slot < 4; ++slot)
        {
            strip->insertMenus.insertMenuBuilt[(size_t) slot] = false; // a menu built once keeps its texts otherwise
            strip->insertMenus.refreshInsertSlotMenu (slot);
        }
        strip->rebuildIoLists (-1, -1, nullptr);
        strip->refreshMidiPortMenu();
        // The box shows the chosen item's text only when the choice changes.
        auto& channelBox = strip->midiChannelBox;
        const int channel = channelBox.getSelectedId();
        channelBox.changeItemText (1, tr ("All"));
        channelBox.setSelectedId (0, juce::dontSendNotification);
        channelBox.setSelectedId (channel, juce::dontSendNotification);
    }
    resized();
    // The window's menu bar keeps the names it was given until its model says they changed.
    if (menuBarModel != nullptr)
        menuBarModel->menuItemsChanged();
    if (language != before)
        sceneHost.tell (SceneQuestion::info, tr ("Language changed"),
                        tr ("Menus, dialogs and tooltips use the new language now. Close Zantu Mix and open it again to change the rest of the windows."));
}

void MainComponent::showHardwareSetup()
{
    if (hardwareWindow != nullptr)
    {
        // The pages show the devices connected now.
        hardwareWindow->getImpl().build();
    }
    else
    {
        HardwareUi::MidiPortSource midi;
        const juce::Component::SafePointer<MainComponent> safe (this);
        // The router's own lister, looked up at each rebuild of the pages.
        midi.inputs = [safe]
        {
            return safe != nullptr && safe->midiPorts != nullptr ? safe->midiPorts->availableDevices()
                                                                 : juce::Array<juce::MidiDeviceInfo>();
        };
        midi.disabled = &MidiPorts::disabledPorts();
        midi.portsChanged = [safe]
        {
            if (safe != nullptr)
                safe->learnHost.saveDisabledHook();
        };
        hardwareWindow = std::make_unique<HardwareSetupWindow> (makeHardwareWindowHost(), std::move (midi));
        hardwareWindow->centreAroundComponent (this, hardwareWindow->getWidth(), hardwareWindow->getHeight());
    }
    // Always up on its first page.
    hardwareWindow->getTabs().getTabbedButtonBar().setCurrentTabIndex (0, true);
    WindowFront::bringForward (*hardwareWindow);
}

void MainComponent::rebuildHardwareWindowSoon()
{
    const juce::Component::SafePointer<MainComponent> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe != nullptr && safe->hardwareWindow != nullptr && safe->hardwareWindow->isVisible())
                                             safe->hardwareWindow->getImpl().build(); });
}

//==================================================================================================
juce::File MainComponent::audioDiagnosticsFile()
{
    return makeDataFolders().libraryFolder.getChildFile (AudioDiagnostics::fileName);
}

DiagnosticsWriter& MainComponent::glitchLogWriter()
{
    if (diagnosticsWriter == nullptr)
        diagnosticsWriter = std::make_unique<DiagnosticsWriter> (audioDiagnosticsFile());
    return *diagnosticsWriter;
}

bool MainComponent::writeAudioDiagnostics()
{
    return glitchLogWriter().writeNow (audioDiagnosticsText());
}

void MainComponent::offerAudioDiagnostics()
{
    // Built here (it reads the engine's counters and ring without waiting); written on the
    // writer's thread, at most every few seconds while dropouts keep coming.
    if (diagnosticsMarks.movedSince (engine))
        glitchLogWriter().offer (audioDiagnosticsText());
    else if (diagnosticsWriter != nullptr)
        diagnosticsWriter->flush(); // the dropouts stopped: the last report goes out now
}

juce::String MainComponent::audioDiagnosticsText()
{
    auto report = AudioDiagnostics::fromEngine (engine);
    diagnosticsMarks.take (engine);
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
