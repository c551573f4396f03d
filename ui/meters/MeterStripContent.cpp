// The Meter Strip body's frame: what the constructor builds and wires, the
// bottom bar, compact layout and Large mode rows of resized, the 30 Hz timer,
// keys, and the layout text in both directions with the actions of the body's
// own controls and split grabs. The meter columns are in
// MeterStripColumns.cpp, the panels in MeterStripPanels.cpp and the Large view
// in MeterStripLargeView.cpp.

#include "ui/meters/MeterStripContent.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/MeterStripPanels.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>
#include <cstdlib>

namespace MeterStripUi
{
namespace
{
// Builds the Meter Strip body, lays it out and drives it from a 30 Hz timer. The constructor
// restores the saved layout text, wires the controls and builds columns and cards before it starts
// the timer; each tick then checks the picker, the suite's style and folded parts, and the
// columns. Controls and split grabs change a few stored sizes and flags and call resized, which
// recomputes positions from them, through layoutLarge when the Large view exists. layoutString
// hands the same fields back to the host as text.
constexpr int barHeight = 32, barInset = 8, foldSlot = 22;
constexpr int onTopWidth = 80, pinWidth = 96, largeWidth = 66, panelsWidth = 104, comboWidth = 140, sourceLabelWidth = 66;
constexpr int stepButtonWidth = 26;
constexpr int panelColumnWidth = 290, minCardWidth = 290;
constexpr int floatingBarWidth = 430, dockedBarWidth = 350, pickerWidth = 212;
constexpr int timerHz = 30;
// Half a second at 30 ticks a second.
constexpr uint32_t pickerCheckTicks = 15;
// Widths kept free when cards are sized: 300 in the lower row for the Large view, 200 in the upper
// row for the channel meters. fieldCardWidth is the smallest card, 290, plus the 8 pixel grab
// beside it.
constexpr int lowerRowBase = 300, upperRowBase = 200, fieldCardWidth = 298;
// The reserve is the loudness card's 80 pixels plus the 6 pixel gap under it; layoutLarge takes
// the two separately, so they have to change together.
constexpr int foldedCardHeight = 56, loudnessCardHeight = 80, loudnessRowReserve = 86;
constexpr juce::uint32 onColour = 0xff1a1a1e, onTextColour = 0xffe0c040, hintColour = 0xff94969e;

/** The text's leading decimal integer (optional sign), 0 without digits; saturates instead of overflowing. */
int leadingInt (const juce::String& text)
{
    // Stops at the first character that is not a digit: "12px" gives 12, "-7" gives -7 and an
    // empty text gives 0.
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    long long v = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The cap keeps the next multiplication by ten far inside a long long however many digits
        // follow, and it lies above the int range, so the final clamp still saturates.
        v = juce::jmin (v * 10 + (long long) (p.getAndAdvance() - '0'), (long long) 1 << 40);
    }
    v = negative ? -v : v;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(), v);
}

/** The text's leading decimal number; 0 when there is none or it is not finite. */
float leadingFloat (const juce::String& text)
{
    // A copy of at most 64 characters bounds the work on overlong input. strtod also accepts words
    // such as "nan" and "inf"; the finite test turns those into 0.
    const auto utf8 = text.substring (0, 64).toStdString();
    char* end = nullptr;
    const double v = std::strtod (utf8.c_str(), &end);
    return (end != utf8.c_str() && std::isfinite (v)) ? (float) juce::jlimit (-1.0e6, 1.0e6, v) : 0.0f;
}

void announce (const juce::String& text) { A11y::announce (text); }

/** The suite's "Hidden parts" as the bit mask it stands for (0 when it is not a number). */
int hiddenPartsOf (const MeterSuiteEffect& suite)
{
    // Four bits, so 0 to 15. The layout here reads 2 for the Level / VU card and 8 for the Stereo
    // Field card.
    const float v = suite.getParam (MeterSuiteMenus::hiddenParts);
    return std::isfinite (v) ? juce::jlimit (0, 15, juce::roundToInt (v)) : 0;
}
} // namespace

//==================================================================================================
void readLayoutText (LayoutFields& f, const juce::String& text)
{
    // Fields whose key is absent keep the value they had, unknown keys are skipped, and the last
    // of several equal keys wins. A key without a readable value counts as 0 and then goes through
    // its field's limits, so a bare "spec" gives 0.15.
    for (const auto& piece : juce::StringArray::fromTokens (text, ";", ""))
    {
        const int eq = piece.indexOfChar ('=');
        const auto key = eq < 0 ? piece : piece.substring (0, eq);
        const auto value = eq < 0 ? juce::String() : piece.substring (eq + 1);
        if (key == "large")
        {
            // 0 is a value of its own, meaning that the height is chosen automatically, so it must
            // not be clamped up to 0.15. A saved 0.05 does become 0.15.
            const float v = leadingFloat (value);
            f.largeShare = v <= 0.0f ? 0.0f : juce::jlimit (0.15f, 0.85f, v);
        }
        else if (key == "spec")
        {
            f.spectrumShare = juce::jlimit (0.15f, 0.85f, leadingFloat (value));
        }
        else if (key == "w")
        {
            const auto entries = juce::StringArray::fromTokens (value, ",", "");
            // Sizes are matched by position, and entries beyond the array are ignored: "120,900"
            // sets the first to 120 and the second to 400 and leaves the others alone.
            for (int k = 0; k < juce::jmin (entries.size(), (int) f.panelSizes.size()); ++k)
                f.panelSizes[(size_t) k] = juce::jlimit (0, 400, leadingInt (entries[k]));
        }
        else if (key == "cardw")
        {
            // As with the height share, 0 or less asks for an automatic width, while a small
            // positive value such as 100 is raised to 290.
            const int v = leadingInt (value);
            f.cardWidth = v <= 0 ? 0 : juce::jlimit (290, 2000, v);
        }
        else if (key == "levelw")
        {
            // Text after a comma is dropped, so "250,90" reads as 250. This width has no automatic
            // setting; 0 becomes 100.
            f.levelWidth = juce::jlimit (100, 2000, leadingInt (value.upToFirstOccurrenceOf (",", false, false)));
        }
        else if (key == "fold")
            f.metersFolded = leadingInt (value) != 0;
        else if (key == "folda")
            f.analyserFolded = leadingInt (value) != 0;
        else if (key == "foldg")
            f.spectrogramFolded = leadingInt (value) != 0;
        else if (key == "upl")
            f.panelUp[1] = leadingInt (value) != 0;
        else if (key == "upf")
            f.panelUp[3] = leadingInt (value) != 0;
        else if (key == "led")
            f.ledMode = leadingInt (value) != 0;
    }
}

// The inverse of readLayoutText: each key written here has to be one that function knows, or the
// setting is lost at the next start. The order of the keys does not matter, and shares keep three
// decimals.
juce::String layoutText (const LayoutFields& f)
{
    const auto flag = [] (bool b)
    { return juce::String (b ? "1" : "0"); };
    juce::StringArray sizes;
    for (int s : f.panelSizes)
        sizes.add (juce::String (s));
    return "large=" + juce::String (f.largeShare, 3) + ";spec=" + juce::String (f.spectrumShare, 3) + ";w=" + sizes.joinIntoString (",")
           + ";cardw=" + juce::String (f.cardWidth) + ";fold=" + flag (f.metersFolded) + ";levelw=" + juce::String (f.levelWidth)
           + ";folda=" + flag (f.analyserFolded) + ";foldg=" + flag (f.spectrogramFolded) + ";upl=" + flag (f.panelUp[1])
           + ";upf=" + flag (f.panelUp[3]) + ";led=" + flag (f.ledMode);
}

// The next step above the current width, which need not be a step itself: 52 and 55 both give 62.
// From 160 up the answer is the maximum.
int widerMeterWidth (int width)
{
    static constexpr int steps[] = { 30, 40, 52, 62, 74, 90, 110, 134, 160, 180 };
    if (width >= 160)
        return maxMeterWidth;
    for (int s : steps)
        if (s > width)
            return s;
    return maxMeterWidth;
}

int narrowerMeterWidth (int width)
{
    // Thresholds on the current width, widest first.
    static constexpr std::pair<int, int> steps[] = { { 180, 160 }, { 160, 134 }, { 134, 110 }, { 110, 90 }, { 90, 74 }, { 74, 62 }, { 62, 52 }, { 52, 40 } };
    for (auto [from, to] : steps)
        if (width >= from)
            return to;
    return minMeterWidth;
}

//==================================================================================================
Content::Content (Host h)
    : host (std::move (h)),
      largeHeightGrab ("Large view height", false),
      specWidthGrab ("Spectrum width", true),
      levelWidthGrab ("Level meter width", true),
      specHeightGrab ("Spectrum height", false)
{
    // Its paint fills every pixel: the repaints of the meters on it go no further down.
    setOpaque (true);
    largeHeightGrab.setTitle (tr ("Large view height"));
    specWidthGrab.setTitle (tr ("Spectrum width"));
    levelWidthGrab.setTitle (tr ("Level meter width"));
    specHeightGrab.setTitle (tr ("Spectrum height"));
    foldBar.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    foldBar.setFolded (false);

    setTitle (tr ("Meter Strip"));
    setDescription (tr ("One meter for every channel of the mixer, in the same order. Right-click a meter, or press Return on it, to choose Input, Pre fader or Post fader."));
    meterWidth = juce::jlimit (minMeterWidth, maxMeterWidth, host.zoom);

    // Has to come before the fold bar, the cards and the suite's LED setting below, which take
    // their starting state from the fields read here.
    readLayoutString (host.getSizes != nullptr ? host.getSizes() : juce::String());

    wireGrabs();
    // Added hidden; resized and layoutLarge show a grab when there is something for it to divide.
    for (auto* grab : { &largeHeightGrab, &specHeightGrab, &specWidthGrab, &levelWidthGrab })
        addChildComponent (*grab);

    foldBar.setFolded (metersFolded);
    foldBar.onClick = [this]
    { toggleFold(); };
    addAndMakeVisible (foldBar);

    // The viewport does not own the holder, which is a member of this body. Only the horizontal
    // scroll bar is enabled, as the columns are sized to fit the height.
    viewport.setViewedComponent (&holder, false);
    viewport.setScrollBarsShown (false, true, false, false);
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    widthHint.setText (tr ("Cmd + / Cmd - = meter width"), juce::dontSendNotification);
    widthHint.setColour (juce::Label::textColourId, juce::Colour (hintColour));
    widthHint.setFont (juce::Font (11.0f));
    widthHint.setInterceptsMouseClicks (false, false);
    widthHint.setAccessible (false);
    addAndMakeVisible (widthHint);

    narrowerButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")));
    narrowerButton.setTitle (tr ("Narrower meters"));
    narrowerButton.setTooltip (tr ("Narrower meters (Cmd -)"));
    narrowerButton.onClick = [this]
    { setMeterWidth (narrowerMeterWidth (meterWidth)); };
    widerButton.setButtonText ("+");
    widerButton.setTitle (tr ("Wider meters"));
    widerButton.setTooltip (tr ("Wider meters (Cmd +)"));
    widerButton.onClick = [this]
    { setMeterWidth (widerMeterWidth (meterWidth)); };
    addAndMakeVisible (narrowerButton);
    addAndMakeVisible (widerButton);

    onTopButton.setButtonText (tr ("On top"));
    onTopButton.setClickingTogglesState (true);
    onTopButton.setTitle (tr ("Always on top"));
    onTopButton.setDescription (tr ("On: the Meter Strip stays above the mixer. Off: it is a normal window."));
    // This button flips itself on a click, so toggleOnTop reads the state already chosen.
    onTopButton.onClick = [this]
    { toggleOnTop(); };
    addAndMakeVisible (onTopButton);

    // For buttons whose click merely requests a change: their lit state is set from what actually
    // happened, so a request that is refused leaves the button as it was.
    const auto barToggle = [] (juce::TextButton& b)
    {
        b.setClickingTogglesState (false);
        b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        b.setColour (juce::TextButton::textColourOnId, juce::Colour (onTextColour));
    };
    panelsButton.setButtonText (tr ("Panels"));
    barToggle (panelsButton);
    panelsButton.setTitle (tr ("Panels"));
    panelsButton.setTooltip (tr ("Which meters the column at the right shows: Loudness, Level / VU, Stereo Field (and a small Spectrum when Large is off)."));
    panelsButton.getProperties().set ("dropArrow", true);
    panelsButton.onClick = [this]
    { showPanelsMenu(); };
    addAndMakeVisible (panelsButton);

    pinButton.setButtonText (tr ("Pin Bottom"));
    barToggle (pinButton);
    pinButton.setTitle (tr ("Pin to the bottom of the mixer"));
    pinButton.setTooltip (tr ("Pins the Meter Strip to the bottom of the mixer window (split view: drag the line above it to change the height). Click again for a floating window."));
    // Asks for the opposite of the state shown. If the button toggled itself on clicks, this would
    // request the state it is already in.
    pinButton.onClick = [this]
    {
        if (onDockRequest != nullptr)
            onDockRequest (! pinButton.getToggleState());
    };
    addAndMakeVisible (pinButton);

    panelColumn.addAndMakeVisible (panelStack);
    addChildComponent (panelColumn);

    sourceCombo.setTitle (tr ("Meter Suite input (post fader)"));
    sourceCombo.setTooltip (tr ("Which channel the Meter Suite panels and the Large view measure, after its fader."));
    sourceCombo.onChange = [this]
    {
        // Item ids are positions in sourceStrips plus one, so id 3 is the strip at index 2, and 0
        // means that nothing is selected. The strip may have been deleted since the list was
        // filled, hence the null test that follows.
        const int id = sourceCombo.getSelectedId();
        if (id <= 0 || id > (int) sourceStrips.size())
            return;
        auto* strip = sourceStrips[(size_t) id - 1].getComponent();
        if (strip == nullptr || host.setMonitorStrip == nullptr)
            return;
        host.setMonitorStrip (strip);
        announce (tr ("Meter Suite input: ") + strip->channel().identity().name);
    };
    // Hidden until refreshSuitePicker finds something to measure and a view that shows it.
    addChildComponent (sourceCombo);

    sourceLabel.setText (tr ("Post fader"), juce::dontSendNotification);
    sourceLabel.setColour (juce::Label::textColourId, juce::Colour (hintColour));
    sourceLabel.setFont (juce::Font (11.0f));
    sourceLabel.setJustificationType (juce::Justification::centredRight);
    sourceLabel.setInterceptsMouseClicks (false, false);
    sourceLabel.setAccessible (false);
    addChildComponent (sourceLabel);

    largeButton.setButtonText (tr ("Large"));
    barToggle (largeButton);
    largeButton.setTitle (tr ("Large view"));
    largeButton.setTooltip (tr ("Shows the wide Spectrum analyzer and the Spectrogram under the meters. Click again for the compact view."));
    largeButton.onClick = [this]
    { setLarge (! largeButton.getToggleState(), true); };
    addAndMakeVisible (largeButton);

    const auto panelList = host.getPanelList != nullptr ? host.getPanelList() : juce::String();
    // Any text shows the column, even one that names no known panel; the loop then decides which
    // cards are in it. A list with "level" and "spec" brings up those two, and "suite" brings up
    // the four kinds together.
    panelsShown = panelList.isNotEmpty();
    panelsButton.setToggleState (panelsShown, juce::dontSendNotification);
    // A plain substring search: any text pins each kind at most once, as a card is made only once.
    static constexpr const char* kindWords[] = { "num", "level", "spec", "field" };
    for (int kind = 0; kind < numPanelKinds; ++kind)
        setPanel (kind, panelList.contains (kindWords[kind]) || panelList.contains ("suite"));

    // Comes after the cards because the first rebuild also sets the starting size, which depends
    // on whether the panels are visible.
    rebuildColumns();

    // The saved LED choice is handed to the suite once, here. From then on timerCallback carries
    // the suite's meter style the other way, into ledMode.
    if (host.meterSuite != nullptr)
        if (auto* suite = host.meterSuite())
            suite->setParamClamped (3, ledMode ? 1.0f : 0.0f);

    // The Large view is restored late, when the columns and cards that share its space exist.
    if (host.getLargeShown != nullptr && host.getLargeShown())
        setLarge (true, false);

    // Last, because a tick touches the picker, the cards, the Large view and the columns.
    startTimerHz (timerHz);
}

Content::~Content()
{
    // Stopped first, so no tick can reach columns or cards that are already gone. The columns hold
    // a reference to this body, so they are released while its members still exist.
    stopTimer();
    columns.clear();
    for (auto& card : panels)
        card.reset();
    panelGrabs.clear();
    largeView.reset();
}

//==================================================================================================
void Content::readLayoutString (const juce::String& text) { readLayoutText (*this, text); }

void Content::layoutString()
{
    // Heights live in the cards while they exist, so they are collected before the text is made. A
    // kind without a card keeps its last stored height, which therefore survives hiding the panel.
    for (int k = 0; k < numPanelKinds; ++k)
        if (panels[(size_t) k] != nullptr)
            panelSizes[(size_t) k] = panels[(size_t) k]->heightShare;
    if (host.setSizes != nullptr)
        host.setSizes (layoutText (*this));
}

void Content::wireGrabs()
{
    // Two grabs at different places move the same divider, the top of the lower area, so they
    // share one rule.
    for (auto* grab : { &largeHeightGrab, &specHeightGrab })
    {
        grab->onStart = [this]
        { dragStartSize = lowerHeightNow; };
        const auto apply = [this] (int d)
        {
            // d is counted from the height stored by onStart, not from the previous call. With 600
            // available and a start of 300, d = -60 gives 360 / 600 = 0.6: moving up enlarges the
            // lower area. The floor of 1 avoids a division by zero before the first Large layout.
            largeShare = juce::jlimit (0.15f, 0.85f, (float) (dragStartSize - d) / (float) juce::jmax (1, lowerAvailable));
            resized();
        };
        grab->onDrag = apply;
        grab->onStep = apply;
        grab->onReset = [this]
        {
            largeShare = 0.0f;
            resized();
        };
    }

    // Starts from the width last laid out, because cardWidth itself may be 0 for automatic.
    specWidthGrab.onStart = [this]
    { dragStartSize = cardWidthNow; };
    const auto cardRule = [this] (int d)
    {
        // The grab stands at the left edge of a card on the right, so moving left, a negative d,
        // widens it. The inner jmax keeps the upper limit from falling below the lower one in a
        // narrow window.
        cardWidth = juce::jlimit (minCardWidth, juce::jmax (minCardWidth, maxCardWidth), dragStartSize - d);
        resized();
    };
    specWidthGrab.onDrag = cardRule;
    specWidthGrab.onStep = cardRule;
    specWidthGrab.onReset = [this]
    {
        cardWidth = 0;
        resized();
    };

    levelWidthGrab.onStart = [this]
    { dragStartSize = levelWidthNow; };
    const auto levelRule = [this] (int d)
    {
        // Added rather than subtracted, as this grab is at the right edge of a card on the left.
        const int v = dragStartSize + d;
        if (levelHasOwnWidth)
        {
            levelWidth = juce::jlimit (100, juce::jmax (100, maxLevelWidth), v);
            resized();
        }
        else
        {
            // A VU card shares the card width; the second pass settles the widths the first changed.
            cardWidth = juce::jlimit (minCardWidth, juce::jmax (minCardWidth, maxCardWidth), v);
            resized();
            resized();
        }
    };
    levelWidthGrab.onDrag = levelRule;
    levelWidthGrab.onStep = levelRule;
    levelWidthGrab.onReset = [this]
    {
        // The own width has no automatic value and returns to its minimum; a VU card returns to
        // the shared automatic width, which also resets the field card.
        if (levelHasOwnWidth)
            levelWidth = 100;
        else
            cardWidth = 0;
        resized();
    };

    // Moves only change the layout; the host receives the text when a grab reports its end, so a
    // drag does not store it at each step.
    for (auto* grab : { &largeHeightGrab, &specHeightGrab, &specWidthGrab, &levelWidthGrab })
        grab->onEnd = [this]
        { layoutString(); };
}

void Content::toggleFold()
{
    metersFolded = ! metersFolded;
    foldBar.setFolded (metersFolded);
    layoutString();
    resized();
    announce (metersFolded ? tr ("Channel meters folded") : tr ("Channel meters shown"));
}

void Content::toggleOnTop()
{
    const bool on = onTopButton.getToggleState();
    // Outside a window the body is its own top-level component; the test keeps the choice from
    // being applied to the body itself.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        WindowFront::applyOnTopChoice (*top, on);
    if (onTopChanged != nullptr)
        onTopChanged (on);
    announce (on ? tr ("Meter Strip stays on top") : tr ("Meter Strip is a normal window"));
}

// The smallest width at which the bar's buttons keep their full size: the margins, buttons and
// gaps add up to 430. Docked, the 80 pixel on-top button is absent, which leaves 350. The picker
// adds 140 for the box, 66 for its label and a 6 pixel gap.
int Content::barMinWidth() const
{
    return (docked ? dockedBarWidth : floatingBarWidth) + (sourceCombo.isVisible() ? pickerWidth : 0);
}

//==================================================================================================
void Content::paint (juce::Graphics& g) { g.fillAll (juce::Colour (bodyColour)); }

// Recomputes the whole layout from stored fields, so it can be called after any change to them.
// The bar is placed first and takes its height off the rest.
void Content::resized()
{
    const int W = getWidth(), H = getHeight();

    // Bottom bar: the right group from the right edge leftwards, then the width keys from the left.
    const int barH = juce::jmin (H, barHeight), restH = H - barH;
    const int y = restH + 4, ch = juce::jmax (barH - 8, 0);
    // Width still to be handed out, shared by both groups: the right group draws on it first, so
    // in a narrow body the width keys and then the hint shrink before the buttons do.
    int free = juce::jmax (W - 2 * barInset, 0);
    // Each call takes at most what is left, so the order of the calls is the order of priority and
    // late controls may end up with no width. A null component just leaves a gap.
    const auto fromRight = [&] (juce::Component* c, int want)
    {
        const int w = juce::jmin (free, want);
        free -= w;
        if (c != nullptr)
            c->setBounds (barInset + free, y, w, ch);
    };
    onTopButton.setVisible (! docked);
    if (! docked)
        fromRight (&onTopButton, onTopWidth);
    fromRight (&pinButton, pinWidth);
    fromRight (nullptr, 4);
    fromRight (&largeButton, largeWidth);
    fromRight (nullptr, 4);
    fromRight (&panelsButton, panelsWidth);
    fromRight (nullptr, 6);
    sourceLabel.setVisible (sourceCombo.isVisible());
    if (sourceCombo.isVisible())
    {
        fromRight (&sourceCombo, comboWidth);
        fromRight (&sourceLabel, sourceLabelWidth);
        fromRight (nullptr, 6);
    }
    int x = barInset;
    const auto fromLeft = [&] (juce::Component* c, int want)
    {
        const int w = juce::jmin (free, want);
        if (c != nullptr)
            c->setBounds (x, y, w, ch);
        free -= w;
        x += w;
    };
    fromLeft (&narrowerButton, stepButtonWidth);
    fromLeft (nullptr, 2);
    fromLeft (&widerButton, stepButtonWidth);
    fromLeft (nullptr, 6);
    // The hint gets the remainder, which is nothing at the bar's minimum width.
    widthHint.setBounds (x, y, free, ch);

    // Main area: the panel column at the right in compact mode, the fold bar, then the meters
    // (and in Large mode the rows of cards and the Large view).
    largeHeightGrab.setVisible (largeView != nullptr && ! metersFolded);
    // Hidden up front; layoutLarge turns on the ones it places, so none stays behind from an
    // earlier layout.
    specWidthGrab.setVisible (false);
    levelWidthGrab.setVisible (false);
    specHeightGrab.setVisible (false);
    const bool withPanels = panelsVisible();
    panelColumn.setVisible (withPanels);
    // In Large mode this column spans the meters and the Large view as well. Letting clicks
    // through its empty parts, while its cards still receive theirs, keeps what lies beneath
    // usable.
    panelColumn.setInterceptsMouseClicks (false, true);
    panelStack.setInterceptsMouseClicks (false, true);
    int mainWidth = W;
    if (withPanels && largeView == nullptr)
    {
        // Compact mode: the column takes up to 290 pixels at the right, and the fold bar and
        // meters share what is left.
        const int pw = juce::jmin (W, panelColumnWidth);
        panelColumn.setBounds (W - pw, 0, pw, restH);
        layoutPanels();
        mainWidth = W - pw;
    }
    const int slot = juce::jmin (restH, foldSlot);
    foldBar.setBounds (barInset, 3, juce::jmax (mainWidth - 2 * barInset, 0), juce::jmax (slot - 6, 0));
    const auto metersArea = largeView != nullptr ? layoutLarge (mainWidth, slot, restH - slot) : juce::Rectangle<int> (0, slot, mainWidth, restH - slot);

    if (withPanels)
    {
        const int cw = juce::jlimit (minMeterWidth, maxMeterWidth, meterWidth);
        // With 10 columns at a width of 52 this is 536 + 290 = 826, unless the bottom bar or the
        // Large view needs more.
        const int minW = juce::jmax (largeViewMinWidth(), juce::jmax (cw * columns.size() + 16, barMinWidth()) + panelColumnWidth);
        if (minW != minWidthSeen)
        {
            // Remembered before the call is queued, so repeated layouts at the same minimum send
            // nothing. The call is deferred because its receiver may resize the window, which
            // would re-enter this method, and the body may be gone by the time it runs.
            minWidthSeen = minW;
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Content> (this)]
                                             {
                                                 if (safe != nullptr && safe->onWidthChanged != nullptr)
                                                     safe->onWidthChanged(); });
        }
    }

    viewport.setVisible (! metersFolded);
    if (metersFolded)
        return;
    viewport.setBounds (metersArea);
    const int cw = juce::jlimit (minMeterWidth, maxMeterWidth, meterWidth);
    const int n = columns.size();
    // Needs the viewport's new bounds, since the visible height comes from them. The holder is at
    // least as wide as the viewport so that few columns can be centred, and wider when they
    // overflow, which brings up scrolling.
    holder.setSize (juce::jmax (cw * n + 16, metersArea.getWidth()), juce::jmax (viewport.getMaximumVisibleHeight(), 120));
    if (n > 0)
    {
        // Centres the row: ten columns of 52 in a holder of 800 start at 140. When they overflow,
        // the margin is 8 at each side, the 16 in the holder's width.
        const int x0 = juce::jmax ((holder.getWidth() - cw * n) / 2, 8);
        for (int i = 0; i < n; ++i)
            columns[i]->setBounds (x0 + i * cw, 2, cw, holder.getHeight() - 8);
    }
}

// Divides the area M wide and A high below the fold bar between the upper row of meters, the lower
// row of cards and the Large view, and returns what is left for the channel meters. Widths are
// settled first because card heights follow from them, and the rows' heights from those. Needs
// largeView to exist.
juce::Rectangle<int> Content::layoutLarge (int M, int slot, int A)
{
    // Kept for the height grabs, which turn pixels into a share of this height.
    lowerAvailable = A;
    const bool P = panelsVisible();
    auto* suite = currentSuite();
    // The small Spectrum card is left out here, so in this mode it stays hidden even if it is
    // chosen.
    const bool L = P && isPanelShown (levelPanel), Fd = P && isPanelShown (fieldPanel), Ld = P && isPanelShown (loudnessPanel);
    const bool upL = L && panelUp[levelPanel], upF = Fd && panelUp[fieldPanel];
    const bool vuStyle = suite != nullptr && ! (suite->getParam (MeterSuiteMenus::meterStyle) > 0.5f);
    const int hidden = suite != nullptr ? hiddenPartsOf (*suite) : 0;

    // a-d: the widths of the Level / VU card and of the other cards.
    levelHasOwnWidth = ! vuStyle;
    if (L && levelHasOwnWidth)
    {
        // What remains beside the row's reserve, a field card in the same row and the 8 pixel
        // grab. With M = 1200 and both cards in the lower row that is 1200 - 300 - 298 - 8 = 594,
        // so a stored width of 700 is drawn at 594 while the stored value stays.
        maxLevelWidth = M - (upL ? upperRowBase : lowerRowBase) - (Fd && upL == upF ? fieldCardWidth : 0) - 8;
        levelWidthNow = juce::jlimit (juce::jmin (juce::jmax (maxLevelWidth, 0), 100), juce::jmax (maxLevelWidth, 100), levelWidth);
    }
    const bool vuLow = L && ! levelHasOwnWidth && ! upL, vuUp = L && ! levelHasOwnWidth && upL;
    const bool ledLow = L && levelHasOwnWidth && ! upL, ledUp = L && levelHasOwnWidth && upL;
    const bool fieldLow = Fd && ! upF;
    maxCardWidth = M;
    // k counts the cards in the lower row that use the shared width. Two of them at M = 1200 may
    // be (1200 - 300 - 16) / 2 = 442 wide each.
    if (const int k = (fieldLow ? 1 : 0) + (vuLow ? 1 : 0); k > 0)
        maxCardWidth = juce::jmin (M, (M - lowerRowBase - 8 * k - (ledLow ? levelWidthNow + 8 : 0)) / k);
    // Cards in both rows share one width, so the tighter of the two rows sets the limit.
    if (const int k = (upF ? 1 : 0) + (vuUp ? 1 : 0); k > 0)
        maxCardWidth = juce::jmin (maxCardWidth, (M - upperRowBase - 8 * k - (ledUp ? levelWidthNow + 8 : 0)) / k);
    // Automatic is a quarter of the width, at most 460: M = 1200 gives 300, and M = 1000 gives
    // 250, which the next step raises to the minimum of 290 where there is room.
    const int wanted = cardWidth > 0 ? cardWidth : juce::jmin (M / 4, 460);
    cardWidthNow = juce::jlimit (juce::jmin (juce::jmax (maxCardWidth, 0), minCardWidth), juce::jmax (maxCardWidth, minCardWidth), wanted);
    if (L && ! levelHasOwnWidth)
        levelWidthNow = cardWidthNow;

    // e-f: the card heights and the two rows.
    const auto cardHeight = [&] (int partBit)
    {
        if (suite != nullptr && (hidden & partBit) != 0)
            return foldedCardHeight;
        // A card 300 wide gets 136 + 42 = 178 pixels. For a VU dial the height is checked against
        // a second rule, and the larger value counts for both cards.
        int h = juce::jmax ((cardWidthNow - 28) / 2, 48) + 42;
        if (vuStyle)
            h = juce::jmax (h, (int) std::nearbyint ((cardWidthNow - 16) * 0.5 * 0.78) + 44);
        return h;
    };
    const int levelH = L ? cardHeight (2) : 0, fieldH = Fd ? cardHeight (8) : 0;
    const int upperH = juce::jmax (upL ? levelH : 0, upF ? fieldH : 0);
    const int lowerH = juce::jmax (L && ! upL ? levelH : 0, fieldLow ? fieldH : 0);
    const int loud = Ld ? loudnessRowReserve : 0;

    // g-h: the lower area (cards and the Large view) and the meters above it.
    juce::Rectangle<int> lower, meters;
    if (metersFolded)
    {
        if (upperH == 0)
        {
            lower = { 0, slot, M, A };
        }
        else
        {
            // With the meters folded the upper row exists just for the cards moved up, so it is no
            // taller than they are and takes at most half. With A = 500 and cards of 178 the lower
            // area gets 500 - 178 - 6 = 316.
            const int r = juce::jmin (A / 2, upperH, A);
            const int gap = juce::jmin (A - r, 6);
            meters = { 0, slot, M, r };
            lower = { 0, slot + r + gap, M, A - r - gap };
        }
        lowerHeightNow = lower.getHeight();
    }
    else
    {
        // The most the lower area may take: the upper row keeps its cards' height, or 110, plus
        // the 8 pixel grab. A = 600 without upper cards gives 482.
        const int lowerMax = juce::jmax (juce::jmin (A, 140), A - juce::jmax (upperH, 110) - 8);
        const int lowerMin = P ? juce::jmax (lowerH, 140) + loud : 140;
        // A stored share wins; otherwise the area is as high as its cards and the loudness row, or
        // 45 percent without lower cards. With A = 600, a share of 0.6 asks for 360, cards of 178
        // plus loudness for 264, and neither for 270.
        const int desired = largeShare > 0.0f ? (int) std::nearbyint (largeShare * (float) A) : lowerH > 0 ? lowerH + loud
                                                                                                           : (int) std::nearbyint (0.45 * A);
        // A request below the minimum is raised to it, and the maximum has the last word. With
        // limits of 264 and 482, a share of 0.2 (120 pixels) becomes 264 and one of 0.85 (510)
        // becomes 482.
        lowerHeightNow = juce::jmin (desired >= juce::jmin (lowerMin, lowerMax) ? desired : lowerMin, lowerMax);
        const int lh = juce::jmin (lowerHeightNow, A);
        lower = { 0, slot + A - lh, M, lh };
        auto upper = juce::Rectangle<int> (0, slot, M, A - lh);
        largeHeightGrab.setBounds (upper.removeFromBottom (juce::jmin (upper.getHeight(), 8)));
        meters = upper;
    }

    if (! P)
    {
        largeView->setBounds (lower);
        return meters;
    }

    // i: the cards in their rows, placed in the panel column that spans the main area.
    panelColumn.setBounds (0, slot, M, A);
    panelStack.setBounds (0, 0, M, A);
    // Cards and the grabs between them are hidden first and shown again when placed, so a panel
    // that left the layout does not linger at its old position.
    for (auto& card : panels)
        if (card != nullptr)
            card->setVisible (false);
    for (auto& grab : panelGrabs)
        grab->setVisible (false);
    std::vector<SplitGrab*> placedGrabs;
    const auto place = [&] (int kind, juce::Rectangle<int> r, bool keyShown, bool up)
    {
        auto& card = *panels[(size_t) kind];
        // The rectangles are in the body's coordinates, but the cards sit in the panel column,
        // which starts at slot: with a slot of 22, y 322 becomes 300. The grabs are children of
        // the body and keep their rectangles unchanged.
        card.setBounds (r.translated (0, -slot));
        card.movable = keyShown;
        card.moveKey.setVisible (keyShown);
        card.moveKey.setDirection (up, card.name);
        card.setVisible (true);
    };
    const auto placeGrab = [&] (SplitGrab& grab, juce::Rectangle<int> r)
    {
        grab.setBounds (r);
        placedGrabs.push_back (&grab);
    };

    // Each block takes its part off lower or meters, so the order decides who gets the space:
    // loudness across the full width, then Level / VU from the left, then the field from the
    // right. The Large view receives the rest.
    if (Ld)
    {
        place (loudnessPanel, lower.removeFromTop (juce::jmin (lower.getHeight(), loudnessCardHeight)), false, false);
        lower.removeFromTop (juce::jmin (lower.getHeight(), 6));
    }
    if (L && ! upL)
    {
        const int w = juce::jmin (levelWidthNow, lower.getWidth()), h = juce::jmin (lower.getHeight(), levelH);
        place (levelPanel, { lower.getX(), lower.getBottom() - h, w, h }, true, false);
        const int gw = juce::jmin (8, lower.getWidth() - w);
        placeGrab (levelWidthGrab, { lower.getX() + w, lower.getBottom() - h, gw, h });
        // Takes the full height of the area, not just the card's, so the Large view stands beside
        // the card and never above it.
        lower.removeFromLeft (w + gw);
    }
    if (fieldLow)
    {
        const int w = juce::jmin (cardWidthNow, lower.getWidth()), h = juce::jmin (lower.getHeight(), fieldH);
        place (fieldPanel, { lower.getRight() - w, lower.getBottom() - h, w, h }, true, false);
        const int gw = juce::jmin (8, lower.getWidth() - w);
        placeGrab (specWidthGrab, { lower.getRight() - w - gw, lower.getBottom() - h, gw, h });
        lower.removeFromRight (w + gw);
    }
    // Cards moved up stand at the outer edges of the meter area and narrow it; the channel meters
    // get the middle through the returned rectangle.
    if (upL)
    {
        const int w = juce::jmin (levelWidthNow, meters.getWidth()), h = juce::jmin (meters.getHeight(), levelH);
        place (levelPanel, { meters.getX(), meters.getBottom() - h, w, h }, true, true);
        const int gw = juce::jmin (8, meters.getWidth() - w);
        placeGrab (levelWidthGrab, { meters.getX() + w, meters.getBottom() - h, gw, h });
        meters.removeFromLeft (w + gw);
    }
    if (upF)
    {
        const int w = juce::jmin (cardWidthNow, meters.getWidth()), h = juce::jmin (meters.getHeight(), fieldH);
        place (fieldPanel, { meters.getRight() - w, meters.getBottom() - h, w, h }, true, true);
        const int gw = juce::jmin (8, meters.getWidth() - w);
        placeGrab (specWidthGrab, { meters.getRight() - w - gw, meters.getBottom() - h, gw, h });
        meters.removeFromRight (w + gw);
    }
    // With the meters folded the height does not come from largeShare, so a grab for it would have
    // no effect.
    if (! metersFolded)
        placeGrab (specHeightGrab, lower.removeFromTop (juce::jmin (8, lower.getHeight())));
    largeView->setBounds (lower);
    for (auto* grab : placedGrabs)
    {
        grab->setVisible (true);
        // Raised last, since the panel column covers the same area and would otherwise take the
        // grabs' clicks. Raising does not move the keyboard focus.
        grab->toFront (false);
    }
    return meters;
}

bool Content::keyPressed (const juce::KeyPress& key)
{
    // When floating, the key is passed on untouched. A focused column handles the width keys
    // itself in either case.
    return docked && handleWidthKeys (key.getKeyCode(), key.getModifiers());
}

void Content::timerCallback()
{
    ++slowTick;
    if (slowTick % pickerCheckTicks == 0 && ! sourceCombo.isPopupActive())
    {
        auto* monitor = host.monitorStrip != nullptr ? host.monitorStrip() : nullptr;
        // Looks for a changed number of suites or another monitored strip, so the picker is
        // refilled only on a difference. The strip shown last is held by a pointer that turns null
        // when the strip is deleted.
        if ((int) meterSuiteInstances.size() != suiteCountSeen || monitor != shownMonitorStrip.getComponent())
            refreshSuitePicker();
    }

    ++tick;
    if (tick % columnCheckTicks == 0 && host.meterSuite != nullptr)
        if (auto* suite = host.meterSuite())
            if (const bool led = suite->getParam (MeterSuiteMenus::meterStyle) > 0.5f; led != ledMode)
            {
                // The style can be changed in the suite itself; it is copied and stored here so
                // that the next start brings it back.
                ledMode = led;
                layoutString();
            }

    // The Large mode rows depend on the suite's meter style and folded parts.
    if (largeView != nullptr && panelsVisible())
    {
        int key = 0;
        if (auto* suite = currentSuite())
        {
            const int hidden = hiddenPartsOf (*suite);
            // One bit each for what changes the cards' sizes: 1 for the LED style, 2 for a folded
            // Level / VU part, and 4 for a folded field part, moved down from bit 8. LED with a
            // mask of 10 gives 1 + 2 + 4 = 7. Other folded parts do not affect this layout and are
            // left out.
            key = (suite->getParam (MeterSuiteMenus::meterStyle) > 0.5f ? 1 : 0) + (hidden & 2) + ((hidden >> 1) & 4);
        }
        // Laying out on each tick would be wasteful, so it happens only when the key differs from
        // the last one.
        if (key != suiteLayoutKey)
        {
            suiteLayoutKey = key;
            resized();
        }
    }
    // Comes after tick has been advanced, as its slower stages are chosen from that count.
    updateColumns();
}
} // namespace MeterStripUi
