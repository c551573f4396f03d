/*
 * Builds and runs a performance editor with ten effect slots, a touch pad, a filter section and a
 * mix section. The effect's parameters hold the state: controls write them through setParam, and
 * updateSlots or refresh read them back into the widgets. The touch pad works on one selected
 * slot, and selectSlot is the way the cells change it. A slot number indexes both djFxSlots and
 * the editor's cells, so the two must keep the same order. A 30 Hz timer moves the beat lamps and,
 * about twice a second, picks up parameters changed elsewhere.
 */
#include "ui/editors/DjFxEditor.h"

#include "engine/core/ProgramFlags.h"
#include "platform/A11y.h"
#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/KeyFaces.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace DjFxUi
{
// After the name come the parameter indexes for the switch, the beat value and the amount; -1
// means the slot has no such control. The index after the help text is a parameter with three
// fixed choices, followed by their values, labels and spoken prefix. CRUSH uses parameter 12 as
// both amount and choice, so its LO / MID / HI buttons also move its bar, while REVERB keeps size
// (26) and amount (27) apart.
const std::array<DjFxSlot, 10> djFxSlots { {
    { "WOBBLE", 2, 3, 4, "A low-pass that sweeps with the beat (the wub). Value = the sweep speed, bar = how deep it sweeps.", -1, {}, {}, "" },
    { "GATER", 5, 6, 7, "Chops the sound on the beat. Value = the chop length, bar = how deep it cuts.", -1, {}, {}, "" },
    { "REPEAT", 8, 9, -1, "Repeats the last slice while it is on (stutter). Value = the slice length.", -1, {}, {}, "" },
    { "REVERSE", 10, 11, -1, "Plays the last slice backwards, again and again. Value = the slice length.", -1, {}, {}, "" },
    { "CRUSH", 13, -1, 12, "Fewer bits and a lower sample rate. LO / MID / HI or the bar = how much.", 12, { 25.0f, 50.0f, 85.0f }, { "LO", "MID", "HI" }, "Crush amount " },
    { "CHORUS", 16, 17, 18, "Two voices that drift against each other, a wide moving sound. Value = the drift speed, bar = how deep.", -1, {}, {}, "" },
    { "FLANGER", 19, 20, 21, "The jet sweep: a very short delay that moves, with feedback. Value = the sweep length (1/4 = one bar), bar = how deep.", -1, {}, {}, "" },
    { "DELAY", 22, 23, 24, "An echo on the beat, bouncing left and right. The echoes keep going after the pad is let go. Value = the echo time, bar = feedback.", -1, {}, {}, "" },
    { "REVERB", 25, -1, 27, "Adds a room. The tail keeps going after the pad is let go. S / M / L = the size, bar = how much.", 26, { 0.0f, 1.0f, 2.0f }, { "S", "M", "L" }, "Reverb size " },
    { "PHASER", 28, 29, 30, "The swirl: notches that sweep up and down with the beat. Value = the sweep length (1/4 = one bar), bar = how wide.", -1, {}, {}, "" },
} };

namespace
{
constexpr juce::uint32 mint = 0xff7dffb0, padGround = 0xff0f2219, lampOn = 0xffffb43c, lampOff = 0xff1b1d20;
// Maps a position on the beat axis to a parameter value, running from longest to shortest.
// Position 0 holds value 16 (64 bars), position 6 value 10 (1 bar), position 7 value 0 (1/2) and
// position 16 value 9 (1/128). It must contain each value from 0 to 16 once, or some beat value
// could not be reached or found again.
constexpr std::array<int, 17> order { 16, 15, 14, 13, 12, 11, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

void announce (const juce::String& text) { A11y::announce (text); }
} // namespace

// The index into this list is the stored parameter value, not the place on the beat axis.
// Reordering the names would change what existing values mean on screen; the order for display
// belongs in the order table.
const juce::StringArray& beatValueNames()
{
    static const juce::StringArray names =
        juce::StringArray::fromTokens ("1/2|1/4|1/8|1/8T|1/16|1/16T|1/32|1/32T|1/64|1/128|1 bar|2 bars|4 bars|8 bars|16 bars|32 bars|64 bars", "|", "");
    return names;
}

// Turns a raw parameter into a valid index for beatValueNames, whatever the float holds: NaN,
// infinity and negatives give 0, and large values give 16.
int beatChoiceOf (float v)
{
    if (! std::isfinite (v) || v < 0.0f)
        return 0;
    if (v > 16.0f)
        return 16;
    // Adding 0.5 before the cast rounds to the nearest choice, so 2.4 gives 2 and 2.5 gives 3. The
    // cast is well defined because huge and non-finite values have already returned.
    return std::min (16, (int) (v + 0.5f));
}

// Clamps first, so a step past either end stays on the last entry instead of reading outside the
// table.
int beatValueAtPosition (int position) { return order[(size_t) juce::jlimit (0, 16, position)]; }

int positionOfBeatValue (int choice)
{
    for (int p = 0; p < 17; ++p)
        if (order[(size_t) p] == choice)
            return p;
    // A value that is not in the table lands on position 8, which is 1/4.
    return 8;
}

// Returns the cutoff in Hz, with 0 meaning the filter is off. Values from -2 to 2 form a dead zone
// around the centre, and a non-finite value counts as off too.
double filterCutoffHz (float v)
{
    if (! std::isfinite (v) || std::abs (v) <= 2.0f)
        return 0.0;
    // The travel outside the dead zone is stretched to 0..1 and mapped exponentially, so equal
    // turns give equal pitch steps. Low-pass falls from 20000 Hz to 80 Hz, high-pass rises from 20
    // Hz to 8000 Hz. For v = 51, t is 0.5 and the cutoff is 20 * 20 = 400 Hz; for v = -51 it is
    // about 1265 Hz.
    const double t = juce::jlimit (0.0, 1.0, (std::abs ((double) v) - 2.0) / 98.0);
    return v < 0.0f ? 20000.0 * std::pow (0.004, t) : 20.0 * std::pow (400.0, t);
}

juce::String filterValueText (float v)
{
    const double fc = filterCutoffHz (v);
    if (fc <= 0.0)
        return tr ("OFF");
    // The sign picks the filter type, so 51 reads "HP 400 Hz" and -51 reads "LP 1.3 kHz".
    const juce::String prefix = v < 0.0f ? "LP " : "HP ";
    if (fc >= 1000.0)
        return prefix + juce::String (fc / 1000.0, 1) + " kHz";
    return prefix + juce::String (juce::roundToInt (fc)) + " Hz";
}

// The single test for the pad mode, shared by the pads, the touch pad and the mode buttons, so
// that what is lit and what a press does cannot disagree.
bool isHoldMode (float padMode) { return padMode < 0.5f; }

// The common write path for this editor's own controls. The index must be one for which the effect
// has a paramInfo, since the limits come from there.
void setParam (InsertEffect& e, int index, float value)
{
    const auto* info = e.paramInfo (index);
    // A NaN would pass through the clamp unchanged, so non-finite values are dropped and the
    // parameter keeps what it had.
    if (! std::isfinite (value))
        return;
    // Relaxed order is enough because the value stands alone: no other data is published along
    // with it.
    e.params[(size_t) index].store (juce::jlimit (info->min, info->max, value), std::memory_order_relaxed);
}

// ---- TouchPad ---------------------------------------------------------------------------------

TouchPad::TouchPad (InsertEffect& fx) : effect (&fx) { setWantsKeyboardFocus (true); }

// Lists the parts the selected slot has, so WOBBLE can read "1/8  50 %", REPEAT just "1/8" and
// CRUSH just "50 %".
juce::String TouchPad::valueText() const
{
    const auto& row = djFxSlots[(size_t) selected];
    juce::StringArray parts;
    if (row.rateParam >= 0)
        parts.add (beatValueNames()[beatChoiceOf (effect->getParam (row.rateParam))]);
    if (row.amountParam >= 0)
        parts.add (juce::String (juce::roundToInt (effect->getParam (row.amountParam))) + " %");
    return parts.joinIntoString ("  ");
}

// Brings the text for screen readers and the picture up to date together. It does not call
// onChange, which lets updateSlots call it without a loop.
void TouchPad::updateDescription()
{
    setDescription (tr (djFxSlots[(size_t) selected].name) + " " + valueText());
    repaint();
}

// Writes the selected slot's two values from a point on the pad; an axis without a parameter is
// ignored. Points outside the pad, as a drag can give, end up at the nearest edge value.
void TouchPad::setFromPosition (juce::Point<float> p)
{
    const auto& row = djFxSlots[(size_t) selected];
    const float w = (float) getWidth(), h = (float) getHeight();
    if (row.rateParam >= 0)
    {
        // A 10 pixel margin on each side keeps the puck inside the pad at the extremes, and paint
        // uses the same margin. At the pad's width of 342, x = 171 gives d = 161 / 322 = 0.5,
        // position 8, which is 1/4. The lower limit of 1 prevents a division by zero on a very
        // narrow pad.
        const float d = (p.x - 10.0f) / std::max (1.0f, w - 20.0f);
        const int pos = d < 0.0f ? 0 : juce::jlimit (0, 16, juce::roundToInt (std::min (d, 1.0f) * 16.0f));
        setParam (*effect, row.rateParam, (float) beatValueAtPosition (pos));
    }
    if (row.amountParam >= 0)
    {
        // The y axis grows downwards, so the fraction is turned round: the top gives 100 and the
        // bottom 0. At a height of 176, y = 49 gives f = 39 / 156 = 0.25 and an amount of 75.
        const float f = (p.y - 10.0f) / std::max (1.0f, h - 20.0f);
        const float amount = f < 0.0f ? 100.0f : (float) juce::roundToInt ((1.0f - std::min (f, 1.0f)) * 100.0f);
        setParam (*effect, row.amountParam, amount);
    }
    updateDescription();
    if (onChange)
        onChange();
}

void TouchPad::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // Marks a touch that began with a normal press; drag and release do nothing without it, so a
    // right-click cannot move the values.
    touching = true;
    if (isHoldMode (effect->getParam (paramPadMode)))
    {
        // Records that this touch switched the effect on, so the release undoes it even if the pad
        // mode changes in between. In Latch mode a touch moves the values and leaves the switch
        // alone. The switch is written before setFromPosition because that calls onChange, where
        // the editor reads it to light the pad.
        pressedOn = true;
        setParam (*effect, djFxSlots[(size_t) selected].switchParam, 1.0f);
    }
    setFromPosition (e.position);
}

void TouchPad::mouseDrag (const juce::MouseEvent& e)
{
    if (touching)
        setFromPosition (e.position);
}

void TouchPad::mouseUp (const juce::MouseEvent&)
{
    if (! touching)
        return;
    touching = false;
    if (pressedOn)
    {
        pressedOn = false;
        setParam (*effect, djFxSlots[(size_t) selected].switchParam, 0.0f);
    }
    // The puck is drawn brighter while touched, so it needs a repaint after the flag is cleared;
    // onChange then lets the editor put out the pad's lamp.
    updateDescription();
    if (onChange)
        onChange();
}

// Left and right move along the beat axis, up and down change the amount by 1, or by 10 with
// Shift. It returns false for other keys and for an axis the slot lacks, so the key stays
// unhandled and can go on to a parent.
bool TouchPad::keyPressed (const juce::KeyPress& key)
{
    const auto& row = djFxSlots[(size_t) selected];
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (row.rateParam < 0)
            return false;
        // Stepping happens in axis positions, not parameter values: from 1 bar (value 10, position
        // 6) the right key goes to 1/2 (value 0, position 7).
        int p = positionOfBeatValue (beatChoiceOf (effect->getParam (row.rateParam)));
        p = juce::jlimit (0, 16, p + (code == juce::KeyPress::leftKey ? -1 : 1));
        setParam (*effect, row.rateParam, (float) beatValueAtPosition (p));
    }
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (row.amountParam < 0)
            return false;
        const int step = key.getModifiers().isShiftDown() ? 10 : 1;
        const float current = effect->getParam (row.amountParam);
        // Rounding a NaN to an int is undefined, so a non-finite amount starts from 0. The result
        // stays within 0..100, so 95 plus 10 gives 100.
        int v = std::isfinite (current) ? (int) std::round (current) : 0;
        v = juce::jlimit (0, 100, v + (code == juce::KeyPress::upKey ? step : -step));
        setParam (*effect, row.amountParam, (float) v);
    }
    else
        return false;
    announce (valueText());
    updateDescription();
    if (onChange)
        onChange();
    return true;
}

void TouchPad::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Colour green (mint);
    g.setColour (juce::Colour (padGround));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (green.withAlpha ((juce::uint8) 0x1f));
    // Quarter lines in both directions; the middle vertical one marks 1/4 on the beat axis.
    for (int k = 1; k <= 3; ++k)
    {
        if (h > 0.0f)
            g.fillRect ((float) (int) (w * (float) k / 4.0f), 0.0f, 1.0f, h);
        if (w > 0.0f)
            g.fillRect (0.0f, (float) (int) (h * (float) k / 4.0f), w, 1.0f);
    }
    const auto& row = djFxSlots[(size_t) selected];
    const auto text = getLocalBounds().reduced (6);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (green.withAlpha ((juce::uint8) 0xb2));
    // The captions name the ends of the beat axis: value 16 (64 bars) at the left and value 9
    // (1/128) at the right, in line with the order table.
    g.drawText (row.rateParam >= 0 ? beatValueNames()[16] : juce::String(), text, juce::Justification::bottomLeft, true);
    g.drawText (row.rateParam >= 0 ? beatValueNames()[9] : juce::String(), text, juce::Justification::bottomRight, true);
    g.drawText (row.amountParam >= 0 ? tr ("AMOUNT") : juce::String(), text, juce::Justification::topLeft, true);
    g.setColour (green);
    g.drawText (valueText(), text, juce::Justification::topRight, true);

    // The reverse of setFromPosition: the puck is placed from the stored parameters, so it snaps
    // to the beat steps rather than following the mouse exactly. A missing axis centres it. A beat
    // value of 1/8 sits at 9 / 16 of the width, and an amount of 25 puts fy at 0.75, near the
    // bottom.
    const float fx = row.rateParam >= 0 ? (float) positionOfBeatValue (beatChoiceOf (effect->getParam (row.rateParam))) / 16.0f : 0.5f;
    const float fy = row.amountParam >= 0 ? 1.0f - juce::jlimit (0.0f, 100.0f, effect->getParam (row.amountParam)) / 100.0f : 0.5f;
    const juce::Point<float> c (10.0f + fx * (w - 20.0f), 10.0f + fy * (h - 20.0f));
    const auto puck = juce::Rectangle<float> (20.0f, 20.0f).withCentre (c);
    g.setColour (green.withAlpha ((juce::uint8) (touching ? 0x73 : 0x38)));
    g.fillEllipse (puck);
    g.setColour (green);
    g.drawEllipse (puck, 2.0f);
}

// ---- FxPad ------------------------------------------------------------------------------------

FxPad::FxPad (InsertEffect& fx, int param, const juce::String& name) : juce::TextButton (name), effect (&fx), switchParam (param)
{
    onClick = [this]
    {
        // In Hold mode the click arrives while the mouse press is still being handled, and
        // mouseDown has already switched the effect on, so it is ignored here. A click from the
        // keyboard has no held press and toggles the pad in either mode.
        if (holdPressed && isHoldMode (effect->getParam (paramPadMode)))
            return;
        setOn (effect->getParam (switchParam) < 0.5f);
    };
}

// Writes the parameter and leaves the button's lit state alone; that follows when onChange makes
// the editor run updateSlots.
void FxPad::setOn (bool on)
{
    setParam (*effect, switchParam, on ? 1.0f : 0.0f);
    announce (getButtonText() + tr (on ? " on" : " off"));
    if (onChange)
        onChange();
}

void FxPad::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        // Selects the slot before anything is switched, in both pad modes, so the touch pad
        // already shows this effect when it starts.
        if (onPress)
            onPress();
        if (isHoldMode (effect->getParam (paramPadMode)))
        {
            holdPressed = true;
            setOn (true);
        }
    }
    juce::TextButton::mouseDown (e);
}

void FxPad::mouseUp (const juce::MouseEvent& e)
{
    // The base class goes first because it fires onClick, which must still see holdPressed as
    // true. Switching off beforehand would let that click find the effect off and turn it on
    // again. The release also switches off when the mouse has left the button and no click comes.
    juce::TextButton::mouseUp (e);
    if (holdPressed)
    {
        holdPressed = false;
        setOn (false);
    }
}

void FxPad::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::TextButton::paintButton (g, highlighted, down);
    // The lamp sits in a 16 pixel square in the top right corner. On a pad 102 wide it is 7 pixels
    // across and starts at x = 90.5.
    const int side = std::min (getWidth(), 16);
    const float d = (float) std::max (0, side - 9);
    const auto lamp = juce::Colour (getToggleState() ? lampOn : lampOff);
    const juce::Rectangle<float> dot ((float) (getWidth() - side) + 4.5f, 4.5f, d, d);
    g.setColour (lamp);
    g.fillEllipse (dot);
    // The lamp keeps its lit and unlit colours; its rim stands out from the pad's face (3:1, as
    // an icon asks, with a margin: the rim's inner edge shares its pixels with the lamp).
    // The face as the look fills it: a lit pad is drawn in the look's pressed fill, not in its
    // own "on" colour.
    const auto face = ZantuLook::buttonFace (*this, highlighted, down).withAlpha ((juce::uint8) 0xff);
    const juce::Colour faces[] = { face.brighter (0.06f), face.darker (0.08f) };
    g.setColour (readableOnAll (lamp, faces, captionTextContrast + 1.0));
    g.drawEllipse (dot.reduced (0.7f), 1.4f);
}

// ---- DjFxEditor -------------------------------------------------------------------------------

DjFxEditor::DjFxEditor (InsertEffect& fx)
    : effect (fx), knobs (fx, *this), accent (EffectUi::categoryColour ("DJ FX")), filterKnob (*fx.paramInfo (paramFilter)), touchPad (fx),
      outMeter (fx)
{
    touchPad.setTitle (tr ("Touch pad"));
    touchPad.setTooltip (tr ("Touch pad of the selected effect: left / right = beat value, up / down = amount. In Hold mode touching it also "
                             "switches the effect on. Keys: arrows."));
    setSize (editorWidth, editorHeight);

    const char* modeNames[] = { "HOLD", "LATCH" };
    for (int i = 0; i < 2; ++i)
    {
        auto* b = modeButtons.add (new juce::TextButton (modeNames[i]));
        b->setBounds (10 + 78 * i, 10, 74, 28);
        b->setTooltip (i == 0 ? tr ("The pads (and the touch pad) play while the mouse holds them.") : tr ("A click switches a pad on, the next click off."));
        b->setTitle (tr ("Pad mode ") + modeNames[i]);
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
        b->getProperties().set ("menuFont", true);
        b->onClick = [this, i]
        { setPadMode (i); };
        addAndMakeVisible (b);
        clicker.attach (*b, effect.paramInfo (paramPadMode)->name);
    }
    beatArea = { 550, 10, 200, 28 };
    filterArea = { 10, 44, 370, 210 };
    touchArea = { 388, 44, 362, 210 };

    filterKnob.setBounds (32, 84, 112, 112);
    filterKnob.valueToText = [] (double v)
    { return filterValueText ((float) v); };
    // Set without notification: showing the stored value must not write it back to the effect.
    filterKnob.setValue (effect.getParam (paramFilter), juce::dontSendNotification);
    // The curve is painted from the parameter, not from the knob, so the store has to come before
    // the repaint.
    filterKnob.onValueChange = [this]
    {
        setParam (effect, paramFilter, (float) filterKnob.getValue());
        filterLabel.setText (filterValueText ((float) filterKnob.getValue()), juce::dontSendNotification);
        filterCurve.repaint();
    };
    addAndMakeVisible (filterKnob);

    filterLabel.setBounds (filterKnob.getX() - 10, filterKnob.getBottom() + 8, filterKnob.getWidth() + 20, 16);
    filterLabel.setJustificationType (juce::Justification::centred);
    filterLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    filterLabel.setColour (juce::Label::textColourId, juce::Colour (textBright));
    filterLabel.setInterceptsMouseClicks (false, false);
    filterLabel.setAccessible (false);
    addAndMakeVisible (filterLabel);

    filterCurve.setBounds (filterArea.getX() + 162, 68, filterArea.getWidth() - 172, 100);
    filterCurve.painter = [this] (juce::Graphics& g, juce::Rectangle<float> a)
    { paintFilterCurve (g, a); };
    filterCurve.setTitle (tr ("Filter curve"));
    filterCurve.setTooltip (tr ("The filter response: left of the knob = low-pass, right = high-pass; Resonance raises the peak at the cutoff."));
    addAndMakeVisible (filterCurve);

    // Centres a 62 pixel wide knob under the curve: with the curve at x = 172 and 198 wide, it
    // starts at 172 + 68 = 240.
    knobs.add (paramResonance, { filterCurve.getX() + (filterCurve.getWidth() - 62) / 2, filterCurve.getBottom() + 6, 0, 0 });

    touchPad.setBounds (touchArea.getX() + 10, touchArea.getY() + 24, std::max (0, touchArea.getWidth() - 20),
                        std::max (0, touchArea.getHeight() - 34));
    touchPad.onChange = [this]
    { updateSlots(); };
    addAndMakeVisible (touchPad);

    // Slots are built in ascending order because buildCell appends to cells, and that place is
    // later used as the slot number.
    for (int s = 0; s < 10; ++s)
        buildCell (s);

    mixArea = { 620, 262, 66, 256 };
    knobs.add (paramMix, { 622, 286, 0, 0 });
    // The width is chosen so that the meter ends at x = 750, level with the touch pad's section
    // and the beat display: it starts at 692 and is 58 wide.
    outMeter.setBounds (mixArea.getRight() + 6, 262, 744 - mixArea.getRight(), 256);
    addAndMakeVisible (outMeter);
    // Resonance shapes the drawn curve, so a change in the knob bank repaints it.
    knobs.onChange = [this] (int)
    { filterCurve.repaint(); };

    // The cells must exist by now, since refresh and the timer go through them. The first refresh
    // fills the widgets before any tick arrives.
    selectSlot (0);
    refresh();
    startTimerHz (30);
}

DjFxEditor::~DjFxEditor()
{
    // Stopped first, so that no tick can refresh the cells while they are being removed.
    stopTimer();
    while (! cells.isEmpty())
        cells.removeLast();
}

// Creates one cell: its pad, then either the beat value buttons or the three choice buttons, then
// the amount bar if the slot has one. Calls must come in slot order, once per slot.
void DjFxEditor::buildCell (int s)
{
    const auto& row = djFxSlots[(size_t) s];
    auto* cell = cells.add (new FxCell());
    // Two rows of five, 122 pixels apart. Slot 7 falls in column 2 of the lower row, at x = 10 +
    // 244 = 254 and y = 394.
    const int x = 10 + 122 * (s % 5), y = s < 5 ? 262 : 394;
    cell->bounds = { x, y, 116, 124 };

    cell->pad = std::make_unique<FxPad> (effect, row.switchParam, row.name);
    auto& pad = *cell->pad;
    pad.setBounds (x + 7, y + 20, 102, 44);
    pad.setTooltip (tr (row.help) + tr (" Right-click: MIDI Learn."));
    pad.setTitle (tr (row.name));
    pad.getProperties().set ("menuFont", true);
    pad.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
    pad.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
    pad.onChange = [this]
    { updateSlots(); };
    pad.onPress = [this, s]
    { selectSlot (s); };
    addAndMakeVisible (pad);
    clicker.attach (pad, effect.paramInfo (row.switchParam)->name);

    if (row.rateParam >= 0)
    {
        cell->prevButton.setButtonText ("<");
        cell->prevButton.setBounds (x + 7, y + 69, 22, 24);
        cell->prevButton.setTooltip (tr ("Longer / slower beat value"));
        cell->prevButton.setTitle (tr (row.name) + tr (" previous beat value"));
        cell->prevButton.onClick = [this, s]
        { stepBeatValue (s, -1); };
        cell->nextButton.setButtonText (">");
        cell->nextButton.setBounds (x + 87, y + 69, 22, 24);
        cell->nextButton.setTooltip (tr ("Shorter / faster beat value"));
        cell->nextButton.setTitle (tr (row.name) + tr (" next beat value"));
        cell->nextButton.onClick = [this, s]
        { stepBeatValue (s, +1); };
        cell->valueButton.setBounds (x + 32, y + 69, 52, 24);
        cell->valueButton.setTooltip (tr ("The beat value. Click for the list."));
        cell->valueButton.setTitle (tr (row.name) + tr (" beat value"));
        cell->valueButton.onClick = [this, s]
        { showNoteMenu (s); };
        for (auto* b : { &cell->prevButton, &cell->nextButton, &cell->valueButton })
        {
            b->getProperties().set ("menuFont", true);
            addAndMakeVisible (b);
            clicker.attach (*b, effect.paramInfo (row.rateParam)->name);
        }
    }
    else if (row.choiceParam >= 0)
    {
        for (int k = 0; k < 3; ++k)
        {
            auto* b = cell->presetButtons.add (new juce::TextButton (row.choiceLabels[(size_t) k]));
            b->setBounds (x + 7 + 35 * k, y + 69, 32, 24);
            b->setTooltip (tr (row.choicePrefix) + row.choiceLabels[(size_t) k]);
            b->setTitle (tr (row.choicePrefix) + row.choiceLabels[(size_t) k]);
            b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff1a1a1e));
            b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0c040));
            const float value = row.choiceValues[(size_t) k];
            b->onClick = [this, s, value]
            {
                // The value is stored before updateSlots runs, which then lights the matching
                // button and, for CRUSH, moves the bar that shares the parameter.
                setParam (effect, djFxSlots[(size_t) s].choiceParam, value);
                selectSlot (s);
                updateSlots();
            };
            addAndMakeVisible (b);
        }
    }
    if (row.amountParam >= 0)
    {
        auto& bar = cell->amountBar;
        bar.setSliderStyle (juce::Slider::LinearBar);
        bar.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        bar.setRange (0.0, 100.0, 1.0);
        bar.setTextValueSuffix (" %");
        bar.defaultValue = effect.paramInfo (row.amountParam)->def;
        bar.keepDecimal = 0;
        bar.setColour (juce::Slider::trackColourId, juce::Colour (accent).withAlpha ((juce::uint8) 0xcc));
        bar.setColour (juce::Slider::backgroundColourId, juce::Colour (meterBg));
        bar.setBounds (x + 7, y + 98, 102, 18);
        bar.setTitle (tr (row.name) + tr (" amount"));
        bar.setTooltip (tr ("Amount of ") + tr (row.name));
        // Capturing the bar by reference works because the cell is a separate heap object held by
        // cells, and the callback belongs to the bar itself. Only the touch pad needs an update
        // here, as the bar already shows the new value.
        bar.onValueChange = [this, s, &bar]
        {
            setParam (effect, djFxSlots[(size_t) s].amountParam, (float) bar.getValue());
            touchPad.updateDescription();
        };
        bar.onDragStart = [this, s]
        { selectSlot (s); };
        addAndMakeVisible (bar);
        clicker.attach (bar, effect.paramInfo (row.amountParam)->name);
    }
}

// Mode 0 is HOLD and 1 is LATCH, the numbers isHoldMode tests against. The refresh relights the
// two buttons from the stored value.
void DjFxEditor::setPadMode (int mode)
{
    setParam (effect, paramPadMode, (float) mode);
    announce (tr ("Pad mode ") + (mode == 0 ? "HOLD" : "LATCH"));
    refresh();
}

void DjFxEditor::selectSlot (int slot)
{
    if (slot < 0 || slot >= 10)
        return;
    // Announced just when the slot really changes; otherwise repeated presses on one pad would
    // speak its name each time.
    if (slot != touchPad.selected)
    {
        touchPad.selected = slot;
        announce (tr ("Touch pad: ") + tr (djFxSlots[(size_t) slot].name));
    }
    touchPad.updateDescription();
    // The whole editor is repainted because the highlighted cell frame and the touch pad's heading
    // are drawn in paint, not by child components.
    repaint();
}

// Copies the effect's state into the widgets without notifications. With them, a value changed
// elsewhere would come straight back as an edit from this editor.
void DjFxEditor::refresh()
{
    knobs.refresh();
    const float filter = effect.getParam (paramFilter);
    filterKnob.setValue (filter, juce::dontSendNotification);
    filterLabel.setText (filterValueText (filter), juce::dontSendNotification);
    // One threshold for the lit button and for how the pads act: HOLD only below 0.5.
    const bool hold = isHoldMode (effect.getParam (paramPadMode));
    modeButtons[0]->setToggleState (hold, juce::dontSendNotification);
    modeButtons[1]->setToggleState (! hold, juce::dontSendNotification);
    updateSlots();
    filterCurve.repaint();
}

// Mirrors the parameters in the ten cells and the touch pad. It runs after an edit and from the
// timer, so it has to stay free of writes to the effect.
void DjFxEditor::updateSlots()
{
    for (int s = 0; s < cells.size(); ++s)
    {
        const auto& row = djFxSlots[(size_t) s];
        auto* cell = cells[s];
        cell->pad->setToggleState (effect.getParam (row.switchParam) > 0.5f, juce::dontSendNotification);
        if (row.rateParam >= 0)
        {
            const auto text = beatValueNames()[beatChoiceOf (effect.getParam (row.rateParam))];
            // Compared first, so that the periodic refresh does not redraw a button whose text is
            // unchanged.
            if (cell->valueButton.getButtonText() != text)
            {
                cell->valueButton.setButtonText (text);
                cell->valueButton.repaint();
            }
        }
        if (row.amountParam >= 0)
            cell->amountBar.setValue (effect.getParam (row.amountParam), juce::dontSendNotification);
        // Slots without choices have no preset buttons, so their choiceParam of -1 is never read
        // here. A button lights when the parameter is less than 0.5 from its value: a crush amount
        // of 50 lights MID, while 60 lights none.
        for (int k = 0; k < cell->presetButtons.size(); ++k)
            cell->presetButtons[k]->setToggleState (std::abs (effect.getParam (row.choiceParam) - row.choiceValues[(size_t) k]) < 0.5f,
                                                    juce::dontSendNotification);
    }
    touchPad.updateDescription();
}

// Direction -1 goes to a longer value and +1 to a shorter one. From 1/4 (position 8), +1 leads to
// position 9, which holds value 2, or 1/8. At either end the value stays and is announced again.
void DjFxEditor::stepBeatValue (int slot, int direction)
{
    const auto& row = djFxSlots[(size_t) slot];
    if (row.rateParam < 0)
        return;
    int p = positionOfBeatValue (beatChoiceOf (effect.getParam (row.rateParam)));
    p = juce::jlimit (0, 16, p + direction);
    const int choice = beatValueAtPosition (p);
    setParam (effect, row.rateParam, (float) choice);
    announce (tr (row.name) + " " + beatValueNames()[choice]);
    selectSlot (slot);
    updateSlots();
}

juce::PopupMenu DjFxEditor::noteMenu (int slot) const
{
    juce::PopupMenu menu;
    const auto& row = djFxSlots[(size_t) slot];
    if (row.rateParam < 0)
        return menu;
    const int current = beatChoiceOf (effect.getParam (row.rateParam));
    for (int p = 0; p < 17; ++p)
    {
        const int c = beatValueAtPosition (p);
        // Menu ids are the parameter value plus one, because JUCE reports 0 when a menu is
        // dismissed. Value 0 (1/2) therefore has id 1. The entries appear in axis order, longest
        // first, with the current one ticked.
        menu.addItem (c + 1, beatValueNames()[c], true, c == current);
    }
    return menu;
}

void DjFxEditor::applyNoteResult (juce::Component::SafePointer<DjFxEditor> editor, int slot, int result)
{
    auto* self = editor.getComponent();
    // The result arrives later, when the editor may already be closed; the safe pointer is then
    // null. A result of 0 means nothing was chosen. Otherwise id 3 stores value 2, which is 1/8.
    if (self == nullptr || result <= 0 || result > 17)
        return;
    setParam (self->effect, djFxSlots[(size_t) slot].rateParam, (float) (result - 1));
    self->updateSlots();
}

void DjFxEditor::showNoteMenu (int slot)
{
    if (slot < 0 || slot >= 10 || djFxSlots[(size_t) slot].rateParam < 0)
        return;
    auto menu = noteMenu (slot);
    selectSlot (slot);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The callback holds this safe pointer instead of a plain this, since the menu does not block
    // and can outlast the editor.
    juce::Component::SafePointer<DjFxEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&cells[slot]->valueButton).withStandardItemHeight (30),
                        [safe, slot] (int result)
                        { applyNoteResult (safe, slot, result); });
}

// Gives the lamp to light, 0 to 3, or -1 for none when the clock is stopped or its position is not
// finite.
int DjFxEditor::beatLamp (bool running, double position)
{
    if (! running || ! std::isfinite (position))
        return -1;
    const auto whole = (long long) std::floor (position);
    // The remainder in C++ keeps the sign of the left side, so 4 is added to bring a negative beat
    // into range. Position -0.5 floors to -1 and gives lamp 3; position 5.7 gives lamp 1.
    return (int) (((whole % 4) + 4) % 4);
}

void DjFxEditor::timerCallback()
{
    const int beat = beatLamp (ProgramFlags::beatClockRunning.load(), ProgramFlags::beatPosition.load());
    // The beat is read at each tick, but the small area is repainted only when the lamp changes,
    // which keeps the 30 Hz timer cheap.
    if (beat != lastBeat)
    {
        lastBeat = beat;
        repaint (beatArea);
    }
    const int n = tickCount++;
    // The count runs from 0 to 14, so this branch is taken on each 15th tick, every half second at
    // 30 Hz. The beat area is repainted as well because the tempo text can change without a new
    // beat.
    if (n > 13)
    {
        tickCount = 0;
        refresh();
        repaint (beatArea);
    }
}

// Draws the background, frames and beat display that lie beneath the child components. The frames
// use the same rectangles the constructor used to place the controls.
void DjFxEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, filterArea, tr ("FILTER"), true);
    EffectUi::drawSection (g, touchArea, tr ("TOUCH PAD: ") + tr (djFxSlots[(size_t) touchPad.selected].name), false);
    EffectUi::drawSection (g, mixArea, tr ("MIX"), false);
    for (int s = 0; s < cells.size(); ++s)
        EffectUi::drawSection (g, cells[s]->bounds, tr (djFxSlots[(size_t) s].name), s == touchPad.selected);

    const auto k = filterKnob.getBounds();
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("LP", juce::Rectangle<int> (k.getX() - 18, k.getBottom() - 16, 20, 12), juce::Justification::centred, true);
    g.drawText (tr ("OFF"), juce::Rectangle<int> (k.getX() + k.getWidth() / 2 - 20, k.getY() - 14, 40, 12), juce::Justification::centred, true);
    g.drawText ("HP", juce::Rectangle<int> (k.getRight() - 2, k.getBottom() - 16, 20, 12), juce::Justification::centred, true);

    const auto b = beatArea;
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const float tempo = ProgramFlags::programTempo.load();
    g.drawText (juce::String (juce::roundToInt (std::isfinite (tempo) ? tempo : 0.0f)) + " BPM", juce::Rectangle<int> (b.getX(), b.getY(), std::min (90, b.getWidth()), b.getHeight()),
                juce::Justification::centredRight, true);
    // Tempo text takes 90 pixels, then come a gap of 12 and four lamp cells of 24. With 200 pixels
    // there are 98 left after the gap and the lamps use 96. The min calls shrink the cells if the
    // area is made narrower.
    int x = b.getX() + std::min (90, b.getWidth());
    int rest = b.getRight() - x;
    const int gap = std::min (12, rest);
    x += gap;
    rest -= gap;
    for (int i = 0; i < 4; ++i)
    {
        const int cw = std::min (24, rest);
        const int cx = x + (cw - 13) / 2, cy = b.getY() + (b.getHeight() - 13) / 2;
        g.setColour (juce::Colour (lastBeat == i ? lampOn : lampOff));
        g.fillEllipse ((float) cx, (float) cy, 13.0f, 13.0f);
        g.setColour (juce::Colours::black);
        g.drawEllipse ((float) cx, (float) cy, 13.0f, 13.0f, 1.0f);
        x += cw;
        rest -= cw;
    }
}

// Plots the response from the two stored parameters. The horizontal axis is logarithmic from 20 Hz
// to 20 kHz, and the full height stands for 60 dB.
void DjFxEditor::paintFilterCurve (juce::Graphics& g, juce::Rectangle<float> a)
{
    g.setColour (juce::Colour (padGround));
    g.fillRoundedRectangle (a, 4.0f);
    auto P = a.reduced (4.0f);
    P.setWidth (std::max (0.0f, P.getWidth()));
    P.setHeight (std::max (0.0f, P.getHeight()));
    g.setColour (juce::Colour (0x1f7dffb0));
    if (P.getHeight() > 0.0f)
        for (int k = 0; k < 3; ++k)
            g.fillRect ((float) (int) (P.getX() + ((float) k + std::log10 (5.0f)) / 3.0f * P.getWidth()), P.getY(), 1.0f, P.getHeight());
    // The 0 dB line lies 40 % down, leaving 24 dB above it for the resonance peak and 36 dB below.
    const float y0 = (float) (int) (P.getY() + 0.4f * P.getHeight());
    if (P.getWidth() > 0.0f)
        g.fillRect (P.getX(), y0, P.getWidth(), 1.0f);

    const float v = effect.getParam (paramFilter);
    const float R = effect.getParam (paramResonance);
    const double fc = filterCutoffHz (v);
    // Damping of a second-order filter. At the cutoff the magnitude is 1 / d, so resonance 0 gives
    // d = 2 and -6 dB, and resonance 100 gives d = 0.1 and +20 dB. It must stay above 0, or the
    // formula would divide by zero at the cutoff.
    const double d = 2.0 - 1.9 * (std::isfinite (R) ? (double) R : 0.0) / 100.0;
    juce::Path path;
    const int columns = (int) P.getWidth();
    for (int i = 0; i <= columns; ++i)
    {
        // With the filter off, each point keeps this height and the curve is a flat line at 0 dB.
        float y = y0;
        if (fc > 0.0 && P.getWidth() > 0.0f)
        {
            // One point per pixel column; halfway across, f is 20 * sqrt(1000), about 632 Hz.
            const double f = 20.0 * std::pow (1000.0, (double) i / (double) P.getWidth());
            const double r = f / fc;
            // Low-pass and high-pass share the denominator and differ in the numerator: 1 passes
            // the lows, r * r passes the highs.
            const double n = v < 0.0f ? 1.0 : r * r;
            const double magnitude = n / std::sqrt ((1.0 - r * r) * (1.0 - r * r) + (d * r) * (d * r));
            // The floor keeps the logarithm away from zero; at -120 dB it lies far below the
            // visible range, and the clamp then holds the point on the bottom edge.
            const double level = 20.0 * std::log10 (std::max (magnitude, 0.000001));
            y = juce::jlimit (P.getY(), P.getBottom(), (float) (y0 - level * P.getHeight() / 60.0));
        }
        const float x = P.getX() + (float) i;
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    g.setColour (juce::Colour (mint));
    g.strokePath (path, juce::PathStrokeType (2.0f));
    // Set while painting, so the spoken description matches the curve just drawn.
    filterCurve.setDescription (filterValueText (v) + tr (", resonance ") + juce::String (juce::roundToInt (std::isfinite (R) ? R : 0.0f)) + " %");
}

std::unique_ptr<juce::Component> makeDjFxEditor (InsertEffect& effect)
{
    // The slot table reaches parameter 30, and the constructor reads paramInfo for many of them,
    // so an effect with fewer than 31 parameters or another type code gets null instead of an
    // editor.
    if (effect.typeCode() != 116 || effect.numParams() < 31)
        return nullptr;
    return std::make_unique<DjFxEditor> (effect);
}
} // namespace DjFxUi
