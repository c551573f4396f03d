// The pad dock's construction, layout, painting, timer, key learn, recording
// and More menu.

#include "pads/ui/PadDock.h"

#include "common/base/DataFolders.h"
#include "pads/PadKitFile.h"
#include "pads/PadKitJson.h"
#include "pads/PadPalette.h"
#include "pads/ui/PadImportDialog.h"
#include "pads/ui/PadKeyConflict.h"
#include "pads/ui/PadKitChoosers.h"
#include "pads/ui/PadStopMenu.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/KeyFill.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shows the kit as a scrolling column of pad rows under a button header and above a panel with
// recording, switches and master volume. Edits from the controls go into the shared kit and are
// reported through changed(); in the other direction a timer polls the kit and refresh() copies
// its values into the controls, with notifications off or under the syncingKnob flag so that
// nothing is written back. Recording is a state machine in kit.recState: the button starts it or
// requests the stop, and the timer collects the finished take. Menus and choosers answer later
// through safe pointers to the dock.
constexpr float knobFollowDb = 0.05f;
constexpr float silentReadoutDb = -95.5f, showPlusAboveDb = 0.04f;
constexpr int fullRefreshAfterTicks = 6;
constexpr int headerButtonWidth = 28, headerY = 7, sideMargin = 6;
constexpr int recordWide = 52, recordNarrow = 44, sourceWidth = 26, statusWidth = 52, normWidth = 50, velWidth = 44,
              switchGap = 4, masterLabelWidth = 64, dbWide = 64, dbNarrow = 52, knobSlot = 28, knobSize = 22;

/** The accent with each component divided by 1.4, for the switches' on state. */
juce::Colour darkAccent()
{
    const auto a = juce::Colour (accentBlue);
    // The quotient is cut to a whole number and cannot exceed the input, so it fits the byte: 255
    // / 1.4 = 182.1 becomes 182.
    const auto dark = [] (juce::uint8 v)
    { return (juce::uint8) (int) ((float) v / 1.4f); };
    return juce::Colour (dark (a.getRed()), dark (a.getGreen()), dark (a.getBlue()), a.getAlpha());
}

void describe (juce::Component& c, const juce::String& title, const juce::String& description)
{
    c.setTitle (title);
    c.setDescription (description);
    // Title and description serve screen readers on any component; the same text becomes a tooltip
    // just on those that can hold one.
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
        tip->setTooltip (description);
}

void announce (const juce::String& text)
{
    A11y::announce (text, A11y::defaultPriority);
}

int upperKey (int code)
{
    // Letters are stored in one case so that comparing key codes finds duplicates: 'q' (113)
    // becomes 'Q' (81). Other codes pass unchanged.
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}
} // namespace

void PadDock::Content::paintOverChildren (juce::Graphics& g)
{
    // Runs after the child rows are drawn, so the painter's marks lie on top of them.
    if (overlayPainter)
        overlayPainter (g);
}

// The kit is held by reference and must outlive the dock. The three callbacks may be empty; each
// is tested when its button is pressed. Rows are made after the other controls, and the timer
// starts last because its callback walks the rows.
PadDock::PadDock (SamplePads& k, std::function<void()> pin, std::function<void()> editor, std::function<void()> hide)
    : takeFiles ([]
                 { return PadRecording::TakeFiles { recordingFolder(), PadRecording::SampleFormat::float32 }; }),
      kit (k),
      onPinButton (std::move (pin)),
      onEditorButton (std::move (editor)),
      onHideButton (std::move (hide)),
      stopButton (tr ("Stop all pads"), PadIcon::Stop),
      editorButton (tr ("Open the pad editor"), PadIcon::Grid),
      pinButton (tr ("Unpin from the mixer"), PadIcon::Unpin),
      hideButton (tr ("Hide the Sample Pads"), PadIcon::Close),
      moreButton ("More", PadIcon::More),
      sourceButton (tr ("Record source"), PadIcon::ChevronDown)
{
    setTitle (tr ("Sample Pads"));
    setDescription (tr ("The Sample Pads as a listing, at the right of the master channel"));
    setWantsKeyboardFocus (false);
    // An opaque component promises to cover its whole area; paint() keeps this by starting with
    // fillAll.
    setOpaque (true);

    titleLabel.setText (tr ("SAMPLE PADS"), juce::dontSendNotification);
    auto titleFont = juce::Font (13.0f, juce::Font::bold);
    titleFont.setExtraKerningFactor (0.12f);
    titleLabel.setFont (titleFont);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    // Clicks on the label's text reach the dock beneath it, as if the label were not there.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    const auto header = [this] (PadIconButton& button, std::function<void()> onClick)
    {
        button.setWantsKeyboardFocus (true);
        button.onClick = std::move (onClick);
        addAndMakeVisible (button);
    };
    describe (stopButton, tr ("Stop all pads"), tr ("Stops every pad that is playing. Right-click: MIDI Learn (note or CC)."));
    // Sets a flag in the kit and returns; no pad is stopped in this call.
    header (stopButton, [this]
            { kit.stopAll.store (true); });
    stopButton.onRightClick = [this]
    { showStopMidiMenu (kit); };
    header (editorButton, [this]
            {
                if (onEditorButton)
                    onEditorButton(); });
    header (pinButton, [this]
            {
                if (onPinButton)
                    onPinButton(); });
    describe (hideButton, tr ("Hide the Sample Pads"), tr ("Hides the listing (View > Sample Pads shows it again)"));
    header (hideButton, [this]
            {
                if (onHideButton)
                    onHideButton(); });
    describe (moreButton, "More", tr ("Load or save a pad kit, open the pad editor"));
    header (moreButton, [this]
            { showMoreMenu(); });
    describe (sourceButton, tr ("Record source"), tr ("Chooses what is recorded: the signal of a channel or a bus"));
    header (sourceButton, [this]
            { showSourceMenu (false); });

    // Gives the pin and editor buttons their docked texts and visibility. The dock has no width
    // yet, so setInWindow skips the layout.
    setInWindow (false);

    const auto kitSwitch = [this] (juce::TextButton& button, const juce::String& text, const juce::String& title,
                                   const juce::String& tip, std::atomic<bool>& field)
    {
        button.setButtonText (text);
        describe (button, title, tip);
        button.setClickingTogglesState (true);
        // Set without notification: this copies the kit's state into the button and is no edit to
        // report.
        button.setToggleState (field.load(), juce::dontSendNotification);
        // The handler keeps references to the button and the kit's atomic flag, which is why both
        // must be long-lived objects and not locals of the constructor.
        button.onClick = [this, &button, &field]
        {
            field.store (button.getToggleState());
            changed();
        };
        addAndMakeVisible (button);
    };
    kitSwitch (velocityButton, tr ("Vel"), tr ("Velocity sensitive"),
               tr ("Velocity sensitive: MIDI velocity / CC value sets the pad level. Off = always full level."), kit.velocity);
    kitSwitch (normalizeButton, tr ("Norm"), tr ("Auto normalize"),
               tr ("Auto normalize: every sample plays at a -1 dBFS peak (pad gain still applies). Not destructive."), kit.normalize);

    recordButton.setButtonText (tr ("Rec"));
    describe (recordButton, tr ("Record into the selected pad"),
              tr ("Records the chosen source (a channel or bus) into the selected pad. Press again to stop; the silence at the start and end is trimmed."));
    // The button flips its state before onClick runs, so recordClicked reads the state the user
    // has just asked for.
    recordButton.setClickingTogglesState (true);
    recordButton.onClick = [this]
    { recordClicked(); };
    addAndMakeVisible (recordButton);

    applySwitchColours();

    statusLabel.setFont (juce::Font (13.0f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    statusLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLabel);

    masterLabel.setText (tr ("MASTER"), juce::dontSendNotification);
    auto masterFont = juce::Font (13.0f);
    masterFont.setExtraKerningFactor (0.08f);
    masterLabel.setFont (masterFont);
    masterLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    masterLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (masterLabel);

    masterDbLabel.setFont (juce::Font (13.0f));
    masterDbLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    masterDbLabel.setJustificationType (juce::Justification::centredRight);
    masterDbLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (masterDbLabel);

    masterKnob.setTitle (tr ("Sample Pads master volume"));
    masterKnob.setTooltip (tr ("Master volume of the Sample Pads (all pads together). Double-click = 0 dB."));
    // A gain that is not finite shows as 0 dB; others are held to the knob's range. onValueChange
    // is assigned after this, so the initial value is not reported as a change.
    masterKnob.setLevel (std::isfinite (kit.masterGain) ? juce::jlimit (masterKnob.getMinimum(), masterKnob.getMaximum(), kit.masterGain) : 0.0f);
    masterKnob.onValueChange = [this] (float v)
    {
        // While refresh() moves the knob the flag is set and the kit is left alone; the readout
        // below is updated either way.
        if (! syncingKnob)
        {
            const float db = std::isfinite (v) ? juce::jlimit (-96.0f, 6.0f, v) : 0.0f;
            // The gain is kept twice, in dB for the controls and as a linear factor in an atomic.
            // Code that changes one must change the other, or the display and the factor drift
            // apart.
            kit.masterGain = db;
            kit.masterGainLinear.exchange (PadKitJson::gainFromDb (db));
            changed();
        }
        updateMasterLabel();
    };
    addAndMakeVisible (masterKnob);
    updateMasterLabel();

    // False leaves ownership with the dock: content is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&content, false);
    // A vertical bar but no horizontal one, and no scrolling in a direction whose bar is off.
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    // Row i stands for pad i, an order the layout and scrollToRow rely on. The rows are held by
    // pointer, so their addresses stay valid while the vector grows.
    for (int i = 0; i < SamplePads::numPads; ++i)
    {
        auto row = std::make_unique<PadListButton> (kit, i);
        row->updateAccessibleText();
        wireRow (*row);
        content.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    startTimer (timerIntervalMs);
}

// Clears the shared alive flag first, so that whoever holds it can tell the dock is going, then
// stops the timer and drops the painter before the members are destroyed.
PadDock::~PadDock()
{
    *alive = false;
    stopTimer();
    content.overlayPainter = nullptr;
}

void PadDock::changed()
{
    if (kit.onChange)
        kit.onChange();
}

// Switches between the floating window (true) and the place beside the mixer (false). The pin
// button shows the opposite action each time, the editor button appears in the window and the hide
// button in the dock.
void PadDock::setInWindow (bool w)
{
    inWindow = w;
    pinButton.icon = w ? PadIcon::Pin : PadIcon::Unpin;
    if (w)
    {
        describe (pinButton, tr ("Pin to the mixer"), tr ("Moves the Sample Pads to the right of the master channel"));
        describe (editorButton, tr ("Show the grid"), tr ("Brings the grid with the pads back into this window"));
    }
    else
    {
        describe (pinButton, tr ("Unpin from the mixer"), tr ("Makes the Sample Pads a floating window again"));
        describe (editorButton, tr ("Open the pad editor"), tr ("Opens the pad window with the pads, Start and End, Choke, MIDI and the kit"));
    }
    editorButton.setVisible (w);
    hideButton.setVisible (! w);
    hideButton.icon = PadIcon::Close;
    stopButton.icon = PadIcon::Stop;
    moreButton.icon = PadIcon::More;
    describe (hideButton, tr ("Hide the Sample Pads"), tr ("Hides the listing (View > Sample Pads shows it again)"));
    describe (stopButton, tr ("Stop all pads"), tr ("Stops every pad that is playing. Right-click: MIDI Learn (note or CC)."));
    describe (moreButton, "More", tr ("Load or save a pad kit, open the pad editor"));
    // The icons are plain members, so assigning them does not redraw the buttons.
    for (auto* button : { &pinButton, &editorButton, &hideButton })
        button->repaint();
    // The set of visible header buttons has changed, so the header is laid out again, unless the
    // dock has no size yet.
    if (getWidth() > 0)
        resized();
}

juce::String PadDock::masterText (float g)
{
    // The knob's lowest value of -96 dB falls under the limit and reads "-inf", as does a value
    // that is not finite. 3 gives "+3.0 dB" and -6 gives "-6.0 dB"; an exact 0 gets no plus.
    if (! std::isfinite (g) || g <= silentReadoutDb)
        return "-inf";
    return (g > showPlusAboveDb ? "+" : "") + juce::String (g, 1) + " dB";
}

void PadDock::updateMasterLabel()
{
    masterDbLabel.setText (masterText (kit.masterGain), juce::dontSendNotification);
}

// Copies the kit's present values into the controls, for changes made elsewhere. The timer calls
// it regularly, so it must not report edits itself.
void PadDock::refresh()
{
    for (auto& row : rows)
        row->updateAccessibleText();
    // The negated test is deliberate in effect: a NaN gain fails every comparison, so it enters
    // the branch and the knob goes to 0 dB. Differences up to 0.05 dB leave the knob where it is.
    if (! (std::abs (masterKnob.getLevel() - kit.masterGain) <= knobFollowDb))
    {
        // The former value is restored instead of false, so a call made while the flag is already
        // set does not clear it too early.
        const bool was = syncingKnob;
        syncingKnob = true;
        masterKnob.setLevel (std::isfinite (kit.masterGain) ? juce::jlimit (masterKnob.getMinimum(), masterKnob.getMaximum(), kit.masterGain) : 0.0f);
        syncingKnob = was;
    }
    updateMasterLabel();
    velocityButton.setToggleState (kit.velocity.load(), juce::dontSendNotification);
    normalizeButton.setToggleState (kit.normalize.load(), juce::dontSendNotification);
    applySwitchColours();
}

void PadDock::applySwitchColours()
{
    // The look draws a toggle's own on colour only for buttons that keep their colours; the off
    // fill is the theme's, read again here so that a theme change reaches it. The off text is
    // left to the theme, which the look makes readable on the key.
    for (auto* button : { &velocityButton, &normalizeButton, &recordButton })
    {
        button->getProperties().set ("keepColours", true);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonBg));
        button->removeColour (juce::TextButton::textColourOffId);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
    // The lit fills are deepened where the white text would not read on them (a bright accent,
    // the mute red).
    const auto white = juce::Colours::white;
    velocityButton.setColour (juce::TextButton::buttonOnColourId, keyFillUnder (darkAccent(), white));
    normalizeButton.setColour (juce::TextButton::buttonOnColourId, keyFillUnder (darkAccent(), white));
    recordButton.setColour (juce::TextButton::buttonOnColourId, keyFillUnder (juce::Colour (muteRed), white));
}

//==================================================================================================
// Layout and painting.

void PadDock::resized()
{
    const int w = getWidth(), h = getHeight();

    // Header: buttons from the right end, the title in what remains.
    const int buttonHeight = std::max (0, std::min (h, headerHeight) - 2 * headerY);
    // left and right enclose the space still free. When the dock is narrower than both margins
    // they start equal, and the widths below come out as 0, not negative.
    int left = sideMargin, right = sideMargin + std::max (0, w - 2 * sideMargin);
    const auto takeRight = [&] (juce::Component& c, bool shown)
    {
        if (! shown)
        {
            // Empty bounds take no header space, so the next button moves up to the right.
            c.setBounds ({});
            return;
        }
        const int bw = std::min (right - left, headerButtonWidth);
        right -= bw;
        c.setBounds (right, headerY, bw, buttonHeight);
    };
    // The calls run from the right edge inwards. Docked at a width of 200, More starts at 166,
    // Hide at 138, Pin at 110 and Stop at 82.
    takeRight (moreButton, true);
    takeRight (hideButton, ! inWindow);
    takeRight (pinButton, true);
    takeRight (editorButton, inWindow);
    takeRight (stopButton, true);
    const int remaining = right - left;
    // The text starts 6 px inside the free space, so the width loses the same 6: with Stop at 82,
    // remaining is 76 and the title runs from 12 to 82, ending at the button.
    titleLabel.setBounds (12, headerY, std::max (0, remaining - 6), buttonHeight);
    titleLabel.setVisible (remaining >= titleMinWidth);

    // Bottom panel.
    const int bp = std::min (h, bottomHeight);
    const int m = w >= wideWidth ? 1 : 0;
    // Side margins are 10 px from wideWidth up and 6 px below it, on both sides: at a width w the
    // inner area is w - 20 or w - 12.
    juce::Rectangle<int> inner (sideMargin + 4 * m, h - bp + 6, std::max (0, w - 12 - 8 * m), std::max (0, bp - 12));
    const int iw = inner.getWidth();
    const bool full = w >= fullWidth;

    auto first = inner.removeFromTop (std::min (30, inner.getHeight()));
    const int r = first.getHeight();
    // Keeps 2 px free above and below: in a row 30 high the buttons are 26 high. The clamps keep
    // the height from going negative when the dock is very low.
    const auto inset = [r] (juce::Rectangle<int> area)
    { return area.withTrimmedTop (std::min (2, r)).withHeight (std::max (0, r - 4)); };
    recordButton.setBounds (inset (first.removeFromLeft (std::min (iw, m == 1 ? recordWide : recordNarrow))));
    sourceButton.setBounds (first.removeFromLeft (std::min (first.getWidth(), sourceWidth)));
    // Below fullWidth these four are hidden and receive no new bounds; Rec, the source button, the
    // master knob and its readout remain.
    velocityButton.setVisible (full);
    normalizeButton.setVisible (full);
    statusLabel.setVisible (full);
    masterLabel.setVisible (full);
    if (full)
    {
        statusLabel.setBounds (first.removeFromLeft (std::min (first.getWidth(), statusWidth)));
        // Taken from the right end, so Norm stands outermost, then the gap, then Vel to its left.
        normalizeButton.setBounds (inset (first.removeFromRight (std::min (first.getWidth(), normWidth))));
        first.removeFromRight (std::min (first.getWidth(), switchGap));
        velocityButton.setBounds (inset (first.removeFromRight (std::min (first.getWidth(), velWidth))));
    }

    inner.removeFromTop (std::min (2, inner.getHeight()));
    auto second = inner;
    if (full)
        masterLabel.setBounds (second.removeFromLeft (std::min (iw, masterLabelWidth)));
    // The readout is cut off before the knob's slot, so in a tight row the readout keeps its width
    // and the knob's slot shrinks.
    masterDbLabel.setBounds (second.removeFromRight (std::min (second.getWidth(), m == 1 ? dbWide : dbNarrow)));
    const auto slot = second.removeFromLeft (std::min (second.getWidth(), knobSlot));
    masterKnob.setBounds (juce::Rectangle<int> (knobSize, knobSize).withCentre (slot.getCentre()));

    // The listing.
    viewport.setBounds (0, headerHeight, w, std::max (0, h - headerHeight - bottomHeight));
    // Rows keep at least 100 px; in a narrower viewport their right part is clipped, since there
    // is no horizontal scrolling.
    const int rowWidth = std::max (100, viewport.getWidth());
    for (auto& row : rows)
        row->setBounds (0, PadListButton::rowHeight * row->index, rowWidth, PadListButton::rowHeight);
    // Keeps content's position, which is the scroll offset, so a resize does not throw the listing
    // back to the top.
    content.setBounds (content.getX(), content.getY(), rowWidth, PadListButton::rowHeight * (int) rows.size());
}

void PadDock::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, w, headerHeight);
    if (w > 0)
    {
        g.setColour (juce::Colour (sectionBorder));
        g.fillRect (0, headerHeight - 1, w, 1);
    }
    // The same height as in resized(), so the glass panel lies behind the controls placed there.
    const int bp = std::min (h, bottomHeight);
    fillGlassPanel (g, { 3, h - bp + 3, std::max (0, w - 6), std::max (0, bp - 6) }, 7.0f);
}

//==================================================================================================
// Timer.

void PadDock::timerCallback()
{
    for (auto& row : rows)
    {
        // Polled without ordering: the value drives the display and guards no other data. The
        // row's text is rebuilt just when the state flips.
        const bool playing = kit.pads[(size_t) row->index].playing.load (std::memory_order_relaxed) != 0;
        if (playing != row->playing)
        {
            row->playing = playing;
            row->updateAccessibleText();
        }
    }

    const int state = kit.recState.load();
    if (state == SamplePads::recRecording || state == SamplePads::recStopRequested)
    {
        // Written samples over the rate: 96000 at 48000 Hz reads "2.0 s". A rate of 0 shows 0.0
        // instead of dividing by it.
        const double seconds = kit.sampleRate > 0.0 ? (double) kit.recWritten.load() / kit.sampleRate : 0.0;
        statusLabel.setText (juce::String (seconds, 1) + " s", juce::dontSendNotification);
    }
    else if (state == SamplePads::recStopped)
    {
        recordButton.setToggleState (false, juce::dontSendNotification);
        statusLabel.setText ({}, juce::dontSendNotification);
        // The take is turned into a pad's sample here, on the timer's thread and not where it was
        // captured. A negative result means there is no pad to show.
        const int pad = takeFiles ? finishPadRecording (kit, takeFiles()) : -1;
        if (pad >= 0)
        {
            refresh();
            selectOnly (pad);
            scrollToRow (pad);
            announce (tr ("Recorded into pad ") + padLabel (pad));
        }
    }
    else if (recordButton.getToggleState())
    {
        recordButton.setToggleState (false, juce::dontSendNotification);
        statusLabel.setText ({}, juce::dontSendNotification);
    }

    // Compares the count before raising it: after a reset, 0 to 6 do nothing and 7 refreshes, so
    // every eighth tick does the full copy.
    if (tickCount++ > fullRefreshAfterTicks)
    {
        tickCount = 0;
        refresh();
    }
}

//==================================================================================================
// Key learn.

bool PadDock::keyPressed (const juce::KeyPress& key)
{
    // Without a pad waiting for a key the press is not consumed and goes on to other handlers.
    if (keyLearnPad < 0 || keyLearnPad >= SamplePads::numPads)
        return false;
    const int pad = keyLearnPad;
    // Learning ends with this one press, whatever it turns out to be, including Escape and a
    // refused key.
    keyLearnPad = -1;
    for (auto& row : rows)
        row->learningKey = false;

    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    const int code = key.getKeyCode();
    auto& target = kit.pads[(size_t) pad];
    const int before = target.key;
    bool keysChanged = false;
    if (plain && (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey))
    {
        target.key = 0;
        keysChanged = before != 0;
    }
    else if (plain && code == juce::KeyPress::escapeKey)
    {
        // Cancelled: the pad keeps its key.
    }
    else
    {
        const int u = upperKey (code);
        // A key that is already taken by something else is refused and the pad keeps its former
        // one.
        if (! padKeyConflict (u))
        {
            // A key belongs to one pad at most. If pad 3 has Q and pad 5 learns it, pad 3 ends
            // with 0 and pad 5 with 81.
            for (auto& other : kit.pads)
                if (other.key == u && &other != &target)
                {
                    other.key = 0;
                    keysChanged = true;
                }
            target.key = u;
            keysChanged = keysChanged || before != u;
        }
    }
    // Learning the key a pad already has, or deleting one it lacks, is not reported as a change to
    // the kit.
    if (keysChanged)
        changed();
    refresh();
    return true;
}

//==================================================================================================
// Recording into a pad.

void PadDock::recordClicked()
{
    if (recordButton.getToggleState())
    {
        // With no source chosen the button goes dark again and the menu opens; picking an entry
        // then starts the recording, and dismissing it leaves everything as it was.
        if (kit.recSourceChoice <= 0)
        {
            recordButton.setToggleState (false, juce::dontSendNotification);
            showSourceMenu (true);
            return;
        }
        startRecording();
        return;
    }
    int recording = SamplePads::recRecording;
    // Requests the stop just from the recording state. If the recording has ended by itself
    // meanwhile, the exchange fails and the finished state is kept for the timer to handle.
    kit.recState.compare_exchange_strong (recording, SamplePads::recStopRequested);
}

void PadDock::startRecording()
{
    int target = currentPad;
    // With no current pad the first one without a sample is taken; if all are full, it is pad 0.
    if (target < 0 || target >= SamplePads::numPads)
    {
        target = 0;
        for (int i = 0; i < SamplePads::numPads; ++i)
            if (kit.pads[(size_t) i].sample.load() == nullptr)
            {
                target = i;
                break;
            }
    }
    // The button follows the outcome, since this is also reached from the source menu, where the
    // button was switched off before.
    if (startPadRecording (kit, kit.recSourceChoice, target))
    {
        recordButton.setToggleState (true, juce::dontSendNotification);
        announce (tr ("Recording into pad ") + padLabel (target));
    }
    else
        recordButton.setToggleState (false, juce::dontSendNotification);
}

juce::PopupMenu PadDock::buildSourceMenu() const
{
    juce::PopupMenu menu;
    if (kit.listRecordSources)
        for (const auto& source : kit.listRecordSources())
            if (source.code >= 1 && source.label.isNotEmpty())
                menu.addItem (source.code + 1, source.label, true, source.code + 1 == kit.recSourceChoice);
    // The line is disabled and has id -1, because a menu uses 0 for "dismissed".
    if (menu.getNumItems() == 0)
        menu.addItem (-1, tr ("(no channel or bus to record)"), false);
    return menu;
}

void PadDock::showSourceMenu (bool startAfter)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    buildSourceMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sourceButton).withStandardItemHeight (30),
                                     [weak = juce::Component::SafePointer<PadDock> (this), startAfter] (int id)
                                     {
                                         if (weak != nullptr)
                                             weak->onSourceMenuResult (id, startAfter);
                                     });
}

void PadDock::onSourceMenuResult (int id, bool startAfter)
{
    // Covers a dismissed menu (0); the earlier source choice stays. The stored choice is the
    // item's id, the value that buildSourceMenu compares for its tick.
    if (id <= 0)
        return;
    kit.recSourceChoice = id;
    announce (tr ("Record source chosen"));
    if (startAfter)
        startRecording();
}

//==================================================================================================
// More menu and the kit.

juce::PopupMenu PadDock::buildMoreMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (loadKitId, tr ("Load kit"));
    menu.addItem (saveKitId, tr ("Save kit"));
    menu.addItem (importFolderId, tr ("Import Folder"));
    menu.addSeparator();
    menu.addItem (editorId, inWindow ? tr ("Show the grid") : tr ("Open the pad editor"));
    return menu;
}

void PadDock::showMoreMenu()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    buildMoreMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton).withStandardItemHeight (30),
                                   [weak = juce::Component::SafePointer<PadDock> (this)] (int id)
                                   {
                                       if (weak != nullptr)
                                           weak->onMoreMenuResult (id);
                                   });
}

void PadDock::onMoreMenuResult (int id)
{
    switch (id)
    {
        case loadKitId:
            loadKit();
            return;
        case saveKitId:
            saveKit();
            return;
        case importFolderId:
            // Starts at pad 0 with no files given, so the folder chooser opens first.
            importFolder (0, {});
            return;
        case editorId:
            if (onEditorButton)
                onEditorButton();
            return;
        default:
            return;
    }
}

void PadDock::loadKit()
{
    // kitChooser is a member so that it outlives this call; the answer comes when the user has
    // finished, by which time the dock may be gone.
    PadKitUi::loadKit (kitChooser, kit, *this, [weak = juce::Component::SafePointer<PadDock> (this)] (const juce::StringArray& refusals)
                       {
                           if (weak == nullptr)
                               return;
                           weak->refresh();
                           // As for dropped samples: the dock has no line wide enough for the reasons.
                           if (! refusals.isEmpty())
                               DialogUtil::showNoticeNearMouse (true, tr ("Sample Pads"), PadKitFile::unreadSamplesText (refusals), weak.getComponent()); });
}

void PadDock::saveKit()
{
    PadKitUi::saveKit (kitChooser, kit, *this);
}

void PadDock::importFolder (int startPad, const juce::Array<juce::File>& files)
{
    // Both routes end here with a pad number, so the listing is refreshed and scrolled the same
    // way after either. Just one of the branches below runs, so moving the function is sound.
    auto done = [weak = juce::Component::SafePointer<PadDock> (this)] (int pad)
    {
        if (weak == nullptr)
            return;
        weak->refresh();
        weak->scrollToRow (pad);
    };
    if (files.isEmpty())
        PadImport::chooseFolder (importChooser, kit, startPad, this, std::move (done));
    else
        PadImport::showDialog (kit, files, startPad, this, std::move (done));
}

void PadDock::scrollToRow (int pad)
{
    if (pad < 0 || pad >= SamplePads::numPads)
        return;
    const int top = PadListButton::rowHeight * pad, bottom = top + PadListButton::rowHeight;
    const int viewTop = viewport.getViewPositionY(), viewHeight = viewport.getViewHeight();
    // Scrolls by the least amount: a row above the view is put at its top, one below at its
    // bottom, and a row fully in view moves nothing.
    if (top < viewTop)
        viewport.setViewPosition (viewport.getViewPositionX(), top);
    else if (bottom > viewTop + viewHeight)
        viewport.setViewPosition (viewport.getViewPositionX(), bottom - viewHeight);
}
