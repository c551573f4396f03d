/*
 * Builds a fixed page of controls on three drawn panels and carries recording settings both ways
 * between those controls and a set of host callbacks. The page keeps no settings itself: a handler
 * passes the user's choice to the host, and refresh() reads the host back into the controls
 * without sending change messages. That happens once at the end of construction and then on a
 * timer while the page is on screen. Combo items carry their list position plus one as id, which
 * the handlers and refresh() both rely on. The window around the page owns it and stays alive when
 * closed.
 */
#include "hardware/ui/RecordingSetupWindow.h"

#include "ui/controls/WindowHost.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace
{
// headingColour is the text of the folder path on folderBackground; the headings themselves use
// textNormal from the look.
const juce::Colour headingColour (0xffd8d8dc), folderBackground (0xff101014), pageColour (0xff3f3f44),
    retroOnColour (0xff3fa03f), windowColour (0xff38383c);

// Restores `refreshing` also when a host callback throws.
struct RefreshScope
{
    // The earlier value is kept rather than assuming false, so a refresh nested in another one
    // leaves the flag set until the outer one ends.
    explicit RefreshScope (bool& flag) : target (flag), before (flag) { target = true; }
    ~RefreshScope() { target = before; }
    bool& target;
    bool before;
};

void drawPanel (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title)
{
    fillGlassPanel (g, bounds, 7.0f);
    // The panels follow the theme (light on Light and Arctic): so do the texts on them.
    const juce::Rectangle<int> titleArea (bounds.getX() + 14, bounds.getY() + 6, 300, 14);
    // The colour is chosen for the part of the panel that the title covers, so titleArea must be
    // the same rectangle the text is drawn in.
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, bounds, titleArea));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (title, titleArea, juce::Justification::centredLeft, true);
}

// The visible text may be as short as "On" or "Choose", so the title gives assistive technology a
// name that makes sense without the heading beside it.
void setUp (juce::Component& parent, juce::TextButton& button, const juce::String& text, const juce::String& title, const juce::String& tooltip)
{
    button.setButtonText (text);
    button.setTitle (title);
    button.setTooltip (tooltip);
    parent.addAndMakeVisible (button);
}
} // namespace

// Whole hours are shown as hours and the rest as minutes: 30 gives "30 minutes", 60 "1 hour", 90
// "90 minutes" and 240 "4 hours". Zero has to be tested first, because 0 % 60 is also 0 and would
// come out as "0 hours".
juce::String RecordingSetupWindow::Content::maxMinutesText (int minutes)
{
    if (minutes == 0)
        return tr ("No limit (until the disk is down to 20 GB free)");
    if (minutes % 60 != 0)
        return juce::String (minutes) + tr (" minutes");
    return juce::String (minutes / 60) + (minutes == 60 ? tr (" hour") : tr (" hours"));
}

// The parameter is moved from at once; its different name makes `host` mean the member throughout
// the body and the handlers. Callbacks that are called without a test must be filled beforehand:
// refresh() at the end already calls several of them, and an empty std::function throws when
// called.
RecordingSetupWindow::Content::Content (RecordingSetupHost recordingHost) : host (std::move (recordingHost))
{
    // This runs resized() at once, which sets the bounds and panels before any control is added;
    // adding a control later does not move it.
    setSize (width, height);
    addHeading (armedHeading, tr ("Armed channels"));
    addHeading (formatHeading, tr ("Recording format"));
    addHeading (maxTimeHeading, tr ("Maximum record time"));
    addHeading (folderHeading, tr ("Recording folder"));
    addHeading (retroHeading, tr ("Keep the last 5 minutes"));
    addHeading (outputHeading, tr ("Media output"));

    retroNote.setText (tr ("Always listening. Save it with a right-click on REC in the Media window."), juce::dontSendNotification);
    retroNote.setFont (juce::Font (12.0f));
    retroNote.setColour (juce::Label::textColourId, juce::Colour (textDim));
    retroNote.setJustificationType (juce::Justification::centredRight);
    retroNote.setAccessible (false);
    retroNote.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (retroNote);

    sourceCombo.setTitle (tr ("Recording source"));
    sourceCombo.setTooltip (tr ("The signal the Recorder and Retrospective Record listen to: the Master, or one channel."));
    sourceCombo.onChange = [this]
    {
        // getSelectedId() is 0 when nothing is selected, so ids start at 1 and id n stands for
        // sourceIds[n - 1].
        const int n = sourceCombo.getSelectedId();
        if (n >= 1 && n <= (int) sourceIds.size())
            host.setSource (sourceIds[(size_t) n - 1]);
    };
    addAndMakeVisible (sourceCombo);

    // Both groups share one parent, and JUCE switches off siblings with the same group id, so the
    // two ids must differ for file layout and format to be chosen separately.
    for (auto* b : { &perChannelButton, &stereoButton })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (multitrackGroup);
    }
    for (auto* b : { &wav32Button, &wav24Button, &aiffButton })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (formatGroup);
    }
    setUp (*this, perChannelButton, tr ("One file per channel"), tr ("Armed channels: one file per channel"),
           tr ("Every armed channel (REC key of the channel) is recorded to its own file, named after the channel."));
    setUp (*this, stereoButton, tr ("One stereo file"), tr ("Armed channels: one stereo file"),
           tr ("The armed channels are mixed into one stereo file. Nothing armed = the Master is recorded."));
    setUp (*this, wav32Button, tr ("WAV (32 bit float)"), tr ("Recording format WAV 32 bit float"),
           tr ("Record to a WAV file, 32 bit float (retrospective takes and Sample Pads)."));
    setUp (*this, wav24Button, tr ("WAV (24 bit)"), tr ("Recording format WAV 24 bit"), tr ("Record to a WAV file, 24 bit."));
    setUp (*this, aiffButton, tr ("AIFF (24 bit)"), tr ("Recording format AIFF 24 bit"), tr ("Record to an AIFF file, 24 bit."));
    perChannelButton.onClick = [this]
    {
        // Switching one radio button on also sends a click for the one that goes off; the toggle
        // state test lets only the chosen button speak to the host.
        if (! refreshing && host.setMultitrack != nullptr && perChannelButton.getToggleState())
            host.setMultitrack (true);
    };
    stereoButton.onClick = [this]
    {
        if (! refreshing && host.setMultitrack != nullptr && stereoButton.getToggleState())
            host.setMultitrack (false);
    };
    wav32Button.onClick = [this]
    {
        if (refreshing || ! wav32Button.getToggleState())
            return;
        // Three buttons stand for two host settings. A WAV button writes both, the sample width
        // and then the file type, while the AIFF button changes only the file type and leaves the
        // stored width alone.
        if (host.set32BitFloat != nullptr)
            host.set32BitFloat (true);
        host.setFormatAif (false);
    };
    wav24Button.onClick = [this]
    {
        if (refreshing || ! wav24Button.getToggleState())
            return;
        if (host.set32BitFloat != nullptr)
            host.set32BitFloat (false);
        host.setFormatAif (false);
    };
    aiffButton.onClick = [this]
    {
        if (! refreshing && aiffButton.getToggleState())
            host.setFormatAif (true);
    };

    // The choices are a plain list, not a callback, so the items are filled once here and keep
    // their ids for the life of the page.
    for (size_t i = 0; i < host.maxMinutesChoices.size(); ++i)
        maxTimeCombo.addItem (maxMinutesText (host.maxMinutesChoices[i]), (int) i + 1);
    maxTimeCombo.setTitle (tr ("Maximum record time"));
    maxTimeCombo.setTooltip (tr ("The longest take of the Recorder. The disk keeps 20 GB free in any case."));
    maxTimeCombo.onChange = [this]
    {
        const int n = maxTimeCombo.getSelectedId();
        if (n >= 1 && ! refreshing && n <= (int) host.maxMinutesChoices.size())
            host.setMaxMinutes (host.maxMinutesChoices[(size_t) n - 1]);
    };
    addAndMakeVisible (maxTimeCombo);

    folderLabel.setColour (juce::Label::textColourId, headingColour);
    folderLabel.setColour (juce::Label::backgroundColourId, folderBackground);
    folderLabel.setFont (juce::Font (13.0f));
    folderLabel.setBorderSize (juce::BorderSize<int> (0, 8, 0, 8));
    folderLabel.setTitle (tr ("Recording folder"));
    folderLabel.setTooltip (tr ("Where the recordings are saved."));
    addAndMakeVisible (folderLabel);

    setUp (*this, chooseButton, tr ("Choose"), tr ("Choose the recording folder"), tr ("Choose another folder for the recordings."));
    chooseButton.onClick = [this]
    { host.chooseFolder(); };
    setUp (*this, showFolderButton, tr ("Show Recording Folder"), tr ("Show the recording folder"),
           tr ("Opens the recording folder in the file manager."));
    showFolderButton.onClick = [this]
    {
        // The folder is asked for at the click, so one changed since the last refresh is the one
        // created and shown.
        const auto folder = host.getFolder();
        if (! folder.isDirectory())
            folder.createDirectory(); // a failure still reveals what is there
        if (host.revealFolder != nullptr)
            host.revealFolder (folder);
        else
            WindowHost::revealInFileManager (folder);
    };

    retroToggle.setClickingTogglesState (true);
    setUp (*this, retroToggle, tr ("On"), tr ("Retrospective Record, keeps the last 5 minutes"),
           tr ("Always listening: the last 5 minutes can be saved after they happened."));
    retroToggle.onClick = [this]
    {
        // The toggle has already flipped when this runs, so the text can follow at once instead of
        // waiting for the next timer tick.
        const bool on = retroToggle.getToggleState();
        setRetroText (on);
        if (! refreshing)
            host.setRetroRecord (on);
    };

    setUp (*this, outputsButton, tr ("Choose the outputs"), tr ("Media output"),
           tr ("Where the Media plays: only through a channel (INPUT Media), or also to hardware outputs."));
    outputsButton.onClick = [this]
    { showOutputsMenu(); };

    // The controls get their first values here, because the timer's first tick comes only after
    // refreshMs and is ignored while the page is not showing.
    refresh();
    startTimer (refreshMs);
}

RecordingSetupWindow::Content::~Content()
{
    // The Timer base outlives the members during destruction, so ticks are ended while host and
    // the controls still exist.
    stopTimer();
}

void RecordingSetupWindow::Content::addHeading (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    // The controls carry their own accessible titles, so a heading read out as well would only
    // repeat them.
    label.setAccessible (false);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void RecordingSetupWindow::Content::setRetroText (bool on)
{
    const auto text = on ? tr ("On") : tr ("Off");
    if (retroToggle.getButtonText() != text)
    {
        retroToggle.setButtonText (text);
        retroToggle.repaint();
    }
}

void RecordingSetupWindow::Content::showOutputsMenu()
{
    auto menu = host.outputsMenu();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The menu is answered after this method has returned, when the page may be gone, so the
    // callback holds a SafePointer rather than `this`. A result of 0 means the menu was dismissed
    // and is not passed on.
    juce::Component::SafePointer<Content> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&outputsButton).withStandardItemHeight (30), [safe] (int result)
                        {
                            if (safe != nullptr && result > 0)
                                safe->host.outputChosen (result); });
}

void RecordingSetupWindow::Content::timerCallback()
{
    // isShowing() is false while the window is hidden, so a closed page does not question the
    // host; it catches up at the first tick after it is shown again.
    if (isShowing())
        refresh();
}

void RecordingSetupWindow::Content::refresh()
{
    // While this scope lasts, handlers that test `refreshing` do not write back to the host what
    // has just been read from it.
    RefreshScope scope (refreshing);

    const auto items = host.sourceItems();
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back (item.second);
    if (ids != sourceIds)
    {
        sourceIds = ids;
        sourceCombo.clear (juce::dontSendNotification);
        // An item without a name is left out but still uses up its number, so ids stay in step
        // with sourceIds. With the second of three names empty the combo holds ids 1 and 3, and 3
        // still leads to sourceIds[2].
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].first.isNotEmpty())
                sourceCombo.addItem (items[i].first, (int) i + 1);
    }
    const auto source = std::find (sourceIds.begin(), sourceIds.end(), host.getSource());
    // A source found at position 2 selects id 3; one that is not in the list shows id 1 without
    // telling the host.
    sourceCombo.setSelectedId (source != sourceIds.end() ? (int) (source - sourceIds.begin()) + 1 : 1, juce::dontSendNotification);

    const bool multitrack = host.getMultitrack != nullptr && host.getMultitrack();
    perChannelButton.setToggleState (multitrack, juce::dontSendNotification);
    stereoButton.setToggleState (! multitrack, juce::dontSendNotification);
    perChannelButton.setEnabled (host.setMultitrack != nullptr);

    const bool aif = host.formatIsAif();
    const bool f32 = host.get32BitFloat == nullptr || host.get32BitFloat();
    // AIFF outranks the width: with aif and f32 both true only the AIFF button is on, so exactly
    // one of the three is on in every case.
    wav32Button.setToggleState (! aif && f32, juce::dontSendNotification);
    wav24Button.setToggleState (! aif && ! f32, juce::dontSendNotification);
    aiffButton.setToggleState (aif, juce::dontSendNotification);

    const auto& choices = host.maxMinutesChoices;
    const auto minutes = std::find (choices.begin(), choices.end(), host.getMaxMinutes());
    // A limit that is not among the choices, say 45 with 0, 30, 60, 120 and 240, shows the first
    // item while the host keeps its value.
    maxTimeCombo.setSelectedId (minutes != choices.end() ? (int) (minutes - choices.begin()) + 1 : 1, juce::dontSendNotification);

    const auto path = host.getFolder().getFullPathName();
    if (folderLabel.getText() != path)
        folderLabel.setText (path, juce::dontSendNotification);

    const bool retro = host.getRetroRecord();
    retroToggle.setToggleState (retro, juce::dontSendNotification);
    setRetroText (retro);
    retroToggle.setColour (juce::TextButton::buttonOnColourId, retroOnColour);
}

void RecordingSetupWindow::Content::resized()
{
    const int w = getWidth();
    // The common right edge of the panel contents: 610 at the fixed width of 640, with the
    // controls starting at left = 220.
    const int right = w - 30;
    recorderPanel = { 16, 16, w - 32, 168 };
    const int left = recorderPanel.getX() + 204;
    const int px = recorderPanel.getX() + 14;

    // Rows are 34 apart from 40 on, just under the title drawn at 22 to 36. Controls are 30 high
    // and sit 2 lower than their 34 high headings, which centres them on the same line.
    armedHeading.setBounds (30, 40, 190, 34);
    // The second width is what the first one leaves, so rounding opens no gap: 390 gives 195 and
    // 195, and 391 would give 195 and 196.
    const int d = right - left, h = std::min (d, d / 2);
    perChannelButton.setBounds (left, 42, h, 30);
    stereoButton.setBounds (left + h, 42, d - h, 30);

    formatHeading.setBounds (px, 74, 190, 34);
    // Two fifths go to the first button and the rest is halved, so 390 becomes 156, 117 and 117.
    const int f = right - left, a = std::min (f, 2 * f / 5), b = std::min (f - a, (f - a) / 2);
    wav32Button.setBounds (left, 76, a, 30);
    wav24Button.setBounds (left + a, 76, b, 30);
    aiffButton.setBounds (left + a + b, 76, f - a - b, 30);

    maxTimeHeading.setBounds (px, 108, 190, 34);
    maxTimeCombo.setBounds (left, 110, right - left, 30);

    folderHeading.setBounds (px, 142, 190, 34);
    const int c = std::min (100, right - left);
    chooseButton.setBounds (right - c, 144, c, 30);
    // The path gets what the button and a gap of 8 leave, 282 of 390; the inner minimum keeps the
    // width from going negative when less than 8 remains.
    folderLabel.setBounds (left, 144, (right - left - c) - std::min (8, right - left - c), 30);

    // Each panel hangs on the bottom of the one before, so a taller recorder panel pushes the rest
    // down and `height` must grow with it. The tops are now 196 and 274, and the last button ends
    // at 382 of 408.
    retroPanel = { 16, recorderPanel.getBottom() + 12, w - 32, 66 };
    retroHeading.setBounds (30, retroPanel.getY() + 24, 190, 34);
    retroToggle.setBounds (retroPanel.getX() + 204, retroPanel.getY() + 26, 70, 30);
    // 42 is the gap of 12 before the note plus the margin of 30 after it: 640 - 290 - 42 = 308, so
    // the text ends at 610 like the controls above.
    retroNote.setBounds (retroToggle.getRight() + 12, retroPanel.getY() + 24, w - retroToggle.getRight() - 42, 34);

    playerPanel = { 16, retroPanel.getBottom() + 12, w - 32, 66 };
    outputHeading.setBounds (30, playerPanel.getY() + 24, 190, 34);
    outputsButton.setBounds (playerPanel.getX() + 204, playerPanel.getY() + 26, right - (playerPanel.getX() + 204), 30);
    showFolderButton.setBounds (w - 206, playerPanel.getBottom() + 12, 190, 30);
    sourceCombo.setBounds ({}); // kept in step, given no room
}

void RecordingSetupWindow::Content::paint (juce::Graphics& g)
{
    // The panel rectangles were stored by resized(), so a change of layout there moves the drawn
    // frames as well.
    g.fillAll (pageColour);
    drawPanel (g, recorderPanel, readableTitle (tr ("RECORDER")));
    drawPanel (g, retroPanel, readableTitle (tr ("RETROSPECTIVE RECORD")));
    drawPanel (g, playerPanel, readableTitle (tr ("PLAYER")));
}

//==================================================================================================
RecordingSetupWindow::RecordingSetupWindow (RecordingSetupHost host)
    : juce::DocumentWindow (tr ("Recording"), windowColour, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    // The page has already set its size, and `true` fits the window to it. The window now owns the
    // page and deletes it.
    setContentOwned (new Content (std::move (host)), true);
    setResizable (false, false);
}

RecordingSetupWindow::~RecordingSetupWindow() = default;

RecordingSetupWindow::Content* RecordingSetupWindow::getSetupContent() const
{
    return dynamic_cast<Content*> (getContentComponent());
}

void RecordingSetupWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (! isVisible())
        return;
    // JUCE calls this before the native window is on screen, and a component cannot take the focus
    // until it is showing. The request therefore waits for the message loop, and the SafePointer
    // covers a window deleted in the meantime.
    juce::Component::SafePointer<RecordingSetupWindow> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe != nullptr)
                                             if (auto* content = safe->getSetupContent())
                                                 content->perChannelButton.grabKeyboardFocus(); });
}

bool RecordingSetupWindow::keyPressed (const juce::KeyPress& key)
{
    // Command is Control here: Ctrl+W with Alt up (Shift does not matter).
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    if ((code == 'w' || code == 'W') && mods.isCommandDown() && ! mods.isAltDown())
    {
        closeButtonPressed();
        return true;
    }
    // Other keys are reported as unused without asking the base class.
    return false;
}

void RecordingSetupWindow::closeButtonPressed()
{
    // Hiding keeps the page and its timer alive, whose ticks then do nothing.
    setVisible (false);
}
