// The main window's toolbar: the indicators and buttons, the groups' widgets
// and which of them show (the UI zoom's, the sample-rate menu's, the tempo,
// sync and transposer link's, the scene group's and the retrospective
// transport's actions are their controllers').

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
#include "ui/strip/StripGlobals.h"

//==================================================================================================
void MainComponent::applyToolbarTexts()
{
    // Only captions are set here, so the call can be repeated, for instance with another
    // uiLanguage, without touching the click handlers and mouse listeners that setupToolbar
    // installs.
    widgets.padsButton.setButtonText (tr ("Pads"));
    widgets.mediaButton.setButtonText (tr ("Media"));
    widgets.channelsButton.setButtonText (tr ("Channels"));
    widgets.metersButton.setButtonText (tr ("Meters"));
    widgets.visualiserButton.setButtonText (tr ("Visualiser"));
    widgets.duckingButton.setButtonText (tr ("Ducking"));
    widgets.panicButton.setButtonText (tr ("Panic"));
    widgets.storeSceneButton.setButtonText (tr ("Store"));
    widgets.newSceneButton.setButtonText (tr ("New"));
    // These two captions bypass tr() and are picked from uiLanguage directly: 1 gives Tbh and Hps,
    // any other value gives Add and Del.
    widgets.addChannelButton.setButtonText (uiLanguage.load() == 1 ? "Tbh" : "Add");
    widgets.deleteChannelButton.setButtonText (uiLanguage.load() == 1 ? "Hps" : "Del");
    widgets.keyButton.setButtonText (TransposeLink::readout (tempoControl.transposeLink.getKey()));
}

void MainComponent::setupToolbar()
{
    applyToolbarTexts();

    // Indicators and the first row of buttons.
    widgets.syncIndicator.setTooltip (tr ("Sync: INT = internal clock, EXT = MIDI Clock from a DAW or drum machine. Click to choose the port."));
    widgets.rateIndicator.setTooltip (tr ("Sample rate the audio device is running at. Click to choose a rate the hardware supports."));
    widgets.padsButton.setTooltip (tr ("Sample Pads: creates the \"Sample Pad\" channel (if missing) and opens the pad window"));
    widgets.channelsButton.setTooltip (tr ("Channels sidebar: show or hide channels in the mixer"));
    widgets.duckingButton.setTooltip (tr ("Ducking: turns every Ducking effect on every channel on/off at once. Right-click to map a MIDI CC or note."));
    widgets.panicButton.setTooltip (tr ("MIDI panic: stops every hanging note (all notes / sound off, sustain off, pitch bend reset on all 16 MIDI channels of every instrument) and cuts all sounding sample pads"));
    for (auto* b : { &widgets.helpBalloonsButton, &widgets.padsButton, &widgets.mediaButton, &widgets.channelsButton, &widgets.metersButton, &widgets.visualiserButton,
                     &widgets.duckingButton, &widgets.panicButton })
        b->getProperties().set ("menuFont", true);
    widgets.duckingButton.getProperties().set ("keepColours", true);
    widgets.panicButton.getProperties().set ("keepColours", true);
    widgets.updateNoticeLabel.setJustificationType (juce::Justification::centredRight);
    widgets.updateNoticeLabel.setFont (ZantuLook::font (12.0f, "Bold"));
    widgets.updateNoticeLabel.setColour (juce::Label::textColourId, juce::Colour (accentBlue));
    widgets.updateNoticeLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A label has no click handler of its own, so its clicks arrive in this component's mouse
    // callbacks. The false leaves out events from components nested inside the label.
    widgets.updateNoticeLabel.addMouseListener (this, false);

    widgets.syncIndicator.onClick = [this]
    { tempoControl.showSyncMenu(); };
    widgets.rateIndicator.onClick = [this]
    { audioStatus.showSampleRateMenu(); };
    widgets.helpBalloonsButton.onClick = [this]
    {
        helpBalloonsEnabled = ! helpBalloonsEnabled;
        applyHelpSettings (true);
    };
    widgets.padsButton.onClick = [this]
    {
        // The channel is ensured before either view opens; padsPinned then decides between the
        // docked pads and their separate window.
        ensureSamplePadsChannel();
        if (padsControl.padsPinned)
            padsControl.showPadDock (true);
        else
            padsControl.showPadEditorWindow();
    };
    widgets.mediaButton.onClick = [this]
    {
        // The returned strip is not used, so the recorder is shown even when ensureMediaChannel
        // gives null, as it does while a mixer state is being applied.
        ensureMediaChannel();
        mediaControl.showRecorder (true);
    };
    widgets.channelsButton.onClick = [this]
    { docks.toggleSidebar(); };
    widgets.metersButton.onClick = [this]
    { docks.showMeterStrip(); };
    widgets.visualiserButton.onClick = [this]
    { docks.showVisualiser(); };
    widgets.duckingButton.onClick = [this]
    {
        // A JUCE button also fires onClick for a right-click, which here belongs to the learn
        // listener attached below. Without this test, opening the learn menu would toggle ducking
        // as well. The key and tap buttons follow the same pattern.
        if (! duckingLearn.takePopupPress())
            toggleDucking();
    };
    widgets.panicButton.onClick = [this]
    { midiPanic(); };
    widgets.duckingButton.addMouseListener (&duckingLearn, false);
    updateDuckingButton();
    // recolourForTheme sets this same colour again when the look changes, so a different colour
    // here has to be changed there too.
    widgets.panicButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));

    // Transpose.
    widgets.keyDownButton.setTooltip (tr ("Key down: lowers every Transposer effect by one note (semitone). Right-click to map a MIDI CC, note or key."));
    widgets.keyButton.setTooltip (tr ("The key of the Transposer effects (notes up or down). Click = back to 0. Add a Transposer in an INSERT slot first."));
    widgets.keyUpButton.setTooltip (tr ("Key up: raises every Transposer effect by one note (semitone). Right-click to map a MIDI CC, note or key."));
    widgets.keyDownButton.getProperties().set ("menuFont", true);
    widgets.keyUpButton.getProperties().set ("menuFont", true);
    widgets.keyDownButton.onClick = [this]
    {
        if (! keyDownLearn.takePopupPress())
            tempoControl.bumpTranspose (-1);
    };
    widgets.keyUpButton.onClick = [this]
    {
        if (! keyUpLearn.takePopupPress())
            tempoControl.bumpTranspose (1);
    };
    // The argument is a step for the other two buttons, but 0 stands for the return to the
    // original key, not for a step of nothing.
    widgets.keyButton.onClick = [this]
    { tempoControl.bumpTranspose (0); };
    widgets.keyDownButton.addMouseListener (&keyDownLearn, false);
    widgets.keyUpButton.addMouseListener (&keyUpLearn, false);
    tempoControl.updateTransposeDisplay();

    // The retrospective transport.
    retroControl.setUp();

    // Undo and redo.
    widgets.undoButton.setTooltip (tr ("Undo (Cmd+Z)"));
    widgets.redoButton.setTooltip (tr ("Redo (Shift+Cmd+Z)"));
    // Both buttons start disabled and cannot be clicked until other code enables them.
    widgets.undoButton.setEnabled (false);
    widgets.redoButton.setEnabled (false);

    // The theme trio and the UI zoom.
    widgets.themePrevButton.setTitle (tr ("Previous theme"));
    widgets.themePrevButton.setTooltip (tr ("Previous theme"));
    widgets.themeNextButton.setTitle (tr ("Next theme"));
    widgets.themeNextButton.setTooltip (tr ("Next theme"));
    widgets.themeButton.setTitle (tr ("Theme"));
    widgets.themeButton.setTooltip (tr ("Theme: choose a colour theme (View > Theme, Setup > Theme to edit)"));
    widgets.themeButton.getProperties().set ("dropArrow", true);
    widgets.themePrevButton.onClick = [this]
    { themesControl.stepTheme (-1); };
    widgets.themeNextButton.onClick = [this]
    { themesControl.stepTheme (1); };
    widgets.themeButton.onClick = [this]
    { themesControl.showThemeMenu(); };
    widgets.uiZoomButton.setTitle (tr ("UI Zoom"));
    widgets.uiZoomButton.setTooltip (tr ("UI Zoom: the size of the whole app. Click for the sizes; Cmd + Shift + = bigger, Cmd + Shift + - smaller (Key Commands)."));
    widgets.uiZoomButton.onClick = [this]
    { zoom.showUiZoomMenu(); };
    zoom.uiZoomLabel();
    themesControl.refreshThemeButtonLabel();

    // The scene group.
    sceneBoxControl.setUp();

    // Tap, the typed tempo, Add and Del, the status readout.
    widgets.tapButton.setTooltip (tr ("Tap tempo (shortcut: /). Right-click = MIDI / Key Learn: a MIDI note, a CC or a key of the computer taps too."));
    widgets.tapButton.addMouseListener (&tapLearn, false);
    widgets.tapButton.onClick = [this]
    {
        if (! tapLearn.takePopupPress())
            tempoControl.tapTempo();
    };
    widgets.tempoLabel.setJustificationType (juce::Justification::centred);
    widgets.tempoLabel.setFont (ZantuLook::font (12.0f, "Regular"));
    // The three flags mean: a single click does not edit, a double click does, and losing the
    // focus keeps the typed text instead of discarding it. The kept text then reaches typedTempo()
    // through onTextChange.
    widgets.tempoLabel.setEditable (false, true, false);
    widgets.tempoLabel.onTextChange = [this]
    { tempoControl.typedTempo(); };
    widgets.addChannelButton.onClick = [this]
    { mixer.showNewTrackWizard(); };
    for (auto* b : { &widgets.themePrevButton, &widgets.themeButton, &widgets.themeNextButton, &widgets.uiZoomButton, &widgets.scenePrevButton, &widgets.sceneNextButton,
                     &widgets.storeSceneButton, &widgets.newSceneButton, &widgets.tapButton, &widgets.addChannelButton, &widgets.deleteChannelButton })
        b->getProperties().set ("menuFont", true);
    widgets.statusLabel.setJustificationType (juce::Justification::centredLeft);
    widgets.statusLabel.addMouseListener (this, false);
    widgets.ccLabel.setJustificationType (juce::Justification::centred);
}

//==================================================================================================
void MainComponent::updateDuckingButton()
{
    // The colours are worked out afresh from the shared flag on each call. That lets toggleDucking
    // use this method after a switch and recolourForTheme use it after a change of look, when the
    // flag is the same but the theme's colours are not.
    const bool on = ProgramFlags::duckingEnabled.load();
    // Off, the key is the mute red, deepened where its white text would not read on it.
    widgets.duckingButton.setColour (juce::TextButton::buttonColourId, on ? juce::Colour (buttonBg) : keyFillUnder (juce::Colour (muteRed), juce::Colours::white));
    // The orange of "on" is kept where it reads on the theme's button colour and moved until it does
    // elsewhere (it was faint on the light and steel themes).
    const auto text = on ? readableOn (readableOn (juce::Colour (monoOrange), juce::Colour (buttonBg).brighter (0.06f)), juce::Colour (buttonBg).darker (0.08f))
                         : juce::Colour (0xffffffffu);
    // A TextButton picks its text colour by its toggle state. Both states get the same colour, so
    // the caption depends on the ducking flag alone.
    widgets.duckingButton.setColour (juce::TextButton::textColourOffId, text);
    widgets.duckingButton.setColour (juce::TextButton::textColourOnId, text);
}

void MainComponent::toggleDucking()
{
    ProgramFlags::duckingEnabled.store (! ProgramFlags::duckingEnabled.load());
    // The button and the learned target app/ducking both come through here, so the colours follow
    // the flag whichever of them changed it.
    updateDuckingButton();
}

void MainComponent::midiPanic()
{
    // The MIDI collector expects stamps in seconds on the clock of getMillisecondCounterHiRes,
    // hence the division: a counter of 5250 ms becomes 5.25. It is read once before the loop, so
    // the messages to all instruments carry the same time.
    const double stamp = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    for (auto* strip : mixer.strips)
    {
        if (strip->channel().identity().type != ChannelStrip::Instrument)
            continue;
        // Only the first effect slot is looked at for the instrument. An empty slot or another
        // kind of effect casts to null; a hosted plugin that is no instrument, or has no collector
        // to queue into, is passed over as well.
        auto* hosted = dynamic_cast<HostedPluginEffect*> (strip->channel().effects()[0].get());
        if (hosted == nullptr || ! hosted->isInstrument || hosted->midiCollector == nullptr)
            continue;
        // Each message is taken by value because the stamp is written into it before it is queued.
        for (auto message : Toolbar::panicMessages())
        {
            message.setTimeStamp (stamp);
            hosted->midiCollector->addMessageToQueue (message);
        }
    }
    // Raised after the loop and outside its conditions, so the pads are told to stop even when no
    // strip holds an instrument. The learned target app/padStop raises the same flag.
    engine.pads.stopAll.exchange (true);
}

//==================================================================================================
void MainComponent::applyLearnedValue (const juce::String& target, int value, bool pressed)
{
    // The hook is called before any parsing, so it also sees releases and targets that the code
    // below drops.
    if (learnedActionHook != nullptr)
        learnedActionHook (target, value, pressed);
    // A target is split at its first slash: app/tapTempo gives the head app and the rest tapTempo,
    // pads/gain3 gives pads and gain3. Further slashes stay in the rest, and a target without one
    // is ignored.
    const int slash = target.indexOfChar ('/');
    if (slash < 0)
        return;
    const auto head = target.substring (0, slash), rest = target.substring (slash + 1);

    if (head == "app")
    {
        // The program's own targets act on a press; the release of a note or a button does nothing.
        if (! pressed)
            return;
        // The position in this table is the number handed to runMediaAction, so the order must
        // match that method's numbering: mediaPrev is 0, mediaPlay 1 and mediaShuffle 6.
        static const char* const mediaActions[] = { "mediaPrev", "mediaPlay", "mediaStop", "mediaRec", "mediaNext", "mediaLoop", "mediaShuffle" };
        // scenePrev and sceneNext must be tested before the general scene prefix. They begin with
        // it too, and in that branch their rest is not made of digits, so they would do nothing.
        if (rest == "scenePrev")
            sceneDocument->recallScene (sceneDocument->activeScene - 1);
        else if (rest == "sceneNext")
            sceneDocument->recallScene (sceneDocument->activeScene + 1);
        else if (rest.startsWith ("scene"))
        {
            // Digits only, and few enough that the number cannot overflow.
            const auto digits = rest.substring (5);
            // Scenes are numbered from 1 in a target and from 0 in the list: scene3 recalls index
            // 2, provided there are at least three scenes. scene0 and numbers past the end do
            // nothing.
            if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
                if (const int n = digits.getIntValue(); n >= 1 && n <= (int) sceneDocument->scenes.size())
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
                    // Passing false leaves the selection and the scroll position alone, so a
                    // learned media control does not move the mixer under the user's hands.
                    ensureMediaChannel (false);
                    mediaControl.runMediaAction (k);
                    break;
                }
        // An unknown app target ends here as well and is never looked up as a channel key below.
        return;
    }

    if (head == "pads")
    {
        // pads/3 and pads/gain3 both come down to the digit 3 and set the gain of the pad at index
        // 3; pads count from 0, unlike scenes. This branch does not look at pressed, so a release
        // applies its value too.
        const auto digits = rest.replace ("gain", "");
        if (digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
            return;
        const int pad = digits.getIntValue();
        if (pad < 0 || pad >= SamplePads::numPads)
            return;
        // Spreads the controller's 0 to 127 evenly over -96 to +6 dB: 0 gives -96, 64 about -44.6
        // and 127 gives +6. Values outside the range are clamped first.
        const float gainDb = (float) juce::jlimit (0, 127, value) / 127.0f * 102.0f - 96.0f;
        auto& voice = engine.pads.pads[(size_t) pad];
        voice.gain = gainDb;
        // The lowest position becomes true silence instead of a very small factor. Only value 0
        // gets there, since value 1 already lies at about -95.2 dB; at the top, +6 dB is a factor
        // of about 2.
        voice.gainLinear.store (gainDb <= -95.9f ? 0.0f : std::pow (10.0f, gainDb * 0.05f));
        if (engine.pads.onChange != nullptr)
            engine.pads.onChange();
        return;
    }

    // Any other head is compared with the strips' channel keys. The first match receives the rest
    // with value and pressed unfiltered, so the strip itself decides what a release means; if no
    // strip has the key, the value is dropped.
    for (auto* strip : mixer.strips)
        if (strip->channelKey() == head)
        {
            strip->remote().applyLearnTarget (rest, value, pressed);
            return;
        }
}

// Returns the strip that already carries the media input, or adds and prepares one. The result is
// null while a mixer state is being applied and when the mixer adds no strip, so a caller that
// uses it must test it. An existing strip keeps its name and input. With select false, neither the
// selection nor the view is touched.
ChannelStrip* MainComponent::ensureMediaChannel (bool select)
{
    constexpr int mediaInputId = 9002, mediaExtraInput = 0xFFFFFF2;
    if (isApplyingMixerState())
        return nullptr;
    ChannelStrip* media = nullptr;
    for (auto* strip : mixer.strips)
    {
        const auto& extras = strip->channel().settings().extraInputIds;
        // One of three marks is enough: the media link, the media input chosen as main input, or
        // the extra input id. The id is searched for in the first seven entries only, which is why
        // the result is compared with begin() + 7 and not end(); the container must hold at least
        // seven.
        if (strip->channel().links().mediaChannel || currentIdOf (strip->inputSection.inputBox) == mediaInputId
            || std::find (extras.begin(), extras.begin() + 7, mediaExtraInput) != extras.begin() + 7)
        {
            media = strip;
            break;
        }
    }
    if (media == nullptr)
    {
        // The flag is up only for the length of addChannel, so code running inside that call can
        // tell this addition from others. It is lowered before the null test, so a failed addition
        // does not leave it set.
        mixer.addingMediaChannel = true;
        media = mixer.addChannel (ChannelStrip::Audio);
        mixer.addingMediaChannel = false;
        if (media == nullptr)
            return nullptr;
        // The link is what the search above tests first, so later calls find this strip again even
        // if its main input is changed, instead of adding a second one.
        media->channel().setLink (&ChannelModel::Links::mediaChannel, true);
        media->routingMenus.setMainInput (mediaInputId);
        media->setChannelName (tr ("Media"));
        A11y::announce (tr ("Media channel added"), A11y::defaultPriority);
    }
    if (select)
    {
        // Clearing first leaves the media strip as the only one selected. The view then scrolls
        // sideways to the strip's left edge and keeps its vertical position.
        StripSelection::clearSelection();
        media->setSelected (true);
        stripViewport.setViewPosition (juce::jmax (0, media->getX()), stripViewport.getViewPositionY());
    }
    return media;
}

//==================================================================================================
std::vector<juce::Component*> MainComponent::toolbarGroupComponents (const juce::String& id)
{
    // The pointers refer to members of the window's widgets, so the caller must not delete them.
    // An id that matches no group gives an empty list, which a loop over the result simply passes
    // by.
    if (id == "undo")
        return { &widgets.undoButton, &widgets.redoButton };
    if (id == "channels")
        return { &widgets.deleteChannelButton, &widgets.addChannelButton, &widgets.channelsButton };
    if (id == "scenes")
        return { &widgets.scenePrevButton, &widgets.sceneBox, &widgets.sceneNextButton, &widgets.storeSceneButton, &widgets.newSceneButton };
    if (id == "pads")
        return { &widgets.padsButton, &widgets.mediaButton };
    if (id == "meters")
        return { &widgets.metersButton };
    if (id == "visualiser")
        return { &widgets.visualiserButton };
    if (id == "ducking")
        return { &widgets.duckingButton };
    if (id == "transpose")
        return { &widgets.keyDownButton, &widgets.keyButton, &widgets.keyUpButton };
    if (id == "cpu")
        return { &widgets.cpuMeter };
    if (id == "status")
        return { &widgets.ccLabel, &widgets.rateIndicator, &widgets.statusLabel };
    // A group can hold more than its id suggests: hiding tempo also takes away the sync indicator
    // and the UI zoom button.
    if (id == "tempo")
        return { &widgets.tapButton, &widgets.tempoLabel, &widgets.syncIndicator, &widgets.uiZoomButton };
    if (id == "theme")
        return { &widgets.themePrevButton, &widgets.themeButton, &widgets.themeNextButton };
    if (id == "panic")
        return { &widgets.panicButton };
    return {};
}

void MainComponent::applyToolbarVisibility()
{
    // A new group needs its id both here and in toolbarGroupComponents; if it is missing here,
    // toolbarHidden has no effect on it.
    for (const auto* id : { "undo", "channels", "scenes", "pads", "meters", "visualiser", "ducking", "transpose", "cpu", "panic", "theme", "status", "tempo" })
        for (auto* c : toolbarGroupComponents (id))
            c->setVisible (juce::String (id) != "panic" && ! toolbarControl.toolbarHidden.contains (id));
    // Panic answers its learned control and the transport its commands; neither shows.
    for (auto* b : { &widgets.retroRecordButton, &widgets.retroPlayButton, &widgets.retroStopButton, &widgets.retroRewindButton, &widgets.retroForwardButton })
        b->setVisible (false);
    // Comes last so that the layout works with the visibility just set.
    resized();
}

//==================================================================================================
//==================================================================================================
void MainComponent::restoreToolbarSettings()
{
    // May be null. The pad values come from the start-up data and need no file; the focus width
    // then keeps its present value.
    auto* s = settings();
    padsControl.padsPinned = startup.padsPinned;
    padsControl.padWinScale = startup.padWinScale;
    toolbarControl.loadToolbarLayout();
    // A stored width outside 0 to maxFocusWidth is pulled to the nearer end, so a damaged or
    // outdated entry cannot exceed the limit.
    if (s != nullptr)
        stripsControl.focusZoomWidth = juce::jlimit (0, FrameZoom::maxFocusWidth, s->getIntValue ("focusZoomWidth", 0));

    // Added after the start-up look was applied, so restoring it never writes it back.
    Theme::addListener (&themesControl.themeWatcher);

    tempoControl.setSyncSource (s != nullptr ? s->getValue ("clockPort") : juce::String(), false);
}
