#include "mainwindow/MainComponent.h"

#include "common/base/DataFolders.h"
#include "common/base/DefaultsInstaller.h"
#include "common/base/QuitScripts.h"
#include "common/ui/KeyboardGlue.h"
#include "common/ui/MenuBlur.h"
#include "control/LearnActions.h"
#include "engine/core/RoutingIds.h"
#include "engine/io/Resampler.h"
#include "hardware/DeviceOpening.h"
#include "hardware/HardwareSetup.h"
#include "hardware/HardwareWindowRecords.h"
#include "hardware/OfflineDeviceType.h"
#include "hardware/RoundTrip.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "platform/FolderLock.h"
#include "platform/TextFiles.h"
#include "plugins/PluginHost.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/ChannelSidebar.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cstdlib>

std::function<std::unique_ptr<juce::Component> (juce::Component*, std::function<void()>)>& MainComponent::aboutBoxMaker()
{
    static std::function<std::unique_ptr<juce::Component> (juce::Component*, std::function<void()>)> maker;
    return maker;
}

MainComponent::MainComponent()
{
    registerPanels();
    // Its frame fills every pixel: a repaint inside it leaves the window under it unpainted.
    setOpaque (juce::Colour (bodyBg).isOpaque());

    // The members' own set-up: focus and preset-mode watchers, settings, device types, colours.
    juce::Desktop::getInstance().addFocusChangeListener (&clearableTextInstaller);
    juce::Desktop::getInstance().addGlobalMouseListener (&presetModeWatcher);
    // A second program on the same settings folder reads the settings but leaves them to the
    // first: the last to quit would otherwise overwrite the other's changes without a word.
    settingsLock = std::make_unique<platform::FolderLock> (makeDataFolders().settingsFile.getParentDirectory());
    appProperties = openMainSettings (! settingsLock->heldElsewhere());
    addAudioDeviceTypes (deviceManager);
    lookAndFeel.installColours();

    // This window and its children draw with the program's look and feel.
    setLookAndFeel (&lookAndFeel);

    // The program-wide hooks (those only strips call too: none is called before a strip exists)
    // and the learn host.
    fillHooks();
    LearnHost::install (&learnHost);

    // With the learn host in place, the learn catalogue takes the main window's actions.
    LearnActions::mainWindowReady = true;

    // Every other window and menu draws with the same look; menus get the platform's backdrop.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    MenuBlur::install();
    // A display without a refresh rate would have the framework dispatch repaints at 100 Hz.
    DisplayRates::fillMissingOnDesktop();

    // The right column shows the pinned Meter Suites while this window lives.
    meterSuiteInRail = true;

    // A change of the known plug-in list rebuilds the insert menus already built.
    PluginHost::instance().knownList.addChangeListener (&stripsControl.pluginListWatcher);

    // The title and the account button.
    widgets.titleLabel.setText ("Zantu Mix Duvu", juce::dontSendNotification);
    widgets.titleLabel.setJustificationType (juce::Justification::centredRight);
    widgets.titleLabel.setFont (ZantuLook::font (14.0f, "Bold"));
    addAndMakeVisible (widgets.titleLabel);
    toolbarWidgetsControl.setupAccountButton();

    // The resampler banks the engine will ask for, built here so no audio thread builds them.
    for (double ratio : { 0.5, 1.1, 2.0 })
        (void) Resampler::filterBankForRatio (ratio);

    // The in-window menu buttons, hidden: the window's menu bar shows the menus.
    toolbarWidgetsControl.setupMenuButton (widgets.fileButton, "File");
    toolbarWidgetsControl.setupMenuButton (widgets.editButton, "Edit");
    toolbarWidgetsControl.setupMenuButton (widgets.viewButton, "View");
    toolbarWidgetsControl.setupMenuButton (widgets.setupButton, "Setup");
    toolbarWidgetsControl.setupMenuButton (widgets.helpButton, "Help");
    toolbarWidgetsControl.setupMenuButton (widgets.aboutButton, "About");
    widgets.setupButton.onClick = [this]
    { commandsControl.showSetupMenu(); };
    widgets.helpButton.onClick = [this]
    { commandsControl.showHelpMenu(); };
    widgets.aboutButton.onClick = [this]
    { showAbout(); };
    for (auto* b : { &widgets.fileButton, &widgets.editButton, &widgets.viewButton, &widgets.setupButton, &widgets.helpButton, &widgets.aboutButton })
        b->setVisible (false);

    // The toolbar and its widgets.
    addAndMakeVisible (stripRail);
    addChildComponent (rightBar);
    docks.setUp ({ &mediaControl, &padsControl, &online, &widgets.cpuMeter, &zoom, &stripsControl, &toolbarControl });
    for (auto* b : toolbarWidgetsControl.toolbarButtons())
        addAndMakeVisible (b);
    for (auto* b : { &widgets.retroRecordButton, &widgets.retroPlayButton, &widgets.retroStopButton, &widgets.retroRewindButton, &widgets.retroForwardButton })
        addAndMakeVisible (b);
    widgets.undoButton.onClick = [this]
    { document->undo(); };
    widgets.redoButton.onClick = [this]
    { document->redo(); };
    addAndMakeVisible (widgets.undoButton);
    addAndMakeVisible (widgets.redoButton);
    widgets.sceneBox.setTitle (tr ("Scene"));
    addAndMakeVisible (widgets.sceneBox);
    tempoControl.updateTempoDisplay (false, tempoControl.currentTempoBpm);
    widgets.tempoLabel.setEditable (false, true);
    addAndMakeVisible (widgets.tempoLabel);
    addAndMakeVisible (widgets.updateNoticeLabel);
    widgets.statusLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    widgets.statusLabel.setFont (ZantuLook::font (12.0f, "Regular"));
    addAndMakeVisible (widgets.statusLabel);
    widgets.cpuMeter.getSnapshot = [safe = juce::Component::SafePointer<MainComponent> (this)]
    { return safe != nullptr ? safe->startupControl.cpuSnapshot() : CpuMeter::Snapshot {}; };
    widgets.cpuMeter.onReset = [this]
    { startupControl.resetCpuFigures(); };
    widgets.cpuMeter.onDetailsChanged = [this] (bool shown)
    {
        if (auto* s = settings())
        {
            s->setValue ("cpuDetails", shown);
            s->saveIfNeeded();
        }
    };
    addAndMakeVisible (widgets.cpuMeter);
    widgets.ccLabel.setText ("CC", juce::dontSendNotification);
    widgets.ccLabel.setFont (ZantuLook::font (11.0f, "Bold"));
    addAndMakeVisible (widgets.ccLabel);
    widgets.rateIndicator.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (widgets.syncIndicator);
    addAndMakeVisible (widgets.rateIndicator);
    // The help button keeps the top bar's right end in view: the groups that run out of room
    // there pile up over it.
    widgets.helpBalloonsButton.toFront (false);
    widgets.addChannelButton.onClick = [this]
    { mixer.showNewTrackWizard(); };
    widgets.deleteChannelButton.onClick = [this]
    { mixer.deleteSelectedChannel(); };

    toolbarWidgetsControl.setupToolbar();

    // The strips in their viewport, the first scene and the undo history.
    stripsControl.setupStripViewport();
    mixer.addDefaultChannels (startupControl.startup.defaultMasterOut);
    sceneDocument->startWithInitScene();
    sceneDocument->refreshSceneList();
    document->resetUndoHistory();

    // The menu actions of the toolbar.
    widgets.fileButton.onClick = [this]
    { commandsControl.showFileMenu(); };
    widgets.editButton.onClick = [this]
    { commandsControl.showEditMenu(); };
    widgets.viewButton.onClick = [this]
    { commandsControl.showViewMenu(); };

    // The settings restored at start-up (with the update check 10 s later).
    startupControl.restoreStartupSettings();
    docks.restoreDockSettings();
    toolbarWidgetsControl.restoreToolbarSettings();

    // The audio device.
    openAudioDevice();

    // Output Router outputs, strip and effect-window settings with the learned maps,
    // the window host, the last callbacks and lookup hooks, and the key monitor.
    deviceOuts.loadDeviceOuts();
    startupControl.restoreStripSettings();
    WindowHost::install (&windowHost);
    startupControl.finishStartup();
    startupControl.installKeyMonitor();

    // The engine becomes the audio callback, with every strip's record written once
    // so the restored mixer plays from the first block.
    heartbeat.tickChannels();
    // The device opened before anyone listened (a broadcaster with no listeners sends nothing),
    // so the status line and the strips' device channels are read once here.
    deviceManager.addChangeListener (this);
    deviceManager.addAudioCallback (&engine);
    audioStatus.refreshAudioStatus();
    hardwareHost.refreshDeviceChannels();

    // The main timer: the strips' sync to the engine, learned MIDI and the readouts; the MIDI
    // label shows its colour before the first tick.
    heartbeat.showMidiActivity (FaderMidi::pendingLearn() != nullptr);
    heartbeat.startTimer (HeartbeatController::timerIntervalMs);

    if (settingsLock->heldElsewhere())
        sceneHost.tell (SceneQuestion::warning, tr ("Settings Not Saved"),
                        tr ("Another Zantu Mix is using the same settings. This one will not save its settings."));
    // The web remote, the key commands and the last project.
    webRemoteControl.showStatusNotice = [this] (const juce::String& text)
    { stripHost.showStatusNotice (text); };
    webRemoteControl.joinMixer (mixer.channels);
    webRemoteControl.setUp();
    setupControl.setWebRemote (&webRemoteControl);
    // A settings file that did not read whole (the web remote's among them) was kept aside: said
    // once, when the window shows.
    for (const auto& aside : takeSetAsideSettings())
        sceneHost.tell (SceneQuestion::warning, tr ("Settings Not Read"),
                        tr ("A settings file could not be read and was kept as \"") + aside.getFullPathName()
                            + tr ("\". The program starts with the default settings."));
    keysControl.loadKeyCommands();
    const auto& recent = sceneDocument->recentFiles;
    removeLeftoverTemporaries();
    if (const auto last = recent.isEmpty() || ! juce::File::isAbsolutePath (recent[0]) ? juce::File() : juce::File (recent[0]);
        last.existsAsFile())
        startupControl.openFile (last);
    else if (defaultProjectFile != juce::File() && defaultProjectFile.existsAsFile())
        startupControl.openFile (defaultProjectFile);

    // The first size, keyboard focus and title, then the developer's input, the rail, the pad dock and the
    // windows where they were.
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setTitle ("Mixer");

    applyDeveloperInput();
    stripRail.rebuild (true);
    if (padsControl.padsPinned && settings() != nullptr && settings()->getBoolValue ("padDockShown", false))
        padsControl.showPadDock (true);
    docks.restorePlacements (startupControl.startup);
}

//==================================================================================================
void MainComponent::removeLeftoverTemporaries()
{
    // A write cut off by a kill leaves its temporary file beside the target, hidden, as large
    // as the file it was writing; the program that holds the settings clears them at its start.
    if (! settingsLock->held())
        return;
    const auto folders = makeDataFolders();
    juce::Array<juce::File> places { folders.settingsFile.getParentDirectory(), languageSettingsFile().getParentDirectory(),
                                     folders.libraryFolder, folders.musicFolder, folders.musicFolder.getChildFile (DataFileNames::presets),
                                     folders.pluginDataFolder, SceneDocument::sceneTemplateFolder() };
    for (const auto& path : sceneDocument->recentFiles)
        if (juce::File::isAbsolutePath (path))
            places.addIfNotAlreadyThere (juce::File (path).getParentDirectory());
    for (const auto& folder : places)
        platform::removeLeftoverTemporaries (folder);
}

void MainComponent::fillHooks()
{
    routeNames.install();
    StripHost::install (&stripHost);
}

void MainComponent::emptyHooks()
{
    routeNames.uninstall();
    StripHost::uninstall (&stripHost);
    engine.pads.onChange = nullptr;
    engine.pads.listRecordSources = nullptr;
    Theme::removeListener (&themesControl.themeWatcher);
}

void MainComponent::writeSetting (const juce::String& key, const juce::var& value, bool saveNow)
{
    if (auto* s = settings())
    {
        s->setValue (key, value);
        if (saveNow)
            s->saveIfNeeded();
    }
}

std::vector<ChannelStrip*> MainComponent::stripList() const
{
    return { mixer.strips.begin(), mixer.strips.end() };
}

//==================================================================================================
void MainComponent::openAudioDevice()
{
    juce::String stateText, setupText;
    if (auto* s = settings())
    {
        stateText = s->getValue ("audioDeviceState");
        setupText = s->getValue ("hardwareSetup");
    }
    auto plan = planDeviceOpening (hardwareHost.hardwareLayer(), stateText, setupText);
    deviceManager.initialise (512, 512, plan.stateForDeviceManager(), true);

    if (! plan.setup.devices.empty() && deviceManager.getCurrentAudioDevice() != nullptr)
    {
        hardware.currentHardware = plan.setup;
        hardware.refreshHardwarePorts();
    }
    hardware.syncHardwareSetupWithDevice();
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceManager)
    {
        hardware.syncHardwareSetupWithDevice();
        if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->getCurrentSampleRate() > 0.0)
            setVirtualCableSampleRate (hardwareHost.hardwareLayer(), device->getCurrentSampleRate());
        audioStatus.refreshAudioStatus();
        saveAudioDeviceState();
        hardwareHost.refreshDeviceChannels();
    }
}

void MainComponent::saveAudioDeviceState() { setupControl.saveAudioDeviceState(); }

void MainComponent::applyDeveloperInput()
{
    // A developer's run check: ZANTU_DEV_INPUT=<input routing id> gives the first Audio channel
    // that input, as its input menu would. Ids that name no input are ignored.
    const char* text = std::getenv ("ZANTU_DEV_INPUT");
    if (text == nullptr)
        return;
    const juce::String value (text);
    if (! value.trim().containsOnly ("0123456789") || value.trim().isEmpty() || value.trim().length() > 9)
        return;
    const int id = value.trim().getIntValue();
    if (RoutingIds::decodeInput (id).kind == RoutingIds::InputKind::none)
        return;
    for (auto* strip : mixer.strips)
        if (strip->channel().identity().type == ChannelTypes::Audio)
        {
            strip->chooseInputQuietly (id);
            strip->channel().setInput (id);
            engine.requestOrderUpdate();
            return;
        }
}

//==================================================================================================
std::unique_ptr<juce::Component> MainComponent::makeAboutBox()
{
    if (aboutBoxMaker() == nullptr)
        return nullptr;
    juce::Component::SafePointer<MainComponent> safe (this);
    return aboutBoxMaker() (getTopLevelComponent(), [safe]
                            {
                                    if (safe != nullptr)
                                        juce::MessageManager::callAsync ([safe]
                                                                         {
                                                                             if (safe != nullptr)
                                                                                 safe->panels[PanelNames::aboutBox].reset();
                                                                         }); });
}

void MainComponent::showAbout() { setupControl.showAbout(); }

//==================================================================================================
void MainComponent::paint (juce::Graphics& g)
{
    toolbarControl.paintFrame (g);
}

void MainComponent::resized()
{
    layoutFrame();
    docks.layoutContent();
    layoutStrips (true);
}
