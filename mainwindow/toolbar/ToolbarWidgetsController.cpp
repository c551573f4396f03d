// The main window's toolbar widgets (ToolbarWidgetsController.h): the
// indicators and buttons, the groups' widgets and which of them show, their
// texts, help tooltips and accessible titles, the ducking key, the menu
// buttons and the account button (the UI zoom's, the sample-rate menu's, the
// tempo, sync and transposer link's, the scene group's and the retrospective
// transport's actions are their controllers').

#include "mainwindow/toolbar/ToolbarWidgetsController.h"

#include "engine/core/ProgramFlags.h"
#include "mainwindow/DelayedCalls.h"
#include "mainwindow/FrameZoom.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/MainLearnHost.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/docks/DocksController.h"
#include "mainwindow/media/MediaController.h"
#include "mainwindow/mixer/MixerController.h"
#include "mainwindow/online/OnlineController.h"
#include "mainwindow/pads/PadsController.h"
#include "mainwindow/setup/SetupController.h"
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
#include "mainwindow/update/UpdateController.h"
#include "mainwindow/zoom/ZoomController.h"
#include "ui/controls/HelpText.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

// Prepares the toolbar widgets it is handed: captions, tooltips, accessible titles, colours and
// click handlers, most of which pass the click on to the controller that does the work. The set-up
// gives a first round of tooltips, and the later tooltip pass replaces those that have a help key,
// while the others stay as they were set. Language and help changes run the caption and tooltip
// passes again, so both must stay repeatable. The ducking key mirrors a program-wide flag and is
// repainted from it.
ToolbarWidgetsController::ToolbarWidgetsController (juce::Component& f, std::unique_ptr<juce::PropertiesFile>& p, DelayedCalls& d, ToolbarWidgets& w,
                                                    PanelRegistry& r, SideDocks::RightBar& bar, const Controllers& c, const Learners& l)
    : ToolbarWidgetControllers (c), ToolbarWidgetLearners (l), frame (f), appProperties (p), delayedCalls (d), widgets (w), panels (r),
      rightBar (bar)
{
    setupControl.addLanguageListener (*this);
}

// Leaves the listener list joined in the constructor, so that setupControl, which has to be alive
// here still, cannot call languageChanged on a destroyed object.
ToolbarWidgetsController::~ToolbarWidgetsController() { setupControl.removeLanguageListener (*this); }

// Reads the lit state of the panel buttons from the panels themselves. No notification is sent,
// because a JUCE button would answer it by running onClick: refreshing channelsButton would then
// toggle the sidebar.
void ToolbarWidgetsController::updateWindowToggles()
{
    // A panel that was never made (null) and a window that exists but is hidden both count as not
    // shown.
    const auto shown = [] (const auto& w)
    { return w != nullptr && w->isVisible(); };
    // A panel docked or pinned into the main window is shown as much as its window would be.
    widgets.mediaButton.setToggleState (shown (panels[PanelNames::mediaWindow]) || mediaControl.playerPinned, juce::dontSendNotification);
    // The dock counts as shown by existing at all; unlike the window, it is not asked whether it
    // is visible. The meter dock and the visualiser below follow the same rule.
    widgets.channelsButton.setToggleState (shown (panels[PanelNames::channelsWindow]) || panels[PanelNames::channelsDock] != nullptr, juce::dontSendNotification);
    widgets.metersButton.setToggleState (shown (panels[PanelNames::meterStripWindow]) || docks.meterDock != nullptr, juce::dontSendNotification);
    widgets.visualiserButton.setToggleState (shown (panels[PanelNames::visualiserWindow]) || rightBar.visualiser != nullptr, juce::dontSendNotification);
    widgets.padsButton.setToggleState (shown (panels[PanelNames::padWindow]) || padsControl.padDockShown, juce::dontSendNotification);
}

// Renews the help texts, then the update notice. The notice carries a version number, so it is
// rebuilt with its value here instead of through the table of installToolbarTooltips; with no
// version offered its text is left alone.
void ToolbarWidgetsController::helpSettingsApplied()
{
    installToolbarTooltips();
    if (update.offeredUpdateVersion.isNotEmpty())
        widgets.updateNoticeLabel.setText (helpTextWithValues ("update.available", update.offeredUpdateVersion, {}), juce::dontSendNotification);
}

// The theme button's label is refreshed separately because applyToolbarTexts does not touch it.
void ToolbarWidgetsController::languageChanged()
{
    applyToolbarTexts();
    themesControl.refreshThemeButtonLabel();
}

//==================================================================================================
void ToolbarWidgetsController::applyToolbarTexts()
{
    // These captions are set again on each language change, so a caption that needs translating
    // belongs here and not only in the button's declaration.
    widgets.padsButton.setButtonText (tr ("Pads"));
    widgets.mediaButton.setButtonText (tr ("Media"));
    widgets.channelsButton.setButtonText (tr ("Channels"));
    widgets.metersButton.setButtonText (tr ("Meters"));
    widgets.visualiserButton.setButtonText (tr ("Visualiser"));
    widgets.duckingButton.setButtonText (tr ("Ducking"));
    widgets.panicButton.setButtonText (tr ("Panic"));
    widgets.storeSceneButton.setButtonText (tr ("Store"));
    widgets.newSceneButton.setButtonText (tr ("New"));
    // The two short captions bypass tr: language 1 has its own pair, and any other value of
    // uiLanguage falls back to "Add" and "Del".
    widgets.addChannelButton.setButtonText (uiLanguage.load() == 1 ? "Tbh" : "Add");
    widgets.deleteChannelButton.setButtonText (uiLanguage.load() == 1 ? "Hps" : "Del");
    // This caption is a readout, not a fixed word. It is built from the link's current key, so a
    // language change in mid-session does not reset what the button shows.
    widgets.keyButton.setButtonText (TransposeLink::readout (tempoControl.transposeLink.getKey()));
}

// Wires the widgets group by group. The captions come first, and the calls that refresh a readout
// (updateDuckingButton, updateTransposeDisplay, uiZoomLabel) bring the widgets in line with the
// state their controllers already hold.
void ToolbarWidgetsController::setupToolbar()
{
    applyToolbarTexts();

    // Indicators and the first row of buttons.
    widgets.syncIndicator.setTooltip (tr ("Sync: INT = internal clock, EXT = MIDI Clock from a DAW or drum machine. Click to choose the port."));
    widgets.rateIndicator.setTooltip (tr ("Sample rate the audio device is running at. Click to choose a rate the hardware supports."));
    widgets.padsButton.setTooltip (tr ("Sample Pads: creates the \"Sample Pad\" channel (if missing) and opens the pad window"));
    // This tooltip stays for good, as channelsButton has no row in installToolbarTooltips. The
    // Ducking and key buttons do have rows, but with a null key, so their texts from this method
    // stay too.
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
    // A label has no click callback, so the frame listens for presses on it. The false limits this
    // to the label itself, leaving out any child components.
    widgets.updateNoticeLabel.addMouseListener (&frame, false);

    widgets.syncIndicator.onClick = [this]
    { tempoControl.showSyncMenu(); };
    widgets.rateIndicator.onClick = [this]
    { audioStatus.showSampleRateMenu(); };
    widgets.helpBalloonsButton.onClick = [this]
    {
        helpBalloonsEnabled = ! helpBalloonsEnabled;
        setupControl.applyHelpSettings (true);
    };
    widgets.padsButton.onClick = [this]
    {
        // The channel is made sure of before either view opens, so the pads have a mixer channel
        // by the time they appear. padsPinned, restored in restoreToolbarSettings, then decides
        // between the dock and the separate window.
        mixer.ensureSamplePadsChannel();
        if (padsControl.padsPinned)
            padsControl.showPadDock (true);
        else
            padsControl.showPadEditorWindow();
    };
    widgets.mediaButton.onClick = [this]
    {
        mixer.ensureMediaChannel();
        mediaControl.showRecorder (true);
    };
    // This handler and the next two only ask docks for the change. They do not set the button's
    // lit state, which updateWindowToggles derives from what is really shown.
    widgets.channelsButton.onClick = [this]
    { docks.toggleSidebar(); };
    widgets.metersButton.onClick = [this]
    { docks.showMeterStrip(); };
    widgets.visualiserButton.onClick = [this]
    { docks.showVisualiser(); };
    widgets.duckingButton.onClick = [this]
    {
        // JUCE buttons fire onClick for the right button as well. When takePopupPress claims the
        // press, the click ends here, so the right-click offered for mapping does not also flip
        // ducking. The key and tap buttons use the same guard, each with its own learner.
        if (! duckingLearn.takePopupPress())
            toggleDucking();
    };
    widgets.panicButton.onClick = [this]
    { learnHost.midiPanic(); };
    // The learner must be attached as a mouse listener to hear the presses that the guard in
    // onClick asks it about.
    widgets.duckingButton.addMouseListener (&duckingLearn, false);
    updateDuckingButton();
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
    // By the button's tooltip, 0 means back to the original key, not a step of nothing; -1 and 1
    // above move the key by one semitone.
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
    // Both start disabled and ignore clicks until setEnabled (true) is called on them.
    widgets.undoButton.setEnabled (false);
    widgets.redoButton.setEnabled (false);

    // The theme trio and the UI zoom.
    widgets.themePrevButton.setTitle (tr ("Previous theme"));
    // The trio and the zoom button have no row in installToolbarTooltips, so their titles and
    // tooltips are set only here. The arrows need a title in particular: a screen reader would
    // otherwise have just "<" or ">" to go by.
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
    // The three flags mean: no editing on a single click, editing on a double click, and a typed
    // value is kept, not discarded, when the field loses focus.
    widgets.tempoLabel.setEditable (false, true, false);
    // JUCE also calls onTextChange for setText unless dontSendNotification is passed, so code that
    // merely displays a tempo has to pass it or the value is handled as typed.
    widgets.tempoLabel.onTextChange = [this]
    { tempoControl.typedTempo(); };
    widgets.addChannelButton.onClick = [this]
    { mixer.showNewTrackWizard(); };
    for (auto* b : { &widgets.themePrevButton, &widgets.themeButton, &widgets.themeNextButton, &widgets.uiZoomButton, &widgets.scenePrevButton, &widgets.sceneNextButton,
                     &widgets.storeSceneButton, &widgets.newSceneButton, &widgets.tapButton, &widgets.addChannelButton, &widgets.deleteChannelButton })
        b->getProperties().set ("menuFont", true);
    widgets.statusLabel.setJustificationType (juce::Justification::centredLeft);
    widgets.statusLabel.addMouseListener (&frame, false);
    // A text that needs another width than the field has lays the window out again (the field
    // widens for a notice and narrows back after it); one that fits as it is changes nothing.
    widgets.statusLabel.onTextChanged = [this]
    {
        // The callback runs after the label has taken its new text, so getText already gives the
        // text to be measured.
        auto& label = widgets.statusLabel;
        const auto wanted = ToolbarGroups::statusWidthFor (label.getFont().getStringWidthFloat (label.getText()), ToolbarGroups::statusFieldMaxWidth);
        // Say the normal width is 200. A notice wanting 320 in a 200 label lays out, and so does
        // the short text after it, wanting 200 in a 320 label. A label squeezed to 150 that wants
        // 200 does not: neither figure exceeds 200, so a lack of room does not cause a new layout
        // at each text.
        if (wanted != label.getWidth() && (wanted > ToolbarGroups::statusFieldWidth || label.getWidth() > ToolbarGroups::statusFieldWidth))
            frame.resized();
    };
    widgets.ccLabel.setJustificationType (juce::Justification::centred);
}

//==================================================================================================
void ToolbarWidgetsController::updateDuckingButton()
{
    // The flag is read once, so fill and text always belong to the same state. For "on", the
    // orange is adjusted against a slightly lighter shade of the button colour, and the result
    // again against a slightly darker one. For "off", the text is the same white that keyFillUnder
    // was given to work against.
    const bool on = ProgramFlags::duckingEnabled.load();
    // Off, the key is the mute red, deepened where its white text would not read on it.
    widgets.duckingButton.setColour (juce::TextButton::buttonColourId, on ? juce::Colour (buttonBg) : keyFillUnder (juce::Colour (muteRed), juce::Colours::white));
    // The orange of "on" is kept where it reads on the theme's button colour and moved until it does
    // elsewhere (it was faint on the light and steel themes).
    const auto text = on ? readableOn (readableOn (juce::Colour (monoOrange), juce::Colour (buttonBg).brighter (0.06f)), juce::Colour (buttonBg).darker (0.08f))
                         : juce::Colour (0xffffffffu);
    // Both text colours get the same value, so the button's toggle state makes no difference to
    // the text.
    widgets.duckingButton.setColour (juce::TextButton::textColourOffId, text);
    widgets.duckingButton.setColour (juce::TextButton::textColourOnId, text);
}

// The flag is shared by the whole program, and the button does not watch it: code that stores it
// elsewhere has to call updateDuckingButton as well. Load and store are two separate steps, so
// toggling belongs on the message thread.
void ToolbarWidgetsController::toggleDucking()
{
    ProgramFlags::duckingEnabled.store (! ProgramFlags::duckingEnabled.load());
    updateDuckingButton();
}

//==================================================================================================
//==================================================================================================
void ToolbarWidgetsController::restoreToolbarSettings()
{
    // Null when there is no settings file, so each direct read below checks it. The pad values
    // come from the start-up record instead and need no check.
    auto* s = appProperties.get();
    padsControl.padsPinned = startupControl.startup.padsPinned;
    padsControl.padWinScale = startupControl.startup.padWinScale;
    toolbarControl.loadToolbarLayout();
    // The saved width is clamped, as the file may hold anything: -50 becomes 0, a value above
    // maxFocusWidth becomes maxFocusWidth, and a missing entry gives 0. Without a settings file
    // focusZoomWidth keeps the value it had.
    if (s != nullptr)
        stripsControl.focusZoomWidth = juce::jlimit (0, FrameZoom::maxFocusWidth, s->getIntValue ("focusZoomWidth", 0));

    // Added after the start-up look was applied, so restoring it never writes it back.
    Theme::addListener (&themesControl.themeWatcher);

    tempoControl.setSyncSource (s != nullptr ? s->getValue ("clockPort") : juce::String(), false);
}

//==================================================================================================
void ToolbarWidgetsController::installToolbarTooltips()
{
    // An external MIDI clock wins over the automatic tempo, which wins over the plain text. The
    // choice is made when this method runs, so the tooltip follows a change of tempo source only
    // at the next run.
    const char* tempoKey = ProgramFlags::tempoSource.load() == ProgramFlags::tempoFromMidiClock ? "h.tb.bpmExt"
                           : tempoControl.shownBpmAuto                                          ? "h.tb.bpmAuto"
                                                                                                : "h.tb.bpm";
    // One row per control, read by two passes: the first sets tooltips, the second accessible
    // titles and descriptions. A null key or title takes the control out of that pass only.
    struct Row
    {
        juce::Component& control;
        const char* key; // null: the control keeps its own tooltip
        const char* title; // null: no accessible title
    };
    // The title label stands for the logo; the menu buttons are hidden while the menu bar shows
    // the menus, but keep their texts for the toolbar that shows them.
    const Row rows[] = {
        { widgets.titleLabel, "h.tb.logo", "Zantu Mix" },
        { widgets.fileButton, "h.tb.file", "File menu" },
        { widgets.editButton, "h.tb.edit", "Edit menu" },
        { widgets.viewButton, "h.tb.view", "View menu" },
        { widgets.setupButton, "h.tb.setup", "Setup menu" },
        { widgets.helpButton, "h.tb.helpMenu", "Help menu" },
        { widgets.undoButton, "h.tb.undo", "Undo" },
        { widgets.redoButton, "h.tb.redo", "Redo" },
        { widgets.deleteChannelButton, "h.tb.del", "Delete channel" },
        { widgets.addChannelButton, "h.tb.add", "Add channel" },
        { widgets.scenePrevButton, "h.tb.scenePrev", "Previous scene" },
        { widgets.sceneNextButton, "h.tb.sceneNext", "Next scene" },
        { widgets.sceneBox, "h.tb.sceneBox", "Scene list" },
        { widgets.storeSceneButton, "h.tb.store", "Store scene" },
        { widgets.newSceneButton, "h.tb.new", "New scene" },
        { widgets.tapButton, "h.tb.tap", "Tap tempo" },
        { widgets.syncIndicator, "h.tb.sync", "Sync source" },
        { widgets.rateIndicator, "h.tb.samplerate", "Sample rate" },
        { widgets.padsButton, "h.tb.pads", "Sample pads" },
        { widgets.mediaButton, "h.tb.recorder", "Media window" },
        { widgets.metersButton, "h.tb.meters", "Meter strip window" },
        { widgets.visualiserButton, "h.tb.visualiser", nullptr },
        { widgets.aboutButton, "h.tb.about", "About" },
        { widgets.helpBalloonsButton, "h.tb.help", "Help tooltips on or off" },
        { widgets.ccLabel, "h.st.midi", "MIDI activity" },
        { widgets.updateNoticeLabel, "update.tip", "Update notice" },
        { widgets.panicButton, "h.tb.panic", "Panic: all notes off" },
        { widgets.tempoLabel, tempoKey, "Tempo in beats per minute" },
        { widgets.duckingButton, nullptr, "Ducking on or off" },
        { widgets.keyDownButton, nullptr, "Key down one note" },
        { widgets.keyButton, nullptr, "Current key" },
        { widgets.keyUpButton, nullptr, "Key up one note" },
        { widgets.cpuMeter, nullptr, "CPU load" },
    };

    // Component itself has no tooltip, hence the cast; a control that cannot take one is passed
    // over. A tooltip given in setupToolbar is overwritten here when its row has a key.
    for (const auto& row : rows)
        if (row.key != nullptr)
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&row.control))
                tip->setTooltip (helpText (row.key));
    // A tooltip window asks only the component directly under the mouse, which over the scene box
    // can be its inner label. The label therefore gets a copy, taken after the loop above so that
    // it is the new text.
    for (auto* child : widgets.sceneBox.getChildren())
        if (auto* field = dynamic_cast<juce::Label*> (child))
            field->setTooltip (widgets.sceneBox.getTooltip());

    // This pass follows the tooltips because the descriptions are copied from them. For a row with
    // a null key it picks up the text set in setupToolbar.
    for (const auto& row : rows)
    {
        // A row without a title is skipped altogether, so visualiserButton keeps its focus
        // behaviour and description as well as its title.
        if (row.title == nullptr)
            continue;
        row.control.setTitle (tr (row.title));
        // The CPU meter and the rate indicator take only the title; their click focus and
        // description are left as they are.
        if (&row.control == &widgets.cpuMeter || &row.control == &widgets.rateIndicator)
            continue;
        // A click on the toolbar leaves the keyboard focus where it was, so typing and shortcuts
        // carry on in the same place. Moving to the control with the keyboard is not affected.
        row.control.setMouseClickGrabsKeyboardFocus (false);
        // The read-only TooltipClient is enough here, since the text is only read. A screen
        // reader's user thus gets the same explanation as the tooltip shows.
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&row.control))
            row.control.setDescription (client->getTooltip());
    }

    // Help texts outside the toolbar are renewed by the same call: first the mixer strips, then
    // whatever listens through ZantuHelp.
    for (auto* strip : mixer.strips)
        strip->refreshHelpTexts();
    ZantuHelp::Listener::refreshAll();
}

//==================================================================================================
std::vector<juce::TextButton*> ToolbarWidgetsController::toolbarButtons()
{
    // The list is kept by hand, so a new button is not covered until it is added. Undo, redo, the
    // menu buttons and aboutButton are not in it, while panicButton is, although it never shows.
    // The pointers are borrowed from widgets and must not be deleted.
    return { &widgets.channelsButton, &widgets.helpBalloonsButton, &widgets.padsButton, &widgets.mediaButton, &widgets.metersButton, &widgets.visualiserButton,
             &widgets.duckingButton, &widgets.panicButton, &widgets.keyDownButton, &widgets.keyButton, &widgets.keyUpButton, &widgets.themePrevButton, &widgets.themeButton,
             &widgets.themeNextButton, &widgets.uiZoomButton, &widgets.scenePrevButton, &widgets.sceneNextButton, &widgets.storeSceneButton, &widgets.newSceneButton,
             &widgets.tapButton, &widgets.addChannelButton, &widgets.deleteChannelButton };
}

// Makes a flat menu title: both fills are transparent, so the frame's background shows through
// whether the button is on or off, and both sides count as connected to a neighbour. The text is
// passed through tr, so callers give the untranslated word. Calling it again for the same button
// does not add it twice, but does show it if it was hidden.
void ToolbarWidgetsController::setupMenuButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (tr (text));
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.getProperties().set ("menuFont", true);
    frame.addAndMakeVisible (button);
}

// Fills the account button's callbacks and schedules the start of the online part.
void ToolbarWidgetsController::setupAccountButton()
{
    widgets.accountButton.setName (tr ("Account"));
    auto& host = widgets.accountButton.host;
    // The general filling comes first; the callbacks assigned below would be lost if it ran after
    // them and set the same fields.
    online.fillAccountHost (host);
    host.updateText = [this]
    { return update.updateLine(); };
    // Signing in, rooms and devices share one action, so a change to this lambda changes all
    // three.
    host.signIn = host.openRooms = host.openDevices = [this]
    { online.setOrvixDock (true, false); };
    host.checkUpdates = [this]
    { update.checkForUpdates (true); };
    // A new label can need another width, so the frame lays itself out again.
    widgets.accountButton.onLabelChange = [this]
    { frame.resized(); };
    // Going online waits for accountTaskDelayMs instead of running during set-up. The task
    // captures this, so it must not be run once the controller is gone.
    delayedCalls.callTaskAfter (accountTaskDelayMs, [this]
                                { online.startOnline(); });
    frame.addAndMakeVisible (widgets.accountButton);
}
