/*
 * Draws an editable speed envelope whose shape comes straight from the effect's parameters.
 * Painting, hit-testing and the live dot get their geometry from graph(), so what is drawn and
 * what can be grabbed agree. A mouse action writes a parameter, and the controls and the picture
 * are then read back from the effect; the timer repeats that read-back and so also shows values
 * changed elsewhere. A press in the graph stores its starting values in members that mouseDrag()
 * measures from, so mouseDown() has to come first and mouseUp() ends the drag.
 */
#include "ui/editors/TapeStopEditor.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

using EffectEditors::announceChoice;
using EffectEditors::roundedParam;
using EffectEditors::writeClamped;

namespace
{
// Indexes into the effect's parameters. The constructor uses the rest as plain numbers: 2 for the
// motor pills and 7 to 13 for the lower knob rows.
constexpr int stopParam = 0, triggerParam = 1, stopTimeParam = 3, curveParam = 4, holdParam = 5, startTimeParam = 6;
// Both are in pixels. The pick radius is wider than the drawn square, which reaches 5 pixels from
// its centre to each side. The slope reach is measured vertically, so the band that can be grabbed
// gets narrower across a steep slope.
constexpr float squareRadius = 11.0f, slopeReach = 9.0f;

float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

/** The effect's speed as drawn: 0..1, full speed when it publishes nonsense. */
float liveSpeed (const TapeStopEffect& fx) { return juce::jlimit (0.0f, 1.0f, finiteOr (fx.currentSpeed(), 1.0f)); }

/** The stop ramp's speed at its midpoint for a curve value. */
double midSpeed (double curve) { return 1.0 - std::pow (2.0, -std::pow (2.0, curve / 50.0)); }

juce::Font font (float height, const char* style = nullptr)
{
    auto f = juce::Font (height);
    return style != nullptr ? f.withTypefaceStyle (style) : f;
}

juce::String twoDecimals (float v) { return juce::String (v, 2); }
} // namespace

namespace TapeStopUi
{
// The plot is inset 6 pixels left and right, 18 above and 12 below. mouseDown() and mouseDrag()
// repeat the sums 12 and 30 when they turn pixels into values, so the insets and those numbers
// must change together. Negative or non-finite times become 0 and the curve is held to -100..100,
// so the geometry below works on finite values.
SpeedGraph::SpeedGraph (juce::Rectangle<float> g, float stopTime, float holdTime, float startTime, float curve)
    : px (g.getX() + 6.0f), py (g.getY() + 18.0f), pw (g.getWidth() - 12.0f), ph (g.getHeight() - 30.0f),
      s (std::max (0.0f, finiteOr (stopTime, 0.0f))), h (std::max (0.0f, finiteOr (holdTime, 0.0f))),
      r (std::max (0.0f, finiteOr (startTime, 0.0f))), c (juce::jlimit (-100.0f, 100.0f, finiteOr (curve, 0.0f)))
{
    // Full speed is shown for 12 % of the summed times before the stop and again after the start.
    // With stop 1.0, hold 0.5 and start 0.5 s the pad is 0.24, the total 2.48, and t0 to t3 are
    // 0.24, 1.24, 1.74 and 2.24.
    pad = 0.12f * (s + h + r);
    total = s + h + r + 2.0f * pad;
    t0 = pad;
    t1 = t0 + s;
    t2 = t1 + h;
    t3 = t2 + r;
    // Curve -100 gives 0.25, 0 gives 1 (a straight ramp) and 100 gives 4, which keeps the speed
    // high for longer before it drops.
    exponent = std::pow (2.0f, c / 50.0f);
}

// With all three times at 0 the total is 0 too; everything then falls on the left edge instead of
// dividing by zero.
float SpeedGraph::x (float seconds) const { return total > 0.0f ? px + pw * seconds / total : px; }

// Squares 0 and 3 sit at full speed on the top edge, 1 and 2 at standstill on the bottom edge.
// Square 0 marks where the stop begins; hitSquare() does not test it, so it can't be dragged.
juce::Point<float> SpeedGraph::square (int k) const
{
    switch (k)
    {
        case 1:
            return { x (t1), py + ph };
        case 2:
            return { x (t2), py + ph };
        case 3:
            return { x (t3), py };
        default:
            return { x (t0), py };
    }
}

// The nearest square inside the radius wins. With Hold at 0, squares 1 and 2 share one spot, so d1
// equals d2; the strict comparison then fails for 2 and the press goes to 1, the stop time.
int SpeedGraph::hitSquare (juce::Point<float> p) const
{
    const float d1 = p.getDistanceFrom (square (1)), d2 = p.getDistanceFrom (square (2)), d3 = p.getDistanceFrom (square (3));
    const float m = std::min (d1, squareRadius);
    if (d3 < std::min (m, d2))
        return 3;
    if (d2 < m)
        return 2;
    return d1 < squareRadius ? 1 : 0;
}

bool SpeedGraph::onSlope (juce::Point<float> p) const
{
    // Gives the curve's height at fraction u of a ramp, using the same power as curvePath(). A
    // change to the curve's formula has to be made in both places, or the grab area leaves the
    // drawn line.
    const auto near = [this, p] (float u)
    { return std::abs (p.y - (py + ph * std::pow (juce::jlimit (0.0f, 1.0f, u), exponent))) <= slopeReach; };
    const float a = x (t0), b = x (t1);
    // A ramp of zero length has a equal to b; that test comes before the division, so it is never
    // divided by.
    if (a <= p.x && p.x <= b && a < b && near ((p.x - a) / (b - a)))
        return true;
    // The start ramp mirrors the stop ramp, so its fraction is counted backwards from the right
    // end.
    const float e = x (t2), f = x (t3);
    return e <= p.x && p.x <= f && e < f && near (1.0f - (p.x - e) / (f - e));
}

juce::Path SpeedGraph::curvePath() const
{
    juce::Path path;
    path.startNewSubPath (px, py);
    path.lineTo (x (t0), py);
    for (int i = 1; i <= 48; ++i)
    {
        // At u = 1 the speed is exactly 0, so the ramp ends on the bottom edge and the hold line
        // that follows is flat. A stop time of 0 puts all 48 points at one x and draws a vertical
        // drop.
        const float u = (float) i / 48.0f;
        path.lineTo (x (t0 + s * u), speedY (1.0f - std::pow (u, exponent)));
    }
    path.lineTo (x (t2), py + ph);
    for (int i = 1; i <= 48; ++i)
    {
        const float u = (float) i / 48.0f;
        path.lineTo (x (t2 + r * u), speedY (1.0f - std::pow (1.0f - u, exponent)));
    }
    path.lineTo (px + pw, py);
    return path;
}

// States 3 and 4 share one name, and any value not listed reads as running.
juce::String stateName (int state)
{
    switch (state)
    {
        case 1:
            return "Stopping";
        case 2:
            return "Stopped";
        case 3:
        case 4:
            return "Starting";
        default:
            return "Running";
    }
}

juce::String pitchText (float speed)
{
    // The negated comparison is also true for NaN, which therefore gives "-inf" and never reaches
    // the logarithm. A speed of 0.5 gives -12.0, one octave down.
    if (! (speed > 0.01f))
        return "-inf";
    return juce::String (12.0 * std::log2 ((double) speed), 1);
}

StopButton::StopButton (InsertEffect& fx) : juce::TextButton ("STOP"), effect (fx)
{
    EffectEditors::keepButtonColours (*this);
}

// The parameter is written before onChange runs, because the editor's handler reads it back to
// light the button.
void StopButton::setStopped (bool on)
{
    writeClamped (effect, stopParam, on ? 1.0f : 0.0f);
    announceChoice (on ? tr ("Stop on") : tr ("Stop off"));
    if (onChange)
        onChange();
}

void StopButton::mouseDown (const juce::MouseEvent& e)
{
    // A popup click is the learn menu's alone: it never moves Stop.
    if (e.mods.isPopupMenu())
        return;
    // Trigger value 0 is Hold. The sound stops on the press itself here, while the other modes
    // wait for the click that arrives on release.
    if (roundedParam (effect, triggerParam) == 0)
    {
        held = true;
        setStopped (true);
    }
    juce::TextButton::mouseDown (e);
}

void StopButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDrag (e);
}

void StopButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // The base class fires onClick from inside this call, and the editor's handler looks at held
    // to ignore the click that ends a hold. Clearing held earlier would let that click switch Stop
    // as well.
    juce::TextButton::mouseUp (e);
    // Tests the flag and not the trigger mode, so a hold that was begun is ended even if the mode
    // changed while the button was down.
    if (held)
    {
        held = false;
        setStopped (false);
    }
}
} // namespace TapeStopUi

TapeStopEditor::TapeStopEditor (TapeStopEffect& fx) : effect (fx), knobs (fx, *this), stopButton (fx), meter (fx)
{
    accent = juce::Colour (EffectUi::categoryColour (tr ("Tape Stop")));
    setSize (760, 536);

    stopButton.setTitle (tr ("Stop"));
    stopButton.setDescription (tr ("Stops the sound like a turntable switched off. With the mouse in Hold mode the sound stops while you hold the button, otherwise the button switches on and off."));
    stopButton.setBounds (triggerArea.getX() + 10, triggerArea.getY() + 22, triggerArea.getWidth() - 20, 54);
    // The lit state comes from the parameter through refresh(). If the button toggled itself it
    // could disagree with the effect until the next refresh.
    stopButton.setClickingTogglesState (false);
    stopButton.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0xb2));
    stopButton.onClick = [this]
    {
        // Skips only the click that ends a mouse hold. A click made without the mouse, such as
        // from the keyboard, finds held false and switches Stop even in Hold mode.
        if (! stopButton.held || roundedParam (effect, triggerParam) != 0)
            stopButton.setStopped (! (effect.getParam (stopParam) >= 0.5f));
    };
    stopButton.onChange = [this]
    { refresh(); };
    addAndMakeVisible (stopButton);
    clicker.attach (stopButton, EffectEditors::paramName (effect, stopParam));

    meter.setBounds (540, 153, 210, 127);
    addAndMakeVisible (meter);

    speedGraph.setTitle (tr ("Speed graph"));
    speedGraph.setBounds (graphArea);
    // This component draws nothing and exists for its title and description, which screen readers
    // use. It covers the graph, so it must let the mouse through or the editor would never receive
    // the drags.
    speedGraph.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (speedGraph);
    updateGraphDescription();

    // The order of the names is the order of the parameter's values: "Hold" must stay first, since
    // the button code tests for 0.
    addPills (triggerParam, { "Hold", "Toggle", "Tempo" }, { triggerArea.getX() + 10, triggerArea.getY() + 84, triggerArea.getWidth() - 20, 26 }, "Trigger");
    addPills (2, { "Turntable", "Tape" }, { motorArea.getX() + 10, motorArea.getY() + 22, motorArea.getWidth() - 20, 26 }, "Motor");

    // Parameters 3 to 6, in the order stop time, curve, hold, start time. Four cells of 62 take
    // 248 of the 306 pixels, which leaves the 29 on each side.
    for (int k = 0; k < 4; ++k)
        knobs.add (3 + k, { motorArea.getX() + 29 + 62 * k, motorArea.getY() + 54, 62, 71 });
    for (int k = 0; k < 4; ++k)
        knobs.add (7 + k, { characterArea.getX() + (characterArea.getWidth() - 248) / 2 + 62 * k, characterArea.getY() + 26, 62, 71 });
    for (int k = 0; k < 3; ++k)
        knobs.add (11 + k, { tempoArea.getX() + 14 + 62 * k, tempoArea.getY() + 22, 62, 71 });
    // The graph is drawn from the same parameters the knobs change, so it has to be redrawn with
    // them.
    knobs.onChange = [this] (int)
    { repaint (speedArea); };

    refresh();
    // Started last, because the callback touches the knobs, pills and button set up above.
    startTimerHz (30);
}

TapeStopEditor::~TapeStopEditor()
{
    // Comes before the pills are deleted, since a tick walks them through refresh().
    stopTimer();
    pills.clear();
}

// Builds one row of pills for parameter p, where a pill's position i is passed on as its choice.
// The group is owned by the editor and the pills by the group, so the editor only adds them as
// children.
void TapeStopEditor::addPills (int p, const juce::StringArray& items, juce::Rectangle<int> area, const juce::String& label)
{
    auto* group = pills.add (new EffectEditors::PillGroup());
    group->paramIndex = p;
    const int n = items.size();
    const auto name = EffectEditors::paramName (effect, p);
    for (int i = 0; i < n; ++i)
    {
        const auto& item = items[i];
        auto* pill = group->pills.add (new EffectEditors::PillButton (item));
        pill->setTitle (label + " " + item);
        pill->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x8c));
        pill->setBounds (EffectEditors::pillBounds (area.withHeight (26), n, i));
        // The text is built into the closure as a copy, because the label and items passed in may
        // be temporaries that are gone when the click comes.
        pill->onClick = [this, p, i, text = label + " " + item]
        { EffectEditors::PillGroup::click (effect, p, i, text, [this]
                                           { refresh(); }); };
        addAndMakeVisible (*pill);
        clicker.attach (*pill, name);
    }
}

// Pulls the shown state from the effect and repaints the graph. It runs on every tick as well as
// after edits.
void TapeStopEditor::refresh()
{
    knobs.refresh();
    for (auto* group : pills)
        group->refresh (effect);
    // Sent without notification, so showing a value that changed elsewhere doesn't count as a
    // click.
    stopButton.setToggleState (effect.getParam (stopParam) > 0.5f, juce::dontSendNotification);
    repaint (speedArea);
}

TapeStopUi::SpeedGraph TapeStopEditor::graph() const
{
    return { graphArea.toFloat(), effect.getParam (stopTimeParam), effect.getParam (holdParam), effect.getParam (startTimeParam),
             effect.getParam (curveParam) };
}

// The effect's time is counted from the start of the stop, hence the shift by t0. It is clamped to
// the end of the plot, so a longer time leaves the dot at the right edge.
std::optional<juce::Point<float>> TapeStopEditor::liveDot() const
{
    if (effect.currentState() == 0)
        return std::nullopt;
    const auto gr = graph();
    const float t = juce::jlimit (0.0f, std::max (0.0f, gr.total - gr.t0), finiteOr (effect.currentTime(), 0.0f));
    return juce::Point<float> (gr.x (gr.t0 + t), gr.speedY (liveSpeed (effect)));
}

void TapeStopEditor::updateGraphDescription()
{
    const float speed = liveSpeed (effect);
    speedGraph.setDescription (tr ("Speed ") + juce::String (juce::roundToInt (speed * 100.0f)) + tr (" percent, ")
                               + TapeStopUi::stateName (effect.currentState()) + tr (". Stop time ") + twoDecimals (effect.getParam (stopTimeParam))
                               + tr (" seconds, hold ") + twoDecimals (effect.getParam (holdParam)) + tr (" seconds, start time ")
                               + twoDecimals (effect.getParam (startTimeParam)) + tr (" seconds."));
}

// A speed of 0.5 reads "Speed now: 50 %   (pitch -12.0 st)" when untranslated.
juce::String TapeStopEditor::statusText() const
{
    const float speed = liveSpeed (effect);
    return tr ("Speed now: ") + juce::String (juce::roundToInt (speed * 100.0f)) + tr (" %   (pitch ") + TapeStopUi::pitchText (speed) + " st)";
}

void TapeStopEditor::timerCallback()
{
    const int state = effect.currentState();
    const float speed = liveSpeed (effect);
    // lastSpeed changes only when this test lets a tick through, so a slow drift adds up until it
    // passes 0.004 instead of being missed. Smaller moves skip the new descriptions but still
    // refresh, since parameters can change while the speed stands still.
    if (state != lastState)
        announceChoice (TapeStopUi::stateName (state));
    else if (std::abs (speed - lastSpeed) <= 0.004f)
    {
        refresh();
        return;
    }
    lastState = state;
    lastSpeed = speed;
    repaint (speedArea);
    updateGraphDescription();
    stopButton.setDescription (tr ("Stops the sound like a turntable switched off. Now: ") + TapeStopUi::stateName (state) + tr (", speed ")
                               + juce::String (juce::roundToInt (speed * 100.0f)) + tr (" percent."));
    refresh();
}

void TapeStopEditor::mouseMove (const juce::MouseEvent& e)
{
    int hovered = 0;
    auto cursor = juce::MouseCursor::NormalCursor;
    if (graphArea.toFloat().contains (e.position))
    {
        const auto gr = graph();
        // Squares are tested before slopes because both ramps end on squares, and mouseDown() uses
        // the same order. The cursor therefore shows what a press would grab.
        hovered = gr.hitSquare (e.position);
        if (hovered != 0)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (gr.onSlope (e.position))
            cursor = juce::MouseCursor::UpDownResizeCursor;
    }
    setMouseCursor (cursor);
    if (hovered != hoverSquare)
    {
        hoverSquare = hovered;
        repaint (speedArea);
    }
}

void TapeStopEditor::mouseExit (const juce::MouseEvent&)
{
    if (dragMode == 0 && hoverSquare != 0)
    {
        hoverSquare = 0;
        repaint (speedArea);
    }
}

void TapeStopEditor::mouseDown (const juce::MouseEvent& e)
{
    // 0 means no drag, 1 to 3 the square being dragged and 4 a slope. Reset before the early
    // return, so a right-click or a press outside the graph can't carry on an older drag.
    dragMode = 0;
    if (e.mods.isPopupMenu() || ! graphArea.toFloat().contains (e.position))
        return;
    dragStart = e.position;
    const auto gr = graph();
    const int square = gr.hitSquare (e.position);
    if (square != 0)
    {
        dragMode = square;
        startValue = effect.getParam (square == 1 ? stopTimeParam : square == 2 ? holdParam
                                                                                : startTimeParam);
        // The scale is fixed at the press, though the graph rescales as the total changes. With a
        // total of 2.48 s over 488 pixels, dragging the stop square 37 pixels right adds 0.188 s,
        // and 1.00 becomes 1.19 after rounding.
        secondsPerPixel = gr.total / std::max (1.0f, (float) graphArea.getWidth() - 12.0f);
    }
    else if (gr.onSlope (e.position))
    {
        dragMode = 4;
        curveStart = gr.c;
        midStart = (float) midSpeed (curveStart);
        // The slope is estimated over 10 curve units. From 90 upwards it is taken backwards, so
        // the second point stays within the curve's range.
        const float step = curveStart < 90.0f ? 10.0f : -10.0f;
        curveSlope = (float) ((midSpeed (curveStart + step) - midStart) / step);
        yStart = e.position.y;
    }
    hoverSquare = square;
    repaint (speedArea);
}

void TapeStopEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 0)
        return;
    if (dragMode <= 3)
    {
        // Measured from the press as a whole and rounded once, so a slow drag moves as far as a fast one.
        const float dx = e.position.x - dragStart.x;
        const float seconds = std::round ((startValue + dx * secondsPerPixel) * 100.0f) / 100.0f;
        writeClamped (effect, dragMode == 1 ? stopTimeParam : dragMode == 2 ? holdParam
                                                                            : startTimeParam,
                      seconds);
    }
    else if (std::abs (curveSlope) > 0.0001f)
    {
        // Turns pixels into a change of the ramp's midpoint speed, and that into curve units by
        // the slope found at the press. From curve 0, where the midpoint is 0.5 and the slope
        // about 0.0049, dragging up 10 of 178 pixels raises the midpoint by 0.056 and gives a
        // curve of 11. The start slope uses the same reckoning.
        const float m = juce::jlimit (0.0f, 1.0f, midStart - (e.position.y - yStart) / std::max (1.0f, (float) graphArea.getHeight() - 30.0f));
        writeClamped (effect, curveParam, std::round (curveStart + (m - midStart) / curveSlope));
    }
    knobs.refresh();
    repaint (speedArea);
    updateGraphDescription();
}

void TapeStopEditor::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
    repaint (speedArea);
}

juce::String TapeStopEditor::getTooltip()
{
    if (graphArea.contains (getMouseXYRelative()))
        return tr ("Drag the squares left / right to set Stop Time, Hold and Start Time. Drag a slope up / down to set Curve.");
    return {};
}

void TapeStopEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (stripAreaBg));
    EffectUi::drawSection (g, speedArea, tr ("SPEED  (100 % = NORMAL)"), true);
    EffectUi::drawSection (g, triggerArea, tr ("TRIGGER"), false);
    EffectUi::drawSection (g, motorArea, tr ("MOTOR"), false);
    EffectUi::drawSection (g, characterArea, tr ("CHARACTER"), false);
    EffectUi::drawSection (g, tempoArea, tr ("TEMPO TRIGGER"), false);

    const auto gr = graph();
    const auto box = graphArea.toFloat();
    g.setColour (juce::Colour (0xff101013));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (juce::Colour (sectionBorder).withAlpha ((juce::uint8) 0xcc));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (gr.pw > 0.0f)
    {
        g.setColour (juce::Colour (0xff2a2a30));
        // Five lines, at 100, 75, 50, 25 and 0 % speed. The position is cut to a whole pixel so a
        // line one pixel high isn't smeared over two rows.
        for (int k = 0; k <= 4; ++k)
            g.fillRect (gr.px, (float) (int) (gr.py + (float) k * gr.ph / 4.0f), gr.pw, 1.0f);
    }

    const auto path = gr.curvePath();
    // The fill needs a closed shape down to the bottom edge, while the stroke needs the open
    // curve, so the path is copied before it is closed.
    auto area = path;
    area.lineTo (gr.px + gr.pw, gr.py + gr.ph);
    area.lineTo (gr.px, gr.py + gr.ph);
    area.closeSubPath();
    g.setColour (accent.withAlpha ((juce::uint8) 0x29));
    g.fillPath (area);
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (2.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (int k = 0; k < 4; ++k)
    {
        const auto square = juce::Rectangle<float> (10.0f, 10.0f).withCentre (gr.square (k));
        // Square 0 is left out because 0 in hoverSquare and dragMode means none; without the test
        // it would be lit whenever nothing is touched.
        const bool lit = k > 0 && (hoverSquare == k || dragMode == k);
        g.setColour (lit ? accent.withAlpha ((juce::uint8) 0xd9) : juce::Colour (0xff1c1c20));
        g.fillRect (square);
        g.setColour (accent);
        g.drawRect (square, 2.0f);
    }

    // The graph stays dark in every theme: a light theme's dim text turns light on it, half as
    // much again as the body ratio, for the curve's tinted area under "0 %".
    g.setColour (readableOn (juce::Colour (textDim), juce::Colour (0xff101013), 1.5 * bodyTextContrast));
    g.setFont (font (10.0f));
    const int gy = graphArea.getY(), bottom = (int) (gr.py + gr.ph);
    g.drawText ("100 %", (int) gr.px + 2, gy + 3, 40, 12, juce::Justification::centredLeft);
    g.drawText ("0 %", (int) gr.px + 2, bottom - 14, 40, 12, juce::Justification::centredLeft);
    g.drawText (tr ("STOP"), (int) gr.x (gr.t0 + gr.s / 2.0f) - 20, gy + 3, 40, 12, juce::Justification::centred);
    g.drawText (tr ("HOLD"), (int) gr.x (gr.t1 + gr.h / 2.0f) - 20, bottom - 28, 40, 12, juce::Justification::centred);
    g.drawText (tr ("START"), (int) gr.x (gr.t2 + gr.r / 2.0f) - 20, gy + 3, 40, 12, juce::Justification::centred);

    // Drawn after the curve, squares and captions so that it stays on top of them.
    if (const auto dot = liveDot())
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (*dot));
    }

    // The section is 520 wide, so half is 250: the boxes start at 20 and 273, each 247 wide, with
    // a gap of 6.
    const int half = (speedArea.getWidth() - 20) / 2;
    const int y = graphArea.getBottom() + 6;
    const int x2 = speedArea.getX() + 13 + half;
    const juce::Rectangle<int> boxes[] = { { speedArea.getX() + 10, y, std::max (0, half - 3), 26 },
                                           { x2, y, std::max (0, speedArea.getRight() - 10 - x2), 26 } };
    const juce::String texts[] = { statusText(), "State: " + TapeStopUi::stateName (effect.currentState()) };
    g.setFont (font (12.0f));
    for (int i = 0; i < 2; ++i)
    {
        const auto b = boxes[i].toFloat();
        g.setColour (juce::Colour (0xff34343b));
        g.fillRoundedRectangle (b, 4.0f);
        g.setColour (juce::Colour (0xff4a4a52));
        g.drawRoundedRectangle (b, 4.0f, 1.0f);
        // The boxes stay dark in every theme, so a dark theme text falls back to the light default.
        const juce::Colour text (textNormal);
        g.setColour (text.getPerceivedBrightness() > 0.5f ? text : juce::Colour (0xffd8d8dc));
        g.drawText (texts[i], boxes[i], juce::Justification::centred);
    }

    g.setColour (juce::Colour (textDim));
    g.setFont (font (9.0f));
    g.drawFittedText (tr ("Hold: stopped while pressed. Right-click STOP: MIDI Learn."), triggerArea.getX() + 10, triggerArea.getBottom() - 28,
                      triggerArea.getWidth() - 20, 24, juce::Justification::centredLeft, 2);
}

std::unique_ptr<juce::Component> makeTapeStopEditor (InsertEffect& effect)
{
    // The editor keeps a reference to the effect and reads it on every tick, so the effect must
    // outlive the editor.
    if (auto* tapeStop = dynamic_cast<TapeStopEffect*> (&effect))
        return std::make_unique<TapeStopEditor> (*tapeStop);
    return nullptr;
}
