// The main window's toolbar: the indicators and buttons, the groups' widgets
// and which of them show and the UI zoom (the tempo, sync and transposer
// link's, the scene group's and the retrospective transport's actions are
// their controllers').

#include "mainwindow/MainComponent.h"

#include "engine/core/ProgramFlags.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/controls/HelpText.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int menuItemHeight = 30;
constexpr int uiZoomSizes[] = { 80, 90, 100, 110, 125, 150 };

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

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
    keyButton.setButtonText (TransposeLink::readout (tempoControl.transposeLink.getKey()));
}

void MainComponent::setupToolbar()
{
    applyToolbarTexts();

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
    { tempoControl.showSyncMenu(); };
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
            tempoControl.bumpTranspose (-1);
    };
    keyUpButton.onClick = [this]
    {
        if (! keyUpLearn.takePopupPress())
            tempoControl.bumpTranspose (1);
    };
    keyButton.onClick = [this]
    { tempoControl.bumpTranspose (0); };
    keyDownButton.addMouseListener (&keyDownLearn, false);
    keyUpButton.addMouseListener (&keyUpLearn, false);
    tempoControl.updateTransposeDisplay();

    // The retrospective transport.
    retroControl.setUp();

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
    { themesControl.stepTheme (-1); };
    themeNextButton.onClick = [this]
    { themesControl.stepTheme (1); };
    themeButton.onClick = [this]
    { themesControl.showThemeMenu(); };
    uiZoomButton.setTitle (tr ("UI Zoom"));
    uiZoomButton.setTooltip (tr ("UI Zoom: the size of the whole app. Click for the sizes; Cmd + Shift + = bigger, Cmd + Shift + - smaller (Key Commands)."));
    uiZoomButton.onClick = [this]
    { showUiZoomMenu(); };
    uiZoomLabel();
    themesControl.refreshThemeButtonLabel();

    // The scene group.
    sceneBoxControl.setUp();

    // Tap, the typed tempo, Add and Del, the status readout.
    tapButton.setTooltip (tr ("Tap tempo (shortcut: /). Right-click = MIDI / Key Learn: a MIDI note, a CC or a key of the computer taps too."));
    tapButton.addMouseListener (&tapLearn, false);
    tapButton.onClick = [this]
    {
        if (! tapLearn.takePopupPress())
            tempoControl.tapTempo();
    };
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.setFont (ZantuLook::font (12.0f, "Regular"));
    tempoLabel.setEditable (false, true, false);
    tempoLabel.onTextChange = [this]
    { tempoControl.typedTempo(); };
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
        if (strip->channel().identity().type != ChannelStrip::Instrument)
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
            tempoControl.tapTempo();
        else if (rest == "padStop")
            engine.pads.stopAll.exchange (true);
        else if (rest == "transposeUp")
            tempoControl.bumpTranspose (1);
        else if (rest == "transposeDown")
            tempoControl.bumpTranspose (-1);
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
        const auto& extras = strip->channel().settings().extraInputIds;
        if (strip->channel().links().mediaChannel || currentIdOf (strip->inputSection.inputBox) == mediaInputId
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
        StripSelection::clearSelection();
        media->setSelected (true);
        stripViewport.setViewPosition (juce::jmax (0, media->getX()), stripViewport.getViewPositionY());
    }
    return media;
}

//==================================================================================================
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
            c->setVisible (juce::String (id) != "panic" && ! toolbarControl.toolbarHidden.contains (id));
    // Panic answers its learned control and the transport its commands; neither shows.
    for (auto* b : { &retroRecordButton, &retroPlayButton, &retroStopButton, &retroRewindButton, &retroForwardButton })
        b->setVisible (false);
    resized();
}

//==================================================================================================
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
//==================================================================================================
void MainComponent::restoreToolbarSettings()
{
    auto* s = settings();
    padsControl.padsPinned = startup.padsPinned;
    padsControl.padWinScale = startup.padWinScale;
    toolbarControl.loadToolbarLayout();
    if (s != nullptr)
        stripsControl.focusZoomWidth = juce::jlimit (0, FrameZoom::maxFocusWidth, s->getIntValue ("focusZoomWidth", 0));

    // Added after the start-up look was applied, so restoring it never writes it back.
    Theme::addListener (&themesControl.themeWatcher);

    tempoControl.setSyncSource (s != nullptr ? s->getValue ("clockPort") : juce::String(), false);
}
