/*
 * Builds the Visualiser's controls around a Canvas and keeps both in step with the host. A mode,
 * tempo or intensity choice runs from the control's handler into the Canvas's atomics and then to
 * the host callback, if one is set; the constructor goes the other way, from stored settings to
 * controls, without firing handlers. A 4 Hz timer steps the mode in Auto-cycle, refreshes the
 * readouts and rebuilds the source list when the monitored strip or the number of strips changes.
 * The layout depends on the width, and with the controls hidden the Canvas takes the whole area.
 */
#include "ui/meters/VisualiserContent.h"

#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

namespace VisualiserUi
{
namespace
{
constexpr juce::uint32 onColour = 0xff1a1a1e, onTextColour = 0xffe0c040;
// autoCycleId shares modeMenu with the mode ids 1 to numModes (16), so it has to stay outside that
// range if modes are added.
constexpr int autoCycleId = 17, timerHz = 4, wideFrom = 640;
constexpr int bodyWidth = 760, bodyHeight = 500;
// The slow limit and its fixed time agree: 16 beats at 30 BPM last 16 * 60 / 30 = 32 s, so the
// interval does not jump where the tempo crosses the limit.
constexpr double slowTempo = 30.0, fastTempo = 300.0, slowCycleSeconds = 32.0;

// The order is part of the stored setting: index i is the value exchanged with the host and i + 1
// the menu id. The first three have a fixed length in intervalSeconds; the fourth is worked out
// from the tempo in timerCallback.
const char* const intervalTexts[] = { "Every 8 s", "Every 15 s", "Every 30 s", "Every 16 beats" };
const double intervalSeconds[] = { 8.0, 15.0, 30.0 };

/** Hands out widths in order: each piece takes at most its size of what is left. */
struct Row
{
    // x is the left edge of the free space and left its width, so x + left is its right edge.
    // Every piece is cut to what is left, so in a row that is too short the later pieces shrink to
    // zero width instead of overlapping or going negative.
    int x, y, height, left;

    /** A control from the left edge rightwards. */
    void place (juce::Component& c, int most)
    {
        const int w = std::min (most, left);
        c.setBounds (x, y, w, height);
        x += w;
        left -= w;
    }
    void gap (int size)
    {
        const int g = std::min (size, left);
        x += g;
        left -= g;
    }
    /** A control at the right end, leftwards. */
    void placeRight (juce::Component& c, int most)
    {
        const int w = std::min (most, left);
        // Taking the width off first makes x + left the control's own left edge. With x 8 and left
        // 744, a 52 wide button leaves 692 and sits at 700 to 752.
        left -= w;
        c.setBounds (x + left, y, w, height);
    }
    void gapRight (int size) { left -= std::min (size, left); }
};

void onColours (juce::TextButton& b)
{
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
    b.setColour (juce::TextButton::textColourOnId, juce::Colour (onTextColour));
}

// Sets the title and, where the component can hold one, the tooltip. The cast is needed because a
// plain Component has no tooltip; a null tooltip leaves the present one alone.
void describe (juce::Component& c, const char* title, const char* tooltip)
{
    c.setTitle (tr (title));
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c); client != nullptr && tooltip != nullptr)
        client->setTooltip (tr (tooltip));
}
} // namespace

// NaN and infinity become the normal strength 1, as a clamp alone would not give NaN a usable
// value. Finite values are clamped: 3 becomes 2 and -1 becomes 0.
float Content::shownIntensity (float stored) noexcept { return std::isfinite (stored) ? juce::jlimit (0.0f, 2.0f, stored) : 1.0f; }

// A stored number out of range goes to the nearest mode, so -1 gives 0 and 20 gives 15; the result
// plus 1 is therefore an existing menu id.
int Content::shownMode (int stored) noexcept { return juce::jlimit (0, numModes - 1, stored); }

//==================================================================================================
Content::Content (Host h) : host (std::move (h)), canvas (host.meterSuite)
{
    // The canvas was built from host.meterSuite, not from the moved-from parameter, so host must
    // stay declared ahead of canvas in the class.
    setTitle (tr ("Visualiser"));

    for (int m = 0; m < numModes; ++m)
        modeMenu.addItem (modeName (m), m + 1);
    modeMenu.addSeparator();
    modeMenu.addItem (tr ("Auto-cycle"), autoCycleId);
    describe (modeMenu, "Visualiser mode", "Visualiser mode. Auto-cycle changes the mode by itself.");
    modeMenu.onChange = [this]
    { modeChosen(); };
    addAndMakeVisible (modeMenu);

    prevButton.setButtonText ("<");
    nextButton.setButtonText (">");
    for (auto* b : { &prevButton, &nextButton })
    {
        b->getProperties().set ("menuFont", true);
        addAndMakeVisible (*b);
    }
    describe (prevButton, "Previous Visualiser mode", "Previous Visualiser mode");
    describe (nextButton, "Next Visualiser mode", "Next Visualiser mode");
    prevButton.onClick = [this]
    {
        // Stepping by hand leaves Auto-cycle on but restarts its interval, so the chosen mode gets
        // a full turn before the next automatic change.
        lastCycleMs = nowMs();
        // Adding numModes before the modulo keeps the value from going negative: from mode 0 it is
        // (0 + 16 - 1) % 16 = 15.
        selectMode ((canvas.mode.load() + numModes - 1) % numModes);
    };
    nextButton.onClick = [this]
    {
        lastCycleMs = nowMs();
        selectMode ((canvas.mode.load() + 1) % numModes);
    };

    autoCycleButton.setButtonText (tr ("Auto-cycle"));
    onColours (autoCycleButton);
    describe (autoCycleButton, "Auto-cycle", "Auto-cycle: the mode changes by itself");
    autoCycleButton.onClick = [this]
    { setAutoCycle (! autoCycle); };
    addAndMakeVisible (autoCycleButton);

    for (int i = 0; i < 4; ++i)
        intervalMenu.addItem (tr (intervalTexts[i]), i + 1);
    // Without a host callback the interval is id 2, 15 s. A stored index is clamped into ids 1 to
    // 4: -5 gives 1, 2 gives 3 and 9 gives 4.
    int intervalId = 2;
    if (host.getAutoEvery != nullptr)
    {
        const int k = host.getAutoEvery();
        intervalId = k < 1 ? 1 : (k >= 3 ? 4 : k + 1);
    }
    intervalMenu.setSelectedId (intervalId, juce::dontSendNotification);
    describe (intervalMenu, "Auto-cycle interval", "How often Auto-cycle changes the mode");
    intervalMenu.onChange = [this]
    {
        if (host.setAutoEvery != nullptr)
            host.setAutoEvery (intervalMenu.getSelectedId() - 1);
        lastCycleMs = nowMs();
        A11y::announce (intervalMenu.getText());
    };
    addAndMakeVisible (intervalMenu);

    autoCycle = host.getAuto != nullptr && host.getAuto();
    autoCycleButton.setToggleState (autoCycle, juce::dontSendNotification);
    lastCycleMs = nowMs();

    describe (sourceMenu, "Visualiser source", "Which channel the Visualiser follows, after its fader (the same input as the Meter Strip panels).");
    sourceMenu.onChange = [this]
    { sourceChosen(); };
    addAndMakeVisible (sourceMenu);

    followBpmButton.setButtonText (tr ("Follow BPM"));
    onColours (followBpmButton);
    describe (followBpmButton, "Follow BPM", "On: the picture pulses on the tempo of Zantu Mix. Off: it pulses on the beats it hears.");
    followBpmButton.onClick = [this]
    {
        // The click does not flip the button by itself, so the handler works out the new state and
        // sets it.
        const bool on = ! followBpmButton.getToggleState();
        followBpmButton.setToggleState (on, juce::dontSendNotification);
        canvas.followTempo = on;
        if (host.setFollowBpm != nullptr)
            host.setFollowBpm (on);
        A11y::announce (on ? tr ("Follow BPM on") : tr ("Follow BPM off"));
    };
    fullScreenButton.setButtonText (tr ("Full screen"));
    describe (fullScreenButton, "Full screen", "Shows the Visualiser on the whole screen. Click again or press Esc to go back.");
    fullScreenButton.onClick = [this]
    {
        if (onToggleFullScreen != nullptr)
            onToggleFullScreen();
    };
    pinButton.setButtonText (tr ("PIN"));
    onColours (pinButton);
    describe (pinButton, "Pin the Visualiser to the sidebar",
              "Pin: the Visualiser goes to the right sidebar (Visualiser tab under the Media player). Press again for a window.");
    pinButton.onClick = [this]
    {
        // Only asks the owner for the opposite of the state shown; the button's own toggle state
        // is not changed here.
        if (onPinChanged != nullptr)
            onPinChanged (! pinButton.getToggleState());
    };
    for (auto* b : { &followBpmButton, &fullScreenButton, &pinButton })
        addAndMakeVisible (*b);

    tempoSourceMenu.addItem (tr ("Tempo: Zantu Mix"), 1);
    tempoSourceMenu.addItem (tr ("Tempo: from source"), 2);
    describe (tempoSourceMenu, "Visualiser tempo source",
              "Zantu Mix: the tempo of Zantu Mix (Tap, Tempo Detect, MIDI Clock). From source: the tempo is found in the chosen channel itself, also while Zantu Mix follows an external clock.");
    tempoSourceMenu.onChange = [this]
    {
        const bool fromSource = tempoSourceMenu.getSelectedId() == 2;
        canvas.tempoFromSource = fromSource;
        if (host.setTempoSource != nullptr)
            host.setTempoSource (fromSource ? 1 : 0);
        A11y::announce (tempoSourceMenu.getText());
    };
    addAndMakeVisible (tempoSourceMenu);
    tempoReadout.setTitle (tr ("Tempo of the Visualiser"));
    // The readouts' dim text, lifted where the glass is mid grey (a steel theme's).
    tempoReadout.setColour (juce::Label::textColourId, readableOnGlass (juce::Colour (textDim), bodyTextContrast));
    tempoReadout.setFont (juce::Font (12.0f));
    tempoReadout.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (tempoReadout);

    rateReadout.setTitle (tr ("Visualiser frame rate"));
    rateReadout.setTooltip (tr ("The frames a second the picture reaches. It draws less often, and without a graphics driver also smaller, to leave the computer to the sound."));
    rateReadout.setColour (juce::Label::textColourId, readableOnGlass (juce::Colour (textDim), bodyTextContrast));
    rateReadout.setFont (juce::Font (12.0f));
    rateReadout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (rateReadout);

    intensitySlider.setSliderStyle (juce::Slider::LinearHorizontal);
    intensitySlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    intensitySlider.setRange (0.0, 2.0, 0.1);
    intensitySlider.setDoubleClickReturnValue (true, 1.0);
    // Set before onValueChange is assigned and without notification, so loading does not write the
    // value back to the host.
    intensitySlider.setValue (host.getIntensity != nullptr ? shownIntensity (host.getIntensity()) : 1.0f, juce::dontSendNotification);
    describe (intensitySlider, "Beat intensity", "How strongly the picture reacts to the beat (double-click = normal)");
    intensitySlider.onValueChange = [this]
    {
        const auto value = (float) intensitySlider.getValue();
        canvas.intensity = value;
        if (host.setIntensity != nullptr)
            host.setIntensity (value);
    };
    addAndMakeVisible (intensitySlider);
    intensityLabel.setText (tr ("Intensity"), juce::dontSendNotification);
    intensityLabel.setColour (juce::Label::textColourId, readableOnGlass (juce::Colour (textDim), bodyTextContrast));
    intensityLabel.setFont (juce::Font (12.0f));
    // The slider carries its own accessible title, so a screen reader need not meet this label as
    // a separate item.
    intensityLabel.setAccessible (false);
    addAndMakeVisible (intensityLabel);

    for (auto* menu : { &modeMenu, &sourceMenu, &intervalMenu, &tempoSourceMenu })
        menu->setJustificationType (juce::Justification::centred);

    canvas.tempoReader = host.monitorTempo;
    canvas.tempoFromSource = host.getTempoSource != nullptr && host.getTempoSource() >= 1;
    // Taken from the slider, not from the host, so that the picture uses the value the slider
    // settled on after its 0.1 steps: a stored 0.84 is used as 0.8.
    canvas.intensity = (float) intensitySlider.getValue();
    tempoSourceMenu.setSelectedId (canvas.tempoFromSource.load() ? 2 : 1, juce::dontSendNotification);
    addAndMakeVisible (canvas);

    const int mode = host.getMode != nullptr ? shownMode (host.getMode()) : 0;
    canvas.mode = mode;
    modeMenu.setSelectedId (mode + 1, juce::dontSendNotification);
    const bool follow = host.getFollowBpm != nullptr && host.getFollowBpm();
    canvas.followTempo = follow;
    followBpmButton.setToggleState (follow, juce::dontSendNotification);

    // Fills the list and the tempo now; otherwise they would stay empty until the first timer
    // tick, about 250 ms later.
    rebuildSourceList();
    showTempo();
    setWantsKeyboardFocus (true);
    startTimerHz (timerHz);
    // Comes last because setting the size calls resized, which shows and places the children added
    // above.
    setSize (bodyWidth, bodyHeight);
}

Content::~Content() { stopTimer(); }

// Auto-cycle times are both stored and compared through this one clock, so a replacement clock
// must count in milliseconds too.
double Content::nowMs() const { return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes(); }

//==================================================================================================
void Content::selectMode (int mode)
{
    // Expects 0 to numModes - 1 and does not check it: the buttons wrap and modeChosen subtracts 1
    // from a valid id. autoCycle is left as it is.
    canvas.mode = mode;
    modeMenu.setSelectedId (mode + 1, juce::dontSendNotification);
    if (host.setMode != nullptr)
        host.setMode (mode);
    A11y::announce (modeName (mode));
}

void Content::setAutoCycle (bool on)
{
    autoCycle = on;
    lastCycleMs = nowMs();
    // Picking the Auto-cycle entry leaves the menu on that entry; this puts the name of the
    // running mode back.
    modeMenu.setSelectedId (canvas.mode.load() + 1, juce::dontSendNotification);
    autoCycleButton.setToggleState (on, juce::dontSendNotification);
    if (host.setAuto != nullptr)
        host.setAuto (on);
    A11y::announce (on ? tr ("Auto-cycle on") : tr ("Auto-cycle off"));
}

void Content::modeChosen()
{
    const int id = modeMenu.getSelectedId();
    if (id == autoCycleId)
    {
        setAutoCycle (true);
        return;
    }
    // ComboBox reports id 0 when nothing is selected, which would otherwise become mode -1.
    if (id < 1)
        return;
    // Switches Auto-cycle off directly, not through setAutoCycle, so that only the new mode is
    // announced.
    autoCycle = false;
    autoCycleButton.setToggleState (false, juce::dontSendNotification);
    if (host.setAuto != nullptr)
        host.setAuto (false);
    selectMode (id - 1);
}

void Content::rebuildSourceList()
{
    // The menu and sourceList are cleared and refilled together, since a menu id is an index into
    // sourceList plus 1.
    sourceList.clear();
    sourceMenu.clear (juce::dontSendNotification);
    auto* monitored = host.monitorStrip != nullptr ? host.monitorStrip() : nullptr;
    const auto strips = host.strips != nullptr ? host.strips() : std::vector<ChannelStrip*>();
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto* strip = strips[i];
        const int id = (int) i + 1;
        // Null and nameless strips get an entry too, though no menu item, so ids keep matching
        // positions. With strips A, nameless and C the menu has ids 1 and 3, and id 3 finds C at
        // index 2.
        sourceList.emplace_back (strip);
        if (strip != nullptr && strip->channel().identity().name.isNotEmpty())
        {
            sourceMenu.addItem (strip->channel().identity().name, id);
            if (strip == monitored)
                sourceMenu.setSelectedId (id, juce::dontSendNotification);
        }
    }
    // Remembers what the list was built from; timerCallback compares against both to decide on a
    // rebuild.
    listedSource = monitored;
    listedCount = (int) strips.size();
}

void Content::sourceChosen()
{
    const int id = sourceMenu.getSelectedId();
    if (id < 1 || id > (int) sourceList.size() || host.setMonitorStrip == nullptr)
        return;
    // The entry may be null, either from the start or because the strip has gone since the list
    // was built, so it is checked before use.
    auto* strip = sourceList[(size_t) id - 1].getComponent();
    if (strip == nullptr)
        return;
    // listedSource is not updated here. Once host.monitorStrip reports the new strip, the next
    // tick sees a difference, rebuilds the list and calls onSourceChanged again, unless the list
    // was rebuilt in between.
    host.setMonitorStrip (strip);
    A11y::announce (tr ("Visualiser source: ") + strip->channel().identity().name);
    if (onSourceChanged != nullptr)
        onSourceChanged();
}

//==================================================================================================
void Content::timerCallback()
{
    const double now = nowMs();
    if (autoCycle)
    {
        const int id = intervalMenu.getSelectedId();
        double seconds = 0.0;
        if (id >= 1 && id <= 3)
            seconds = intervalSeconds[id - 1];
        else
        {
            const double tempo = canvas.tempoBpm.load();
            // The negated test also sends NaN to the fixed 32 s. Otherwise 16 beats are turned
            // into seconds: 120 BPM gives 8 s, and anything above 300 BPM counts as 300 and gives
            // 3.2 s, which bounds how fast modes can change.
            seconds = ! (tempo >= slowTempo) ? slowCycleSeconds : 16.0 * 60.0 / std::min (tempo, fastTempo);
        }
        if ((now - lastCycleMs) / 1000.0 >= seconds)
        {
            // Counts from this tick, not from when the step was due, so a long pause leads to one
            // step and not to a burst of them.
            lastCycleMs = now;
            const int next = (canvas.mode.load() + 1) % numModes;
            // Unlike selectMode, an automatic step neither calls host.setMode nor announces the
            // mode.
            canvas.mode = next;
            modeMenu.setSelectedId (next + 1, juce::dontSendNotification);
        }
    }

    showTempo();
    showRate();

    // A rebuild clears the menu and renumbers its ids, so it waits while the popup is open and the
    // user is choosing.
    if (! sourceMenu.isPopupActive())
    {
        // The result is dropped; the call comes before the monitored strip is read, so the
        // comparison below sees the host as it is afterwards.
        if (host.meterSuite != nullptr)
            host.meterSuite();
        auto* monitored = host.monitorStrip != nullptr ? host.monitorStrip() : nullptr;
        const int count = host.strips != nullptr ? (int) host.strips().size() : 0;
        if (monitored != listedSource || count != listedCount)
        {
            rebuildSourceList();
            if (onSourceChanged != nullptr)
                onSourceChanged();
        }
    }
}

void Content::showTempo()
{
    auto text = juce::String (canvas.tempoBpm.load(), 1) + " BPM";
    if (canvas.tempoFromSource.load())
        text += canvas.tempoLocked.load() ? tr (", lock") : tr (", finding");
    // Runs on each tick, so the label and its accessible description are touched only when the
    // text differs, for example from "120.0 BPM, finding" to "120.0 BPM, lock".
    if (text != tempoReadout.getText())
    {
        tempoReadout.setText (text, juce::dontSendNotification);
        tempoReadout.setDescription (text);
    }
}

void Content::showRate()
{
    // The 2-D fallback and a Canvas without a context yet both count as rate 0, which empties the
    // readout.
    const int rate = canvas.usingOpenGL() ? canvas.rateReached.load() : 0;
    const auto text = rate > 0 ? juce::String (rate) + " " + tr ("fps") : juce::String();
    if (text != rateReadout.getText())
    {
        rateReadout.setText (text, juce::dontSendNotification);
        rateReadout.setDescription (text);
    }
}

void Content::paint (juce::Graphics& g)
{
    // The glass panel is inset by 3 pixels and has round corners, so the background has to fill
    // the rest first.
    g.fillAll (juce::Colour (stripAreaBg));
    fillGlassPanel (g, getLocalBounds().reduced (3), 7.0f);
}

bool Content::keyPressed (const juce::KeyPress& key)
{
    // Raw flags also carry mouse buttons; the mask limits the test to keyboard modifiers. Esc is
    // taken only while the controls are hidden, and otherwise false lets the key travel on to the
    // parent.
    const auto mods = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                      | juce::ModifierKeys::commandModifier;
    if (key.getKeyCode() == juce::KeyPress::escapeKey && (key.getModifiers().getRawFlags() & mods) == 0 && ! controlsShown
        && onToggleFullScreen != nullptr)
    {
        onToggleFullScreen();
        return true;
    }
    return false;
}

void Content::resized()
{
    const int w = getWidth(), h = getHeight();
    for (auto* c : getChildren())
        c->setVisible (controlsShown);
    // The loop above hides the canvas as well when the controls are hidden, so it is shown again
    // here.
    canvas.setVisible (true);
    const bool wide = w >= wideFrom;
    for (auto* c : { (juce::Component*) &followBpmButton, (juce::Component*) &fullScreenButton, (juce::Component*) &intensityLabel })
        c->setVisible (controlsShown && wide);
    if (! controlsShown)
    {
        canvas.setBounds (getLocalBounds());
        return;
    }
    if (wide)
        layOutWide (w, h);
    else
        layOutNarrow (w, h);
}

void Content::layOutWide (int w, int h)
{
    // Two rows of 38 pixels make the bar. At a height of 30 the first row takes all of it, and the
    // second row and the canvas get height 0.
    const int bar = std::min (h, 76), first = std::min (h, 38);
    const int usable = std::max (0, w - 16);
    Row one { 8, 5, std::max (0, first - 10), usable };
    // The right-hand buttons claim their space first, so a shortage falls on the source menu
    // placed last: at width 640 it gets 102 of its 170 pixels.
    one.placeRight (pinButton, 52);
    one.gapRight (4);
    one.placeRight (fullScreenButton, 96);
    one.gapRight (4);
    one.placeRight (followBpmButton, 96);
    one.gapRight (4);
    one.place (prevButton, 30);
    one.gap (4);
    one.place (modeMenu, 190);
    one.gap (4);
    one.place (nextButton, 30);
    one.gap (8);
    one.place (sourceMenu, 170);

    Row two { 8, first + 5, std::max (0, bar - first - 10), usable };
    two.placeRight (rateReadout, 56);
    two.gapRight (6);
    two.place (autoCycleButton, 100);
    two.gap (4);
    two.place (intervalMenu, 130);
    two.gap (8);
    two.place (tempoSourceMenu, 160);
    two.gap (6);
    two.place (tempoReadout, 100);
    two.gap (6);
    two.place (intensityLabel, 64);
    // Gets what the row has left: at the default width of 760 that is 104 of the 180 pixels.
    two.place (intensitySlider, 180);

    canvas.setBounds (0, bar, w, h - bar);
}

void Content::layOutNarrow (int w, int h)
{
    const int usable = std::max (0, w - 8);
    int top = 0;
    const auto nextRow = [&]
    {
        // Each call takes the next 30 pixels, or what remains, and moves top, so the calls must
        // follow the order on screen. At height 100 the rows are 30, 30, 30 and 10, leaving
        // nothing for the canvas.
        const int rowHeight = std::min (30, h - top);
        Row r { 4, top + 2, std::max (0, rowHeight - 4), usable };
        top += rowHeight;
        return r;
    };

    auto one = nextRow();
    one.placeRight (pinButton, std::min (usable, 50));
    one.gapRight (4);
    one.place (prevButton, 28);
    one.placeRight (nextButton, 28);
    one.gap (4);
    one.gapRight (4);
    // Placed after both arrows so that it can take all the rest: at width 300, 292 usable pixels
    // leave it 174.
    one.place (modeMenu, one.left);

    auto two = nextRow();
    two.placeRight (autoCycleButton, std::min (usable / 2, 100));
    two.gapRight (4);
    two.place (sourceMenu, two.left);

    auto three = nextRow();
    three.place (intervalMenu, std::min (2 * usable / 5, 124));
    three.gap (4);
    three.place (tempoSourceMenu, three.left);

    auto four = nextRow();
    four.placeRight (rateReadout, std::min (usable / 4, 52));
    four.gapRight (4);
    four.place (tempoReadout, std::min (usable / 2, 112));
    four.gap (4);
    four.place (intensitySlider, four.left);

    canvas.setBounds (0, top, w, std::max (0, h - top));
}
} // namespace VisualiserUi
