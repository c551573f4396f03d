// The main window's toolbar: the indicators and buttons, the transposer
// link, tempo and sync, the toolbar layout, the retrospective transport, the
// UI zoom and the scene group.

#include "mainwindow/MainComponent.h"

#include "engine/core/ProgramFlags.h"
#include "engine/media/RecordSourceCodes.h"
#include "mainwindow/LearnedKeys.h"
#include "media/RecordFlags.h"
#include "media/recording/RetroSave.h"
#include "media/recording/TakeFormat.h"
#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int menuItemHeight = 30;
constexpr int firstRetroSourceId = 300, maxRetroSources = 99;
constexpr int syncInternalId = 1, syncAnyClockId = 2, syncFirstClockPortId = 3, syncAnyMtcId = 500, syncFirstMtcPortId = 501;
constexpr int importSceneIdBase = 100;
constexpr int uiZoomSizes[] = { 80, 90, 100, 110, 125, 150 };

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

//==================================================================================================
void MainComponent::SingleButtonLearnClicker::mouseDown (const juce::MouseEvent& e)
{
    popupPress = e.eventComponent == &button && Mods::popupClick (e);
    if (popupPress)
        FaderMidi::showMenuAtMouse (target);
}

void MainComponent::TapLearn::mouseDown (const juce::MouseEvent& e)
{
    popupPress = Mods::popupClick (e);
    if (popupPress)
        FaderMidi::showMenuAtMouse ("app/tapTempo", tr ("Tap Tempo"));
}

//==================================================================================================
void MainComponent::applyToolbarTexts()
{
    padsButton.setButtonText (tr ("Pads"));
    mediaButton.setButtonText (tr ("Media"));
    channelsButton.setButtonText (tr ("Channels"));
    metersButton.setButtonText (tr ("Meters"));
    visualiserButton.setButtonText (tr ("Visualiser"));
    duckingButton.setButtonText (tr ("Ducking"));
    panicButton.setButtonText (tr ("Panic"));
    storeSceneButton.setButtonText (tr ("Store"));
    newSceneButton.setButtonText (tr ("New"));
    addChannelButton.setButtonText (uiLanguage.load() == 1 ? "Tbh" : "Add");
    deleteChannelButton.setButtonText (uiLanguage.load() == 1 ? "Hps" : "Del");
    keyButton.setButtonText (TransposeLink::readout (transposeLink.getKey()));
}

void MainComponent::setupToolbar()
{
    applyToolbarTexts();
    using SafeMain = juce::Component::SafePointer<MainComponent>;

    // Indicators and the first row of buttons.
    syncIndicator.setTooltip (tr ("Sync: INT = internal clock, EXT = MIDI Clock from a DAW or drum machine. Click to choose the port."));
    rateIndicator.setTooltip (tr ("Sample rate the audio device is running at. Click to choose a rate the hardware supports."));
    padsButton.setTooltip (tr ("Sample Pads: creates the \"Sample Pad\" channel (if missing) and opens the pad window"));
    channelsButton.setTooltip (tr ("Channels sidebar: show or hide channels in the mixer"));
    duckingButton.setTooltip (tr ("Ducking: turns every Ducking effect on every channel on/off at once. Right-click to map a MIDI CC or note."));
    panicButton.setTooltip (tr ("MIDI panic: stops every hanging note (all notes / sound off, sustain off, pitch bend reset on all 16 MIDI channels of every instrument) and cuts all sounding sample pads"));
    for (auto* b : { &helpBalloonsButton, &padsButton, &mediaButton, &channelsButton, &metersButton, &visualiserButton,
                     &duckingButton, &panicButton })
        b->getProperties().set ("menuFont", true);
    duckingButton.getProperties().set ("keepColours", true);
    panicButton.getProperties().set ("keepColours", true);
    updateNoticeLabel.setJustificationType (juce::Justification::centredRight);
    updateNoticeLabel.setFont (ZantuLook::font (12.0f, "Bold"));
    updateNoticeLabel.setColour (juce::Label::textColourId, juce::Colour (accentBlue));
    updateNoticeLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateNoticeLabel.addMouseListener (this, false);

    syncIndicator.onClick = [this]
    { showSyncMenu(); };
    rateIndicator.onClick = [this]
    { showSampleRateMenu(); };
    helpBalloonsButton.onClick = [this]
    {
        helpBalloonsEnabled = ! helpBalloonsEnabled;
        applyHelpSettings (true);
    };
    padsButton.onClick = [this]
    {
        ensureSamplePadsChannel();
        if (padsControl.padsPinned)
            padsControl.showPadDock (true);
        else
            padsControl.showPadEditorWindow();
    };
    mediaButton.onClick = [this]
    {
        ensureMediaChannel();
        mediaControl.showRecorder (true);
    };
    channelsButton.onClick = [this]
    { toggleSidebar(); };
    metersButton.onClick = [this]
    { showMeterStrip(); };
    visualiserButton.onClick = [this]
    { showVisualiser(); };
    duckingButton.onClick = [this]
    {
        if (! duckingLearn.takePopupPress())
            toggleDucking();
    };
    panicButton.onClick = [this]
    { midiPanic(); };
    duckingButton.addMouseListener (&duckingLearn, false);
    updateDuckingButton();
    panicButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));

    // Transpose.
    keyDownButton.setTooltip (tr ("Key down: lowers every Transposer effect by one note (semitone). Right-click to map a MIDI CC, note or key."));
    keyButton.setTooltip (tr ("The key of the Transposer effects (notes up or down). Click = back to 0. Add a Transposer in an INSERT slot first."));
    keyUpButton.setTooltip (tr ("Key up: raises every Transposer effect by one note (semitone). Right-click to map a MIDI CC, note or key."));
    keyDownButton.getProperties().set ("menuFont", true);
    keyUpButton.getProperties().set ("menuFont", true);
    keyDownButton.onClick = [this]
    {
        if (! keyDownLearn.takePopupPress())
            bumpTranspose (-1);
    };
    keyUpButton.onClick = [this]
    {
        if (! keyUpLearn.takePopupPress())
            bumpTranspose (1);
    };
    keyButton.onClick = [this]
    { bumpTranspose (0); };
    keyDownButton.addMouseListener (&keyDownLearn, false);
    keyUpButton.addMouseListener (&keyUpLearn, false);
    updateTransposeDisplay();

    // The retrospective transport.
    retroRecordButton.setTooltip (tr ("Record: while it is lit, the last 5 minutes of the chosen source (Master unless you chose another) are kept in memory. Right-click = choose the source. Stop shows what was recorded."));
    retroPlayButton.setTooltip (tr ("Play the recording through the INPUT \"Media\" of a channel."));
    retroStopButton.setTooltip (tr ("Stop: stops the playback. When nothing plays, it stops recording and shows the recording."));
    retroRewindButton.setTooltip (tr ("Rewind 5 seconds"));
    retroForwardButton.setTooltip (tr ("Forward 5 seconds"));
    retroRecordButton.onClick = [this]
    { retroRecord(); };
    retroRecordButton.onPopupMenu = [this]
    {
        const auto items = retroSourceItems();
        buildRetroSourceMenu().showMenuAsync (menuOptions (retroRecordButton), [safe = SafeMain (this), items] (int result)
                                              {
                                                  if (safe != nullptr)
                                                      safe->handleRetroSourceResult (result, items); });
    };
    retroPlayButton.onClick = [this]
    { retroPlay(); };
    retroStopButton.onClick = [this]
    { retroStop(); };
    retroRewindButton.onClick = [this]
    { retroStep (-5.0); };
    retroForwardButton.onClick = [this]
    { retroStep (5.0); };
    updateRecIndicators();

    // Undo and redo.
    undoButton.setTooltip (tr ("Undo (Cmd+Z)"));
    redoButton.setTooltip (tr ("Redo (Shift+Cmd+Z)"));
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    // The theme trio and the UI zoom.
    themePrevButton.setTitle (tr ("Previous theme"));
    themePrevButton.setTooltip (tr ("Previous theme"));
    themeNextButton.setTitle (tr ("Next theme"));
    themeNextButton.setTooltip (tr ("Next theme"));
    themeButton.setTitle (tr ("Theme"));
    themeButton.setTooltip (tr ("Theme: choose a colour theme (View > Theme, Setup > Theme to edit)"));
    themeButton.getProperties().set ("dropArrow", true);
    themePrevButton.onClick = [this]
    { stepTheme (-1); };
    themeNextButton.onClick = [this]
    { stepTheme (1); };
    themeButton.onClick = [this]
    { showThemeMenu(); };
    uiZoomButton.setTitle (tr ("UI Zoom"));
    uiZoomButton.setTooltip (tr ("UI Zoom: the size of the whole app. Click for the sizes; Cmd + Shift + = bigger, Cmd + Shift + - smaller (Key Commands)."));
    uiZoomButton.onClick = [this]
    { showUiZoomMenu(); };
    uiZoomLabel();
    refreshThemeButtonLabel();

    // The scene group.
    storeSceneButton.setTooltip (tr ("Store current mixer into this scene and save the file (Cmd+S)"));
    newSceneButton.setTooltip (tr ("Create a new scene from the current mixer, after the active one"));
    sceneBox.getProperties().set ("centredBig", true);
    storeSceneButton.onClick = [this]
    { sceneDocument->showStoreSceneDialog(); };
    scenePrevButton.onClick = [this]
    { sceneDocument->recallScene (activeScene - 1); };
    sceneNextButton.onClick = [this]
    { sceneDocument->recallScene (activeScene + 1); };
    newSceneButton.onClick = [this]
    { sceneDocument->newScene(); };
    sceneBox.onChange = [this]
    { handleSceneBoxChange(); };
    sceneDeleteTest = [this] (const juce::String& name)
    { return sceneDocument->canDeleteSceneItem (name); };
    sceneDelete = [this] (const juce::String& name)
    { sceneDocument->deleteSceneItem (name); };
    sceneMove = [this] (int from, int to)
    { moveScene (from, to); };
    sceneLockToggle = [this] (const juce::String& name)
    { sceneDocument->toggleSceneLock (name); };
    sceneLockQuery = [this] (const juce::String& name)
    { return sceneDocument->isSceneLocked (name); };
    sceneRename = [this] (const juce::String& name)
    { sceneDocument->renameSceneItem (name); };
    // The box's own popup is the scene picker, whose rows edit the list through these.
    sceneBox.isStored = [this] (const juce::String& name)
    { return sceneDeleteTest (name); };
    sceneBox.onDelete = [this] (const juce::String& name)
    { sceneDelete (name); };
    sceneBox.onMove = [this] (int from, int to)
    { sceneMove (from, to); };
    sceneBox.onToggleLock = [this] (const juce::String& name)
    { sceneLockToggle (name); };
    sceneBox.isLocked = [this] (const juce::String& name)
    { return sceneLockQuery (name); };
    sceneBox.onRename = [this] (const juce::String& name)
    { sceneRename (name); };
    // A popup click on the box (or its text) shows the scene menu there.
    sceneBox.addMouseListener (this, true);
    sceneDocument->onChooseSceneToImportFrom = [this]
    { chooseSceneToImportFrom(); };
    sceneDocument->onImportChannelsFromScene = [this] (int source)
    { mixer.importChannelsFromScene (source); };

    // Tap, the typed tempo, Add and Del, the status readout.
    tapButton.setTooltip (tr ("Tap tempo (shortcut: /). Right-click = MIDI / Key Learn: a MIDI note, a CC or a key of the computer taps too."));
    tapButton.addMouseListener (&tapLearn, false);
    tapButton.onClick = [this]
    {
        if (! tapLearn.takePopupPress())
            tapTempo();
    };
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.setFont (ZantuLook::font (12.0f, "Regular"));
    tempoLabel.setEditable (false, true, false);
    tempoLabel.onTextChange = [this]
    { typedTempo(); };
    addChannelButton.onClick = [this]
    { mixer.showNewTrackWizard(); };
    for (auto* b : { &themePrevButton, &themeButton, &themeNextButton, &uiZoomButton, &scenePrevButton, &sceneNextButton,
                     &storeSceneButton, &newSceneButton, &tapButton, &addChannelButton, &deleteChannelButton })
        b->getProperties().set ("menuFont", true);
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.addMouseListener (this, false);
    ccLabel.setJustificationType (juce::Justification::centred);
}

//==================================================================================================
void MainComponent::updateDuckingButton()
{
    const bool on = ProgramFlags::duckingEnabled.load();
    // Off, the key is the mute red, deepened where its white text would not read on it.
    duckingButton.setColour (juce::TextButton::buttonColourId, on ? juce::Colour (buttonBg) : keyFillUnder (juce::Colour (muteRed), juce::Colours::white));
    // The orange of "on" is kept where it reads on the theme's button colour and moved until it does
    // elsewhere (it was faint on the light and steel themes).
    const auto text = on ? readableOn (readableOn (juce::Colour (monoOrange), juce::Colour (buttonBg).brighter (0.06f)), juce::Colour (buttonBg).darker (0.08f))
                         : juce::Colour (0xffffffffu);
    duckingButton.setColour (juce::TextButton::textColourOffId, text);
    duckingButton.setColour (juce::TextButton::textColourOnId, text);
}

void MainComponent::toggleDucking()
{
    ProgramFlags::duckingEnabled.store (! ProgramFlags::duckingEnabled.load());
    updateDuckingButton();
}

void MainComponent::midiPanic()
{
    const double stamp = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    for (auto* strip : strips)
    {
        if (strip->type() != ChannelStrip::Instrument)
            continue;
        auto* hosted = dynamic_cast<HostedPluginEffect*> (strip->channel().effects()[0].get());
        if (hosted == nullptr || ! hosted->isInstrument || hosted->midiCollector == nullptr)
            continue;
        for (auto message : Toolbar::panicMessages())
        {
            message.setTimeStamp (stamp);
            hosted->midiCollector->addMessageToQueue (message);
        }
    }
    engine.pads.stopAll.exchange (true);
}

juce::PopupMenu MainComponent::buildSampleRateMenu (const juce::Array<double>& rates, double current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < rates.size(); ++i)
        menu.addItem (i + 1, Toolbar::sampleRateItemText (rates[i]), true, std::abs (rates[i] - current) < 0.5);
    return menu;
}

void MainComponent::showSampleRateMenu()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    const auto rates = device->getAvailableSampleRates();
    buildSampleRateMenu (rates, device->getCurrentSampleRate()).showMenuAsync (menuOptions (rateIndicator), [safe = juce::Component::SafePointer<MainComponent> (this), rates] (int result)
                                                                               {
                            if (safe == nullptr || result < 1 || result > rates.size())
                                return;
                            if (safe->deviceManager.getCurrentAudioDevice() == nullptr)
                                return;
                            auto setup = safe->deviceManager.getAudioDeviceSetup();
                            setup.sampleRate = rates[result - 1];
                            const auto error = safe->deviceManager.setAudioDeviceSetup (setup, true);
                            if (error.isNotEmpty())
                                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, tr ("Sample rate"), error); });
}

//==================================================================================================
std::vector<InsertEffect*> MainComponent::transposeSlots() const
{
    std::vector<InsertEffect*> slots;
    for (auto* strip : strips)
        for (size_t k = 0; k < 4; ++k)
            slots.push_back (strip->channel().effects()[k].get());
    return slots;
}

void MainComponent::syncTransposeLink()
{
    // The tick's list is filled in place: its storage stays from one tick to the next.
    tickTransposeSlots.clear();
    for (auto* strip : strips)
        for (size_t k = 0; k < 4; ++k)
            tickTransposeSlots.push_back (strip->channel().effects()[k].get());
    if (transposeLink.sync (tickTransposeSlots))
        updateTransposeDisplay();
}

void MainComponent::bumpTranspose (int delta)
{
    transposeLink.bump (transposeSlots(), delta);
    updateTransposeDisplay();
}

void MainComponent::updateTransposeDisplay()
{
    const int key = transposeLink.getKey();
    const auto text = TransposeLink::readout (key);
    if (keyButton.getButtonText() != text)
    {
        keyButton.setButtonText (text);
        keyButton.setDescription (tr ("Current key: ") + juce::String (key) + tr (" notes"));
        keyButton.repaint();
    }
    for (auto* b : { &keyDownButton, &keyButton, &keyUpButton })
        b->setEnabled (true);
}

void MainComponent::applyLearnedValue (const juce::String& target, int value, bool pressed)
{
    if (learnedActionHook != nullptr)
        learnedActionHook (target, value, pressed);
    const int slash = target.indexOfChar ('/');
    if (slash < 0)
        return;
    const auto head = target.substring (0, slash), rest = target.substring (slash + 1);

    if (head == "app")
    {
        // The program's own targets act on a press; the release of a note or a button does nothing.
        if (! pressed)
            return;
        static const char* const mediaActions[] = { "mediaPrev", "mediaPlay", "mediaStop", "mediaRec", "mediaNext", "mediaLoop", "mediaShuffle" };
        if (rest == "scenePrev")
            sceneDocument->recallScene (activeScene - 1);
        else if (rest == "sceneNext")
            sceneDocument->recallScene (activeScene + 1);
        else if (rest.startsWith ("scene"))
        {
            // Digits only, and few enough that the number cannot overflow.
            const auto digits = rest.substring (5);
            if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
                if (const int n = digits.getIntValue(); n >= 1 && n <= (int) scenes.size())
                    sceneDocument->recallScene (n - 1);
        }
        else if (rest == "tapTempo")
            tapTempo();
        else if (rest == "padStop")
            engine.pads.stopAll.exchange (true);
        else if (rest == "transposeUp")
            bumpTranspose (1);
        else if (rest == "transposeDown")
            bumpTranspose (-1);
        else if (rest == "ducking")
            toggleDucking();
        else
            for (int k = 0; k < (int) std::size (mediaActions); ++k)
                if (rest == mediaActions[k])
                {
                    ensureMediaChannel (false);
                    mediaControl.runMediaAction (k);
                    break;
                }
        return;
    }

    if (head == "pads")
    {
        const auto digits = rest.replace ("gain", "");
        if (digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
            return;
        const int pad = digits.getIntValue();
        if (pad < 0 || pad >= SamplePads::numPads)
            return;
        const float gainDb = (float) juce::jlimit (0, 127, value) / 127.0f * 102.0f - 96.0f;
        auto& voice = engine.pads.pads[(size_t) pad];
        voice.gain = gainDb;
        voice.gainLinear.store (gainDb <= -95.9f ? 0.0f : std::pow (10.0f, gainDb * 0.05f));
        if (engine.pads.onChange != nullptr)
            engine.pads.onChange();
        return;
    }

    for (auto* strip : strips)
        if (strip->channelKey() == head)
        {
            strip->remote().applyLearnTarget (rest, value, pressed);
            return;
        }
}

ChannelStrip* MainComponent::ensureMediaChannel (bool select)
{
    constexpr int mediaInputId = 9002, mediaExtraInput = 0xFFFFFF2;
    if (isApplyingMixerState())
        return nullptr;
    ChannelStrip* media = nullptr;
    for (auto* strip : strips)
    {
        const auto& extras = strip->extraInputIds();
        if (strip->mediaChannel() || currentIdOf (strip->inputBox) == mediaInputId
            || std::find (extras.begin(), extras.begin() + 7, mediaExtraInput) != extras.begin() + 7)
        {
            media = strip;
            break;
        }
    }
    if (media == nullptr)
    {
        mixer.addingMediaChannel = true;
        media = mixer.addChannel (ChannelStrip::Audio);
        mixer.addingMediaChannel = false;
        if (media == nullptr)
            return nullptr;
        media->channel().setLink (&ChannelModel::Links::mediaChannel, true);
        media->routingMenus.setMainInput (mediaInputId);
        media->setChannelName (tr ("Media"));
        A11y::announce (tr ("Media channel added"), A11y::defaultPriority);
    }
    if (select)
    {
        ChannelStrip::clearSelection();
        media->setSelected (true);
        stripViewport.setViewPosition (juce::jmax (0, media->getX()), stripViewport.getViewPositionY());
    }
    return media;
}

//==================================================================================================
void MainComponent::setTempoBpm (double bpm, bool save)
{
    if (! std::isfinite (bpm))
        return;
    currentTempoBpm = juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, bpm);
    ProgramFlags::programTempo.exchange ((float) currentTempoBpm);
    ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
    updateTempoDisplay (false, currentTempoBpm);
    if (save)
        if (auto* s = settings())
        {
            s->setValue ("tempoBpm", currentTempoBpm);
            s->saveIfNeeded();
        }
}

void MainComponent::setSyncSource (const juce::String& choice, bool save)
{
    engine.syncSource.store (std::make_shared<const juce::String> (choice));
    const bool mtc = choice.startsWith ("mtc:");
    engine.mtcMode.store (mtc);
    const auto port = mtc ? choice.fromFirstOccurrenceOf ("mtc:", false, false) : choice;
    engine.syncPort.store (std::make_shared<const juce::String> (port));
    engine.externalSync.store (port.isNotEmpty());
    engine.clockRunning.store (false);
    engine.clockTicks.store (0);
    engine.lastClockMs.store (0.0);
    if (choice.isEmpty())
    {
        ProgramFlags::beatClockRunning.exchange (true);
        currentTempoBpm = juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, currentTempoBpm);
        ProgramFlags::programTempo.exchange ((float) currentTempoBpm);
        ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
        updateTempoDisplay (false, currentTempoBpm);
    }
    if (save)
        if (auto* s = settings())
        {
            s->setValue ("clockPort", choice);
            s->saveIfNeeded();
        }
}

juce::PopupMenu MainComponent::buildSyncMenu (const juce::Array<juce::MidiDeviceInfo>& inputs) const
{
    const auto choice = *engine.syncSource.load();
    juce::PopupMenu menu;
    menu.addItem (syncInternalId, tr ("Internal clock (no sync)"), true, choice.isEmpty());
    menu.addSeparator();
    menu.addItem (syncAnyClockId, tr ("MIDI Clock: all ports"), true, choice == "*");
    for (int k = 0; k < inputs.size(); ++k)
        menu.addItem (syncFirstClockPortId + k, tr ("MIDI Clock: ") + inputs[k].name, true, choice == inputs[k].identifier);
    menu.addSeparator();
    menu.addItem (syncAnyMtcId, tr ("MTC: all ports"), true, choice == "mtc:*");
    for (int k = 0; k < inputs.size(); ++k)
        menu.addItem (syncFirstMtcPortId + k, tr ("MTC: ") + inputs[k].name, true, choice == "mtc:" + inputs[k].identifier);
    return menu;
}

void MainComponent::handleSyncMenuResult (int result, const juce::Array<juce::MidiDeviceInfo>& inputs)
{
    // MIDI Clock ports take ids 3 up to below the MTC items; ids past the list are ignored.
    if (result == syncInternalId)
        setSyncSource ({}, true);
    else if (result == syncAnyClockId)
        setSyncSource ("*", true);
    else if (result == syncAnyMtcId)
        setSyncSource ("mtc:*", true);
    else if (result >= syncFirstMtcPortId && result - syncFirstMtcPortId < inputs.size())
        setSyncSource ("mtc:" + inputs[result - syncFirstMtcPortId].identifier, true);
    else if (result >= syncFirstClockPortId && result < syncAnyMtcId && result - syncFirstClockPortId < inputs.size())
        setSyncSource (inputs[result - syncFirstClockPortId].identifier, true);
}

void MainComponent::showSyncMenu()
{
    // Without the ALSA sequencer there is no port to list (and listing prints an error).
    const auto inputs = juce::File ("/dev/snd/seq").exists() ? juce::MidiInput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
    buildSyncMenu (inputs).showMenuAsync (menuOptions (syncIndicator), [safe = juce::Component::SafePointer<MainComponent> (this), inputs] (int result)
                                          {
                                              if (safe != nullptr && result != 0)
                                                  safe->handleSyncMenuResult (result, inputs); });
}

void MainComponent::updateTempoDisplay (bool automatic, double bpm)
{
    shownBpm = (float) bpm;
    shownBpmAuto = automatic;
    tempoLabel.setText (juce::String (bpm, 1) + tr (" BPM"), juce::dontSendNotification);
    tempoLabel.setColour (juce::Label::textColourId, juce::Colour (automatic ? accentBlue : textNormal));
    const auto key = ProgramFlags::tempoSource.load() == ProgramFlags::tempoFromMidiClock ? "h.tb.bpmExt"
                     : automatic                                                          ? "h.tb.bpmAuto"
                                                                                          : "h.tb.bpm";
    tempoLabel.setTooltip (helpText (key));
}

void MainComponent::tapTempo()
{
    // An arriving MIDI Clock sets the tempo itself; under MTC, or after half a second without
    // clock, taps count.
    const double now = clocks.hiResMs();
    // Clock messages are stamped with the engine's clock.
    const double lastClock = engine.lastClockMs.load();
    if (engine.externalSync.load() && ! engine.mtcMode.load() && lastClock > 0.0 && engine.clockNowMs() - lastClock < 500.0)
        return;
    if (auto bpm = tapTimes.tap (now))
        setTempoBpm (*bpm, true);
    ProgramFlags::beatResetRequest.store (true);
}

void MainComponent::typedTempo()
{
    if (auto bpm = Toolbar::parseTypedTempo (tempoLabel.getText()))
    {
        setTempoBpm (*bpm, true);
        return;
    }
    const float shared = ProgramFlags::programTempo.load();
    const double t = std::isfinite (shared) ? juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, (double) shared) : currentTempoBpm;
    currentTempoBpm = t;
    ProgramFlags::programTempo.exchange ((float) t);
    ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
    updateTempoDisplay (false, t);
}

//==================================================================================================
void MainComponent::loadToolbarLayout()
{
    auto layout = Toolbar::readLayout (settings());
    toolbarOrder = layout.order;
    toolbarHidden = layout.hidden;
    toolbarBottom = layout.bottom;
    for (const auto& group : ToolbarGroups::table())
        for (auto* c : toolbarGroupComponents (group.id))
        {
            c->removeMouseListener (&toolbarDragger);
            c->addMouseListener (&toolbarDragger, true);
        }
    applyToolbarVisibility();
}

std::vector<juce::Component*> MainComponent::toolbarGroupComponents (const juce::String& id)
{
    if (id == "undo")
        return { &undoButton, &redoButton };
    if (id == "channels")
        return { &deleteChannelButton, &addChannelButton, &channelsButton };
    if (id == "scenes")
        return { &scenePrevButton, &sceneBox, &sceneNextButton, &storeSceneButton, &newSceneButton };
    if (id == "pads")
        return { &padsButton, &mediaButton };
    if (id == "meters")
        return { &metersButton };
    if (id == "visualiser")
        return { &visualiserButton };
    if (id == "ducking")
        return { &duckingButton };
    if (id == "transpose")
        return { &keyDownButton, &keyButton, &keyUpButton };
    if (id == "cpu")
        return { &cpuMeter };
    if (id == "status")
        return { &ccLabel, &rateIndicator, &statusLabel };
    if (id == "tempo")
        return { &tapButton, &tempoLabel, &syncIndicator, &uiZoomButton };
    if (id == "theme")
        return { &themePrevButton, &themeButton, &themeNextButton };
    if (id == "panic")
        return { &panicButton };
    return {};
}

void MainComponent::applyToolbarVisibility()
{
    for (const auto* id : { "undo", "channels", "scenes", "pads", "meters", "visualiser", "ducking", "transpose", "cpu", "panic", "theme", "status", "tempo" })
        for (auto* c : toolbarGroupComponents (id))
            c->setVisible (juce::String (id) != "panic" && ! toolbarHidden.contains (id));
    // Panic answers its learned control and the transport its commands; neither shows.
    for (auto* b : { &retroRecordButton, &retroPlayButton, &retroStopButton, &retroRewindButton, &retroForwardButton })
        b->setVisible (false);
    resized();
}

//==================================================================================================
void MainComponent::retroRecord()
{
    if (! engine.retro.enabled.load())
    {
        engine.retro.enabled.exchange (true);
        engine.retro.rebuild();
    }
    updateRecIndicators();
}

void MainComponent::retroPlay()
{
    if (! Toolbar::loadedTake (engine))
        return;
    Toolbar::retroPlay (engine);
    updateRecIndicators();
}

void MainComponent::retroStop()
{
    if (Toolbar::retroStopPlayback (engine))
        updateRecIndicators();
    else
        retroSaveLast();
}

void MainComponent::retroStep (double seconds)
{
    Toolbar::retroStep (engine, seconds);
}

std::vector<std::pair<int, juce::String>> MainComponent::retroSourceItems() const
{
    std::vector<std::pair<int, juce::String>> items;
    for (auto* strip : strips)
        if ((unsigned) strip->type() <= 3u)
            if (const int code = RecordSourceCodes::encodeChannel (strip->type(), strip->index()); code != 0)
                items.emplace_back (code, strip->name());
    for (int bus = 1; bus <= 4; ++bus)
        items.emplace_back (RecordSourceCodes::encodeSumBus (bus), "Bus " + juce::String (bus));
    return items;
}

juce::PopupMenu MainComponent::buildRetroSourceMenu() const
{
    const int current = engine.retro.source.load();
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Recording source"));
    menu.addItem (firstRetroSourceId, tr ("Master"), true, current == 0);
    const auto items = retroSourceItems();
    for (size_t j = 0; j < items.size() && (int) j < maxRetroSources; ++j)
        menu.addItem (firstRetroSourceId + 1 + (int) j, items[j].second, true, current == items[j].first);
    return menu;
}

void MainComponent::handleRetroSourceResult (int result, const std::vector<std::pair<int, juce::String>>& items)
{
    if (result == firstRetroSourceId)
        setRetroSource (0);
    else if (result > firstRetroSourceId && result - firstRetroSourceId - 1 < (int) items.size())
        setRetroSource (items[(size_t) (result - firstRetroSourceId - 1)].first);
}

void MainComponent::setRetroSource (int code)
{
    if (engine.retro.source.exchange (code) != code)
        engine.retro.rebuild();
    writeSetting ("retroSource", code, true);
}

void MainComponent::retroSaveLast()
{
    Recording::RetroSaveRequest request;
    request.recorder = &engine.retro;
    request.folder = setupControl.retroFolder();
    request.aif = setupControl.retroFormatIsAif();
    request.float32 = RecordFlags::float32Files.load();
    request.folder.createDirectory();
    request.freeBytes = retroFreeBytes != nullptr ? retroFreeBytes (request.folder) : Recording::bytesFreeFor (request.folder);
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto start = Recording::startRetroSave (request, [safe] (const juce::String& error, const juce::File& file)
                                                  {
                                                      if (safe != nullptr)
                                                          safe->retroSaveDone (error, file); });
    using Outcome = Recording::RetroSaveStart::Outcome;
    if (start.outcome == Outcome::nothingRecorded)
        retroBox (false, tr ("Retrospective Record"), start.message);
    else if (start.outcome == Outcome::diskLow)
        showRecordingDiskWarning (start.message);
    updateRecIndicators();
}

void MainComponent::retroSaveDone (const juce::String& error, const juce::File& file)
{
    auto* s = settings();
    if (s != nullptr && s->getBoolValue ("retroRecord", false) && ! engine.retro.enabled.load())
    {
        engine.retro.enabled.store (true);
        engine.retro.rebuild();
    }
    updateRecIndicators();
    if (error.isNotEmpty())
    {
        retroBox (true, tr ("Retrospective Record"), error);
        return;
    }
    mediaControl.showRecorder (true);
    if (auto* content = mediaControl.recorderContent())
        content->recorder.addRecording (file);
}

void MainComponent::retroBox (bool warning, const juce::String& title, const juce::String& text)
{
    if (retroBoxHook != nullptr)
    {
        retroBoxHook (warning, title, text);
        return;
    }
    DialogUtil::showNoticeNearMouse (warning, title, text, this);
}

juce::String MainComponent::checkRecordingDiskSpace (int64_t freeBytes) const
{
    return Recording::diskSpaceText (freeBytes);
}

void MainComponent::showRecordingDiskWarning (const juce::String& text)
{
    retroBox (true, tr ("Recording disk"), text);
}

void MainComponent::updateRecIndicators()
{
    const bool hasMedia = engine.takeHolder != nullptr || engine.streamHolder != nullptr;
    retroRecordButton.setActive (engine.retro.enabled.load());
    retroPlayButton.setActive (engine.mediaPlaying.load() && hasMedia);
    for (auto* b : { &retroPlayButton, &retroRewindButton, &retroForwardButton })
        if (b->isEnabled() != hasMedia)
            b->setEnabled (hasMedia);
}

//==================================================================================================
juce::PopupMenu MainComponent::buildUiZoomMenu() const
{
    juce::PopupMenu menu;
    for (int size : uiZoomSizes)
        menu.addItem (size, juce::String (size) + " %", true, size == uiZoomPercent);
    return menu;
}

void MainComponent::showUiZoomMenu()
{
    buildUiZoomMenu().showMenuAsync (menuOptions (uiZoomButton), [safe = juce::Component::SafePointer<MainComponent> (this)] (int result)
                                     {
                                         if (safe != nullptr && result > 0)
                                             safe->setUiZoom (result, true); });
}

//==================================================================================================
void MainComponent::confirmAndStoreScene (const juce::String& typed)
{
    if (const auto name = typed.trim(); name.isNotEmpty())
        sceneDocument->confirmAndStoreScene (name);
}

juce::String MainComponent::proposedSceneName() const
{
    if (activeScene >= 0 && activeScene < (int) scenes.size())
        return scenes[(size_t) activeScene].name;
    return "Scene 1";
}

void MainComponent::handleSceneBoxChange() { sceneDocument->sceneBoxChanged (sceneBox.getSelectedId()); }

juce::PopupMenu MainComponent::buildImportSceneMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Import from scene:"));
    for (size_t i = 0; i < scenes.size(); ++i)
        if ((int) i != activeScene)
            menu.addItem ((int) i + importSceneIdBase, scenes[i].name);
    return menu;
}

void MainComponent::chooseSceneToImportFrom()
{
    if (blockedByRemoteHelp())
        return;
    if (scenes.size() > 1)
    {
        buildImportSceneMenu().showMenuAsync (menuOptions (sceneBox).withMinimumWidth (sceneBox.getWidth()),
                                              [safe = juce::Component::SafePointer<MainComponent> (this)] (int result)
                                              {
                                                  if (safe != nullptr && result >= importSceneIdBase)
                                                      safe->mixer.importChannelsFromScene (result - importSceneIdBase); });
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, tr ("Import from other scene"),
                                            tr ("There is no other scene in this project to import from."), "OK", this);
}

bool MainComponent::moveScene (int from, int to)
{
    const int count = (int) scenes.size();
    if (from == to || from < 1 || to < 1 || from > count || to > count)
        return false;
    sceneDocument->moveScene (from, to);
    return true;
}

void MainComponent::showSceneBoxMenu()
{
    addSceneMenuItems().showMenuAsync (menuOptions (sceneBox), [safe = juce::Component::SafePointer<MainComponent> (this)] (int result)
                                       {
                                           if (safe != nullptr && result > 0)
                                               safe->sceneDocument->handleSceneMenu (result); });
}

juce::PopupMenu MainComponent::addSceneMenuItems (int idOffset) const
{
    std::function<juce::PopupMenu (const std::vector<SceneMenuItem>&)> build = [&build] (const std::vector<SceneMenuItem>& items)
    {
        juce::PopupMenu menu;
        for (const auto& item : items)
        {
            if (item.id == 0 && item.submenu.empty())
                menu.addSeparator();
            else if (! item.submenu.empty() || item.submenuName.isNotEmpty())
                menu.addSubMenu (item.submenuName, build (item.submenu), item.enabled);
            else
                menu.addItem (item.id, item.text, item.enabled, item.ticked);
        }
        return menu;
    };
    return build (sceneDocument->sceneMenuItems (idOffset));
}

//==================================================================================================
void MainComponent::restoreToolbarSettings()
{
    auto* s = settings();
    padsControl.padsPinned = startup.padsPinned;
    padsControl.padWinScale = startup.padWinScale;
    loadToolbarLayout();
    if (s != nullptr)
        focusZoomWidth = juce::jlimit (0, FrameZoom::maxFocusWidth, s->getIntValue ("focusZoomWidth", 0));

    // Added after the start-up look was applied, so restoring it never writes it back.
    Theme::addListener (&themeWatcher);

    setSyncSource (s != nullptr ? s->getValue ("clockPort") : juce::String(), false);
}

void MainComponent::ThemeWatcher::themeChanged()
{
    if (owner.themeRefreshPending)
        return;
    owner.themeRefreshPending = true;
    owner.themeRefreshDueMs = juce::Time::getMillisecondCounterHiRes() + themeRefreshDelayMs;
    owner.scheduleThemeRefresh (themeRefreshDelayMs);
}

void MainComponent::scheduleThemeRefresh (int delayMs)
{
    juce::Timer::callAfterDelay (delayMs, [safe = juce::Component::SafePointer<MainComponent> (this)]
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // The framework's timer may fire a delayed call early; the refresh
                                     // waits for the whole window, so a burst of changes costs one.
                                     const double left = safe->themeRefreshDueMs - juce::Time::getMillisecondCounterHiRes();
                                     if (left >= 1.0)
                                         safe->scheduleThemeRefresh ((int) std::ceil (left));
                                     else
                                         safe->refreshThemeColours(); });
}
