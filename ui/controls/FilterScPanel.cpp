/*
 * Shows and edits how a filter's cutoff follows another channel's level. The settings copy held by
 * the panel is the single state behind it: a knob or source box change writes into that copy, then
 * hands the whole of it to onChange. Programmatic updates go the other way, from the copy into the
 * controls, without being reported. Separately, a timer pulls level and cutoff into two ring
 * buffers sharing one write position, and paint turns these into the meter and the graph. The
 * panel's geometry is worked out in resized alone, so painting and partial repaints rely on the
 * rectangles it stored.
 */
#include "ui/controls/FilterScPanel.h"

#include "platform/A11y.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/controls/ValueEntry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/TextHelpers.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
// Item ids start at 1 because a JUCE combo box uses id 0 for "nothing selected".
constexpr int noneItemId = 1;
constexpr int firstOptionItemId = 100;
constexpr float meterFloorDb = -60.0f;
// Lower than the meter floor, so a level of -80 dB still reads as a number in the caption while
// the meter is already empty.
constexpr float silentCaptionDb = -100.0f;

// Halves move away from zero on both sides, so plus and minus amounts read alike: 2.5 gives 3 and
// -2.5 gives -3.
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

/** One decimal, or two when the value is not within 0.002 of its one-decimal rounding. */
juce::String oneOrTwoDecimals (double value)
{
    // 2.501 is within 0.002 of 2.5 and reads "2.5"; 2.55 rounds to 2.6, which is 0.05 off, so it
    // reads "2.55".
    auto tenth = roundHalfAway (value * 10.0) / 10.0;
    if (std::abs (value - tenth) > 0.002)
        return juce::String (roundHalfAway (value * 100.0) / 100.0, 2);
    // Negative zero compares equal to 0.0, so this assignment drops the sign that rounding a value
    // such as -0.001 leaves behind.
    if (tenth == 0.0)
        tenth = 0.0; // no "-0.0"
    return juce::String (tenth, 1);
}
} // namespace

//==============================================================================
ScKnob::ScKnob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fineFactor = 10.0;
}

// Sorts a press into three cases, and the order matters: a menu click must never start a drag, and
// an Option click goes to the base slider, which performs the reset set up by
// setDoubleClickReturnValue. Only a plain press starts the knob's own drag, and the base slider is
// not told of it.
void ScKnob::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e))
    {
        if (onMenu)
            onMenu();
        return;
    }
    if (Mods::option (e.mods))
    {
        juce::Slider::mouseDown (e);
        return;
    }
    // A disabled knob, or one inside a disabled parent, ignores the press; an empty range has no
    // proportion to start from.
    if (ZantuLook::isEnabledWithParents (*this) && getMaximum() > getMinimum())
    {
        dragging = true;
        dragStart = e.position;
        // The start is kept as a proportion of the knob's travel, which includes the skew: attack
        // at 30 ms, its midpoint, starts at 0.5.
        startProportion = valueToProportionOfLength (getValue());
        fineAtStart = Mods::command (e.mods);
        if (onDragStart)
            onDragStart();
    }
}

void ScKnob::mouseDrag (const juce::MouseEvent& e)
{
    fineDrag (e);
}

void ScKnob::mouseUp (const juce::MouseEvent& e)
{
    // Only a press that started a drag reports an end, so onDragEnd stays paired with onDragStart.
    if (dragging)
    {
        dragging = false;
        if (onDragEnd)
            onDragEnd();
    }
    // The base slider gets each release, which completes the Option click passed to it in
    // mouseDown.
    juce::Slider::mouseUp (e);
}

juce::String ScKnob::entryText (double value)
{
    return oneOrTwoDecimals (value);
}

void ScKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Option is left out because its click already resets the knob; a text editor should not open
    // on top of that.
    if (Mods::control (e.mods) || Mods::option (e.mods) || Mods::popupClick (e))
        return;

    // The editor's callback can run after the knob has been deleted, so it holds the knob weakly
    // and checks before use.
    juce::Component::SafePointer<ScKnob> safe (this);
    ValueEntry::openInline (*this, entryText (getValue()), getTitle(), [safe] (const juce::String& typed)
                            {
        auto* knob = safe.getComponent();
        if (knob == nullptr)
            return;
        auto text = typed;
        double value = 0.0;
        // Text that is no finite number leaves the value alone. Numbers are clamped, so typing 500
        // for the attack gives 200, and the synchronous notification takes the result through
        // knobChanged like a drag.
        if (ValueEntry::parseNumber (text, value) && std::isfinite (value))
            knob->setValue (juce::jlimit (knob->getMinimum(), knob->getMaximum(), value), juce::sendNotificationSync); });
}

void ScKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto delta = wheel.deltaY;
    // Purely horizontal scrolling gives a zero delta, and a NaN added to wheelAccumulator would
    // stay there for good.
    if (delta == 0.0f || ! std::isfinite (delta))
        return;

    // Small deltas are collected until they are worth one step: three of 0.05 reach 0.15, pass the
    // 0.12 threshold and move the knob once. The surplus is dropped, and movement in the opposite
    // direction cancels what was collected.
    if (wheel.isSmooth)
    {
        wheelAccumulator += delta;
        if (std::abs (wheelAccumulator) < smoothWheelThreshold)
            return;
        delta = wheelAccumulator;
        wheelAccumulator = 0.0f;
    }

    // Turned away from the user (a positive delta) the value goes up.
    auto direction = reverseWheel ? -1.0 : 1.0;
    if (delta < 0.0f)
        direction = -direction;

    // One event moves one step whatever the size of its delta; from here on only the direction
    // counts.
    const auto q = snapInterval (Mods::command (e.mods));
    const auto value = getValue();
    const auto target = value + direction * q;
    // A step past either end lands on the end itself rather than on a snapped value, so the limits
    // can be reached even when they are no multiple of the step.
    auto next = (target < getMinimum() || target > getMaximum()) ? juce::jlimit (getMinimum(), getMaximum(), target)
                                                                 : snapToInterval (target, q);
    // If snapping or clamping left less than half a step of movement, the plain unsnapped step is
    // used, clamped again. At the maximum this gives the maximum once more, so the value stays
    // put.
    if (std::abs (next - value) < q / 2.0)
        next = juce::jlimit (getMinimum(), getMaximum(), value + direction * q);
    setValue (next, juce::sendNotificationSync);
}

// The result tells JUCE whether the key was used; an unused key travels on to the parent
// component.
bool ScKnob::keyPressed (const juce::KeyPress& key)
{
    return arrowKey (key.getKeyCode(), key.getModifiers());
}

//==============================================================================
void drawPanelSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption)
{
    const auto r = area.toFloat();
    g.setColour (juce::Colour (sectionBg));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (sectionBorder));
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp and
    // inside the area.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 3.0f, 1.0f);
    g.setColour (juce::Colour (textDim));
    g.setFont (ZantuLook::font (9.0f, "Regular"));
    // The caption ends 14 pixels below the section's top; resized starts the contents at 16, so
    // the two do not overlap.
    g.drawText (caption, juce::Rectangle<int> (area.getX() + 8, area.getY() + 3, area.getWidth() - 16, 11),
                juce::Justification::centredLeft, true);
}

FilterScPanel::KnobRow::~KnobRow()
{
    formatter = nullptr;
}

FilterScPanel::FilterScPanel (const juce::String& title, const FilterScSettings& settingsIn,
                              std::function<void (const FilterScSettings&)> onChangeIn,
                              std::function<juce::String (int)> sourceNameIn, std::function<void (float&, float&)> liveLevelIn)
    : settings (settingsIn), onChange (std::move (onChangeIn)), sourceName (std::move (sourceNameIn)), liveLevel (std::move (liveLevelIn))
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (ZantuLook::font (13.0f, "Bold"));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (textBright));
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    caption.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    caption.setFont (ZantuLook::font (11.0f, "Regular"));
    caption.setBorderSize ({});
    caption.setTitle (tr ("Live level and cutoff"));
    caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);

    sourceBox.setTitle (tr ("Sidechain source"));
    sourceBox.setDescription (tr ("The channel whose level moves this filter. Opens a list."));
    sourceBox.setTooltip (tr ("The channel whose level moves this filter. Source: None = no sidechain."));
    sourceBox.onChange = [this]
    { sourceBoxChanged(); };
    addAndMakeVisible (sourceBox);

    // The returned formatter keeps the unit as a bare pointer, so the text must outlive the knobs;
    // string literals do.
    const auto compact = [] (const char* unit)
    { return [unit] (double v)
      { return formatCompactNumber (v) + unit; }; };
    // The row index ties a knob to its setting: knobChanged reads rows 0 to 4 back in this same
    // order, and resized puts 0 to 2 under RESPONSE and 3 and 4 under TIMING. A mid of 0 keeps the
    // scale linear.
    setupKnobRow (0, tr ("AMOUNT"), -100.0, 100.0, 0.0, 0.0, settings.amount, compact (" %"),
                  tr ("How far the cutoff moves, in percent of Range. Plus = cutoff up, minus = down, while the source is loud."));
    setupKnobRow (
        1, tr ("RANGE"), 0.5, 6.0, 3.0, 0.0, settings.range, [] (double v)
        { return oneOrTwoDecimals (v) + tr (" oct"); },
        tr ("The largest move of the cutoff, in octaves."));
    setupKnobRow (2, tr ("THRESHOLD"), -60.0, 0.0, -34.0, 0.0, settings.threshold, compact (" dB"),
                  tr ("Source levels below this do not move the filter; the full move is reached 12 dB above it."));
    // With a mid of 30 the knob points straight up at 30 ms, giving short times half of the travel
    // in a range up to 200.
    setupKnobRow (3, tr ("ATTACK"), 1.0, 200.0, 15.0, 30.0, settings.attack, compact (" ms"),
                  tr ("How fast the cutoff follows a louder source."));
    setupKnobRow (4, tr ("RELEASE"), 10.0, 3000.0, 400.0, 300.0, settings.release, compact (" ms"),
                  tr ("How fast the cutoff comes back after the source gets quieter."));

    // The arrays have no initial values of their own, so they are filled before anything can paint
    // them. A cutoff of 0 is drawn on the graph's bottom line.
    levelHistory.fill (silentDb);
    cutoffHistory.fill (0.0f);
    // Setting the size runs resized, so it comes after the child components are set up.
    setSize (372, 430);
    startTimerHz (timerHz);
}

FilterScPanel::~FilterScPanel()
{
    stopTimer();
}

void FilterScPanel::setupKnobRow (int index, const juce::String& name, double min, double max, double defaultValue,
                                  double mid, double value, Formatter formatter, const juce::String& help)
{
    auto& row = rows[(size_t) index];
    // The parameter is moved from here; the rest of the method must use row.formatter.
    row.formatter = std::move (formatter);

    row.nameLabel.setText (name, juce::dontSendNotification);
    row.nameLabel.setJustificationType (juce::Justification::centred);
    row.nameLabel.setFont (ZantuLook::font (9.0f, "Bold"));
    row.nameLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    row.nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (row.nameLabel);

    row.valueLabel.setJustificationType (juce::Justification::centred);
    row.valueLabel.setFont (ZantuLook::font (10.0f, "Semibold"));
    row.valueLabel.setColour (juce::Label::textColourId, juce::Colour (textBright));
    row.valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (row.valueLabel);

    auto& knob = row.knob;
    // An interval of 0 leaves the slider continuous, so typed and dragged values are not rounded
    // by it. The range must come before the skew, which is computed from it, and before the value,
    // which is clamped to it.
    knob.setRange (min, max, 0.0);
    if (mid > 0.0)
        knob.setSkewFactorFromMidPoint (mid);
    // Angles run clockwise from the top: the sweep goes 270 degrees from lower left to lower
    // right, with the middle at the top, so an amount of 0 points straight up.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    // Set silently and before onValueChange is attached, so building the panel reports no change;
    // the value label is therefore filled by hand at the end.
    knob.setValue (value, juce::dontSendNotification);
    knob.setTitle (name);
    knob.setDescription (help + tr (" Double-click = type a value, Option + click = default."));
    knob.setTooltip (name + ": " + help + tr (" Drag or scroll; Cmd / Ctrl = 0.1 steps. Double-click or Option + click = ")
                     + row.formatter (defaultValue) + tr (". Right-click = menu."));
    knob.setWantsKeyboardFocus (true);
    knob.setMouseClickGrabsKeyboardFocus (false);
    knob.textFromValueFunction = row.formatter;
    // onRowMenu is looked up at click time, so it can be assigned after the panel is built.
    knob.onMenu = [this, index]
    {
        if (onRowMenu)
            onRowMenu (index);
    };
    knob.onValueChange = [this, index]
    { knobChanged (index); };
    addAndMakeVisible (knob);

    row.valueLabel.setText (row.formatter (value), juce::dontSendNotification);
}

void FilterScPanel::setSourceOptions (std::vector<KeyOption> options)
{
    sourceOptions = std::move (options);
    syncing = true;
    sourceBox.clear (juce::dontSendNotification);
    sourceBox.addItem (tr ("None"), noneItemId);
    // The id carries the option's index in the full list, gaps included: with the second of three
    // labels empty, the items are 100 and 102, and sourceBoxChanged can index sourceOptions
    // directly.
    for (size_t i = 0; i < sourceOptions.size(); ++i)
        if (sourceOptions[i].label.isNotEmpty())
            sourceBox.addItem (sourceOptions[i].label, firstOptionItemId + (int) i);
    for (size_t i = 0; i < sourceOptions.size(); ++i)
        if (sourceOptions[i].label.isNotEmpty())
            sourceBox.setItemEnabled (firstOptionItemId + (int) i, sourceOptions[i].flag);
    // Clearing the box lost its selection, so it is restored from the settings, which a new option
    // list does not alter.
    syncSourceBox();
    syncing = false;
}

void FilterScPanel::syncSourceBox()
{
    syncing = true;
    if (settings.source <= 0)
    {
        sourceBox.setSelectedId (noneItemId, juce::dontSendNotification);
    }
    else
    {
        // The search runs to the end, so of several options with the same code the last one is
        // shown.
        auto found = -1;
        for (size_t i = 0; i < sourceOptions.size(); ++i)
            if (sourceOptions[i].code == settings.source)
                found = (int) i;
        if (found >= 0)
        {
            sourceBox.setSelectedId (firstOptionItemId + found, juce::dontSendNotification);
        }
        else
        {
            // A source missing from the options stays in the settings and is shown by name only.
            // The text is set after deselecting, since deselecting blanks it.
            sourceBox.setSelectedId (0, juce::dontSendNotification);
            sourceBox.setText (sourceName ? sourceName (settings.source) : juce::String ("(not here)"), juce::dontSendNotification);
        }
    }
    syncing = false;
}

void FilterScPanel::sourceBoxChanged()
{
    if (syncing)
        return;

    const auto id = sourceBox.getSelectedId();
    const auto position = id - firstOptionItemId;
    // Item 102 picks the code of option 2; "None", no selection or a position past the list gives
    // 0, meaning no sidechain.
    settings.source = id >= firstOptionItemId && position < (int) sourceOptions.size() ? sourceOptions[(size_t) position].code : 0;
    syncSourceBox();
    if (onChange)
        onChange (settings);
    if (settings.source >= 1)
        A11y::announce (tr ("Sidechain source ") + sourceBox.getText());
}

void FilterScPanel::knobChanged (int index)
{
    auto& row = rows[(size_t) index];
    row.valueLabel.setText (row.formatter (row.knob.getValue()), juce::dontSendNotification);
    // Every knob is read back, not just the moved one, so the settings match what the knobs show.
    // A value that was passed in outside its range is replaced by its clamped one here.
    settings.amount = rows[0].knob.getValue();
    settings.range = rows[1].knob.getValue();
    settings.threshold = rows[2].knob.getValue();
    settings.attack = rows[3].knob.getValue();
    settings.release = rows[4].knob.getValue();
    if (onChange)
        onChange (settings);
    // The threshold mark on the meter is painted from the settings, so it must follow the knob.
    repaint();
}

//==============================================================================
juce::String FilterScPanel::captionText (float levelDb, float cutoffHz)
{
    // Silence with no reported cutoff, -120 and 0, reads "-inf" and "= knob".
    const auto level = levelDb <= silentCaptionDb ? juce::String ("-inf") : juce::String ((double) levelDb);
    const auto cutoff = cutoffHz > 0.0f ? formatFrequency (cutoffHz) : juce::String ("= knob");
    return tr ("Level ") + level + tr (" dB   |   Cutoff now ") + cutoff + tr ("   |   green: source, orange: cutoff");
}

float FilterScPanel::meterFraction (float levelDb)
{
    // -30 dB gives (-30 + 60) / 60 = 0.5; levels outside -60 to 0 stick to the ends.
    return juce::jlimit (0.0f, 1.0f, (levelDb - meterFloorDb) / -meterFloorDb);
}

void FilterScPanel::sampleLive()
{
    // These values stand when there is no liveLevel or when it leaves its arguments untouched.
    auto level = silentDb;
    auto cutoff = 0.0f;
    if (liveLevel)
        liveLevel (level, cutoff);
    // The audio side's figures are outside input: a NaN or infinity never reaches the graph.
    if (! std::isfinite (level))
        level = silentDb;
    if (! std::isfinite (cutoff) || cutoff <= 0.0f)
        cutoff = 0.0f;

    currentLevel = level;
    levelHistory[(size_t) writePos] = level;
    // Only the graph gets the fallback; the caption is still given 0 and so says that the cutoff
    // is not being moved.
    cutoffHistory[(size_t) writePos] = cutoff > 0.0f ? cutoff : (std::isfinite (fallbackCutoff) ? fallbackCutoff : 0.0f);
    // After the step, writePos points at the oldest sample, which the next tick overwrites and
    // buildGraphPaths starts from.
    writePos = (writePos + 1) % historyLength;

    caption.setText (captionText (level, cutoff), juce::dontSendNotification);

    // The threshold mark sticks out 2 pixels above and below the meter, so the repainted area is
    // larger than the meter.
    repaint (meterArea.expanded (2, 4).getIntersection (getLocalBounds()));
    repaint (graphArea);
}

void FilterScPanel::timerCallback()
{
    sampleLive();
}

void FilterScPanel::buildGraphPaths (juce::Path& levelPath, juce::Path& cutoffPath) const
{
    levelPath.clear();
    cutoffPath.clear();
    const auto g = graphArea.toFloat();
    for (int i = 0; i < historyLength; ++i)
    {
        const auto slot = (size_t) ((writePos + i) % historyLength);
        // Dividing by 149 rather than 150 puts the newest sample exactly on the right edge.
        const auto x = g.getX() + (float) i * g.getWidth() / (float) (historyLength - 1);
        const auto levelY = g.getBottom() - meterFraction (levelHistory[slot]) * g.getHeight();
        // The height covers ten octaves from 20 Hz: 640 Hz is five octaves up and lands at 0.5,
        // 20480 Hz at the top. Raising lower values to 20 keeps the unfilled zeros out of the
        // logarithm.
        const auto octaves = std::log2 (std::max (cutoffHistory[slot], 20.0f) / 20.0f) / 10.0f;
        const auto cutoffY = g.getBottom() - juce::jlimit (0.0f, 1.0f, octaves) * g.getHeight();
        if (i == 0)
        {
            levelPath.startNewSubPath (x, levelY);
            cutoffPath.startNewSubPath (x, cutoffY);
        }
        else
        {
            levelPath.lineTo (x, levelY);
            cutoffPath.lineTo (x, cutoffY);
        }
    }
}

void FilterScPanel::paint (juce::Graphics& g)
{
    const juce::String captions[] = { tr ("SOURCE"), tr ("RESPONSE"), tr ("TIMING"), tr ("LIVE") };
    for (size_t i = 0; i < sections.size(); ++i)
        drawPanelSection (g, sections[i], captions[i]);

    const auto meter = meterArea.toFloat();
    g.setColour (juce::Colour (meterDark));
    g.fillRect (meter);
    const auto filled = std::round (meterFraction (currentLevel) * meter.getWidth());
    // The gradient spans the full meter, not the filled part, so a colour stands for a fixed
    // level: green up to 0.7 (-18 dB), yellow at 0.86 (-8.4 dB), red at 0 dB.
    juce::ColourGradient gradient (juce::Colour (meterGreen), meter.getX(), 0.0f, juce::Colour (meterRed), meter.getRight(), 0.0f, false);
    gradient.addColour (0.7, juce::Colour (meterGreen));
    gradient.addColour (0.86, juce::Colour (meterYellow));
    g.setGradientFill (gradient);
    g.fillRect (meter.withWidth (filled));

    // Uses the same scale as the level bar, so the two can be compared directly; the 1 pixel taken
    // off centres the 2-pixel mark.
    const auto markX = meter.getX() + std::round (meterFraction ((float) settings.threshold) * meter.getWidth()) - 1.0f;
    g.setColour (juce::Colours::white);
    g.fillRect (markX, meter.getY() - 2.0f, 2.0f, meter.getHeight() + 4.0f);

    g.setColour (juce::Colour (sectionBorder));
    g.drawRect (meter.getX() - 0.5f, meter.getY() - 0.5f, meter.getWidth() + 1.0f, meter.getHeight() + 1.0f, 1.0f);

    g.setColour (juce::Colour (meterDark));
    g.fillRect (graphArea);
    juce::Path levelPath, cutoffPath;
    buildGraphPaths (levelPath, cutoffPath);
    g.setColour (juce::Colour (meterGreen));
    g.strokePath (levelPath, juce::PathStrokeType (1.4f));
    g.setColour (juce::Colour (accDynamics));
    g.strokePath (cutoffPath, juce::PathStrokeType (1.8f));
}

void FilterScPanel::resized()
{
    const auto w = std::max (getWidth() - 20, 0);
    auto rest = std::max (getHeight() - 16, 0);
    // Hands out height from the top until none is left, so in a short panel the lower parts shrink
    // to zero instead of going negative. At 430 high, the live section gets the remaining 128.
    auto take = [&rest] (int want)
    {
        const auto h = std::min (rest, want);
        rest -= h;
        return h;
    };

    const auto t = take (22);
    titleLabel.setBounds (10, 8, w, t);
    auto y = 8 + t + take (4);

    sections[0] = { 10, y, w, take (50) };
    sourceBox.setBounds (18, sections[0].getY() + 16, w > 16 ? w - 16 : 0, 28);
    y = sections[0].getBottom() + take (6);
    sections[1] = { 10, y, w, take (96) };
    y = sections[1].getBottom() + take (6);
    sections[2] = { 10, y, w, take (96) };
    y = sections[2].getBottom() + take (6);
    sections[3] = { 10, y, w, rest };

    auto placeRows = [this, w] (juce::Rectangle<int> section, int first, int count)
    {
        // At the default width of 372, w is 352 and three columns are 113 wide each, starting at
        // 16, 129 and 242.
        const auto c = (std::max (w, 12) - 12) / count;
        for (int k = 0; k < count; ++k)
        {
            auto& row = rows[(size_t) (first + k)];
            const auto x = 16 + k * c;
            row.nameLabel.setBounds (x, section.getY() + 16, c, 12);
            row.knob.setBounds (x + (c - 48) / 2, section.getY() + 29, 48, 48);
            row.valueLabel.setBounds (x, section.getY() + 79, c, 13);
        }
    };
    placeRows (sections[1], 0, 3);
    placeRows (sections[2], 3, 2);

    auto live = sections[3];
    // The meter is served first, then the gap and the caption, and the graph takes what remains:
    // of 112 pixels, 10, 6 and 14 go, and 3 are trimmed as spacing, leaving 79.
    auto f = std::max (live.getHeight() - 16, 0);
    meterArea = { live.getX() + 8, live.getY() + 16, std::max (live.getWidth() - 16, 0), std::min (f, 10) };
    f -= meterArea.getHeight();
    const auto gap = std::min (f, 6);
    f -= gap;
    auto remainder = juce::Rectangle<int> (meterArea.getX(), meterArea.getBottom() + gap, meterArea.getWidth(), f);
    caption.setBounds (remainder.removeFromBottom (std::min (remainder.getHeight(), 14)));
    graphArea = remainder.withTrimmedBottom (std::min (remainder.getHeight(), 3));
}
