/*
 * Runs a rotary level knob in dB that can be set by dragging, wheel, arrow keys, typed entry,
 * Option-click or an accessibility client. These routes meet in store(), which clamps the level,
 * drops non-finite or unchanged values and then notifies the host. User gestures other than the
 * Option-click reset pass through setLevelFromUser(), which also reports the applied change, while
 * setLevel() leaves the user callbacks silent. Keys, wheel and drags land on a grid of 1 or 0.1
 * dB. The wheel direction state is shared by the whole program, so a gesture keeps its direction
 * when the pointer crosses from one component to another.
 */
#include "ui/controls/SendLevelKnob.h"

#include "ui/controls/GlassPopup.h"
#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/controls/ValueEntry.h"
#include "ui/look/LookVariables.h"
#include "ui/look/RotaryKnob.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
double highResolutionMillis()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// One wheel gesture's routing, shared by every knob and viewport of the program.
WheelClock wheelClock = highResolutionMillis;
// Far enough in the past that the first wheel event starts a new gesture.
double lastWheelEventMs = -1.0e12;
bool lastWheelHorizontal = false;

// Rounds halves away from zero, so both signs behave alike: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}

// The limits are returned exactly, so they stay reachable when they are not multiples of the grid.
// The final clamp is for the same case: with a maximum of 5.7 and a grid of 1, 5.6 rounds to 6 and
// comes back as 5.7.
double snapped (double h, double min, double max, double grid)
{
    if (h <= min)
        return min;
    if (h >= max)
        return max;
    if (grid <= 0.0)
        return h;
    return juce::jlimit (min, max, roundHalfAway (h / grid) * grid);
}

// The tolerance scales with the larger operand, with a tiny absolute floor for values near zero.
// Non-finite values are compared exactly, since their difference would be meaningless.
bool approximatelyEqual (float a, float b)
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

class ValueIf : public juce::AccessibilityValueInterface
{
public:
    explicit ValueIf (SendLevelKnob& k) : knob (k) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.getLevel(); }
    juce::String getCurrentValueAsString() const override
    {
        return SendLevelKnob::levelText (knob.getLevel(), knob.getMinimum());
    }
    void setValue (double x) override
    {
        if (! std::isfinite (x))
            return;
        // Takes the user route, so the host hears of the change as it would for a drag.
        knob.setLevelFromUser (static_cast<float> (juce::jlimit<double> (knob.getMinimum(), knob.getMaximum(), x)));
    }
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
    AccessibleValueRange getRange() const override { return { { knob.getMinimum(), knob.getMaximum() }, 0.5 }; }

private:
    SendLevelKnob& knob; // lives inside the knob's own accessibility handler
};
} // namespace

// Moves by delta and lands on the grid: -6.4 plus 1 on a grid of 1 becomes -5.4, then -5. If
// rounding swallows the move, as with 0 plus 0.3, a whole grid step is taken instead, so a nonzero
// delta moves the value unless a limit stops it.
double stepValue (double value, double delta, double min, double max, double grid)
{
    if (delta == 0.0)
        return value;

    const auto result = snapped (value + delta, min, max, grid);
    if (std::abs (result - value) >= grid / 2.0)
        return result;
    return snapped (delta > 0.0 ? value + grid : value - grid, min, max, grid);
}

// The first event after a pause of more than 150 ms decides the direction, and a tie counts as
// vertical. Later events keep that decision even if their own deltas lean the other way, so a
// slightly slanted scroll does not flip halfway.
bool wheelGestureIsHorizontal (const juce::MouseWheelDetails& wheel)
{
    const auto now = wheelClock();
    if (now - lastWheelEventMs > 150.0)
        lastWheelHorizontal = std::abs (wheel.deltaX) > std::abs (wheel.deltaY);
    lastWheelEventMs = now;
    return lastWheelHorizontal;
}

void setWheelGestureClock (WheelClock clock)
{
    wheelClock = clock != nullptr ? clock : highResolutionMillis;
    // Times from the old and new clocks are not comparable, so the running gesture is forgotten.
    lastWheelEventMs = -1.0e12;
}

SendLevelKnob::SendLevelKnob (float minDb, float maxDb, float defaultDb)
    : minimum (minDb), maximum (maxDb), defaultLevel (defaultDb), value (defaultDb)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setDescription (tr ("Arrow keys: 1 dB, Shift: 10 dB, Command with Up or Down: 0.1 dB. Home: the default. "
                        "Double-click types a value."));
}

// Returns true only if the value really changed, which setLevelFromUser() relies on to report a
// delta.
bool SendLevelKnob::store (float levelDb, bool byUser)
{
    if (! std::isfinite (levelDb))
        return false;
    const auto clamped = juce::jlimit (minimum, maximum, levelDb);
    if (approximatelyEqual (clamped, value))
        return false;

    // The value is set before the callbacks run, so a host that reads the knob from inside them
    // sees the new level.
    value = clamped;
    repaint();
    if (onValueChange)
        onValueChange (value);
    if (byUser && onUserChange)
        onUserChange (value);
    return true;
}

// onResetToDefault fires even if the level was already the default. The Home key goes through
// setLevelFromUser() instead and does not call it.
void SendLevelKnob::setToDefault()
{
    store (defaultLevel, true);
    if (onResetToDefault)
        onResetToDefault();
    interacted();
}

void SendLevelKnob::setLevel (float levelDb)
{
    store (levelDb, false);
}

void SendLevelKnob::setLevelFromUser (float levelDb)
{
    const auto before = value;
    // The delta is what remains after clamping: a request for 3 dB more with 1 dB of room reports
    // 1.
    if (store (levelDb, true) && onUserDelta)
        onUserDelta (value - before);
}

// Typed values round to tenths whatever the knob's grid, so -3.27 becomes -3.3, while anything at
// or beyond a limit becomes that limit exactly.
void SendLevelKnob::applyTypedLevel (double a)
{
    if (! std::isfinite (a))
        return;

    double level = minimum;
    if (a > minimum)
    {
        if (a >= maximum)
            level = maximum;
        else
        {
            const auto d = std::round (a * 10.0) / 10.0;
            level = d < minimum ? minimum : std::min<double> (maximum, d);
        }
    }
    setLevelFromUser (static_cast<float> (level));
    if (onInteraction)
        onInteraction();
}

juce::String SendLevelKnob::levelText (float levelDb, float floorDb)
{
    // Levels up to half a dB above the floor read as off: with a floor of -60, -59.5 is "off" and
    // -59.4 is "-59 dB". The negated test also sends NaN here.
    if (! (levelDb > floorDb + 0.5f))
        return "off";

    juce::String number;
    if (levelDb >= 11.95f)
        number = "+12";
    else if (levelDb >= -12.05f && levelDb <= -11.95f)
        number = "-12";
    else if (std::abs (levelDb) < 0.05f)
        number = "0";
    else
    {
        const auto whole = static_cast<int> (std::round (levelDb));
        number = (levelDb > 0.0f ? "+" : "") + juce::String (whole);
    }
    return number + " dB";
}

void SendLevelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Option and Command clicks already have their own meaning in mouseDown(), so a quick pair of
    // them must not open the entry box.
    if (Mods::option (e.mods) || Mods::command (e.mods))
        return;

    const auto current = value <= minimum + 0.01f ? minimum : value;
    // The popup can outlive the knob, so the callback checks a weak pointer before applying the
    // level.
    juce::Component::SafePointer<SendLevelKnob> weak (this);
    GlassPopup::launch (std::make_unique<DbEntryBox> (minimum, current,
                                                      [weak] (double typed)
                                                      {
                                                          if (weak != nullptr)
                                                              weak->applyTypedLevel (typed);
                                                      }),
                        getScreenBounds());
}

void SendLevelKnob::paint (juce::Graphics& g)
{
    const auto r = std::min (getWidth(), getHeight()) * 0.5f - 0.5f;
    if (r < 3.0f)
        return;

    const auto span = maximum - minimum;
    const auto proportion = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (value - minimum) / span) : 0.0f;
    // -1 stands for no default mark, used when the default sits at the minimum or the range is
    // empty.
    const auto mark = defaultLevel <= minimum + 0.01f || span <= 0.0f
                          ? -1.0f
                          : juce::jlimit (0.0f, 1.0f, (defaultLevel - minimum) / span);
    // 135 degrees to either side of the top, a sweep of 270 degrees in all.
    constexpr auto quarter = juce::MathConstants<float>::pi * 0.75f;
    drawRotaryKnob (g, juce::Colour (knobArc), true, hovered, dimmed,
                    { getWidth() * 0.5f, getHeight() * 0.5f }, r, -quarter, quarter, proportion, mark);
}

// Ranges narrower than 10 dB use tenths even without the fine modifier, since whole dB would leave
// too few positions.
double SendLevelKnob::gridFor (bool fine) const
{
    return (maximum - minimum < 10.0f || fine) ? 0.1 : 1.0;
}

void SendLevelKnob::interacted()
{
    if (onInteraction)
        onInteraction();
}

void SendLevelKnob::userStep (double delta, double grid)
{
    setLevelFromUser (static_cast<float> (stepValue (value, delta, minimum, maximum, grid)));
    interacted();
}

bool SendLevelKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    if (code == juce::KeyPress::homeKey)
    {
        setLevelFromUser (defaultLevel);
        interacted();
        return true;
    }

    const auto up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
    const auto right = code == juce::KeyPress::rightKey, left = code == juce::KeyPress::leftKey;
    if (! (up || down || right || left))
        return false;
    const auto sign = (up || right) ? 1.0 : -1.0;

    if (Mods::command (mods))
    {
        // Returning false leaves these combinations to other key handlers.
        if (left || right || Mods::option (mods))
            return false;
        userStep (sign * 0.1, 0.1);
        return true;
    }
    if (Mods::option (mods))
        return false;

    const auto g = gridFor (false);
    // Shift takes ten grid steps: 10 dB on the 1 dB grid, 1 dB on the 0.1 grid.
    userStep (sign * (Mods::shift (mods) ? 10.0 * g : g), g);
    return true;
}

void SendLevelKnob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    interacted();
}

void SendLevelKnob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    interacted();
}

void SendLevelKnob::mouseDown (const juce::MouseEvent& e)
{
    dragStartX = e.x;
    dragStartY = e.y;
    dragStartValue = value;
    dragging = false;
    // An Option press resets the level below, and a drag following it must not move the level away
    // again.
    ignoreDrag = Mods::option (e.mods);

    // The context click is the right button only: Ctrl is Command here and must reach the
    // Command-click below.
    if (Mods::popupClick (e))
    {
        ignoreDrag = true;
        if (onPopupMenu)
            onPopupMenu();
        return;
    }
    if (Mods::command (e.mods) && commandClickEnabled)
    {
        ignoreDrag = true;
        if (onCommandClick)
            onCommandClick();
        return;
    }
    if (Mods::option (e.mods))
        setToDefault();
}

void SendLevelKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoreDrag)
        return;

    const auto horizontal = dragHorizontally && ! knobDragVertical;
    // Negative d raises the level: upward in a vertical drag, rightward in a horizontal one.
    auto d = horizontal ? dragStartX - e.x : e.y - dragStartY;

    const auto fineNow = Mods::command (e.mods);
    if (! dragging)
    {
        // One pixel of travel is tolerated, so a slightly shaky click leaves the level alone.
        if (std::abs (d) <= 1)
            return;
        dragging = true;
        dragFine = fineNow;
    }
    else if (fineNow != dragFine)
    {
        // Pressing or releasing Command in mid-drag restarts the measurement here. Otherwise the
        // pixels already travelled would be rescaled and the level would jump.
        dragFine = fineNow;
        dragStartX = e.x;
        dragStartY = e.y;
        dragStartValue = value;
        d = 0;
    }

    const auto k = dragFine ? 0.06 : 0.6;
    // Computed from the start of the drag rather than the last event, so rounding does not build
    // up. From -20, 3 pixels up give -18.2, which snaps to -18; in fine mode they give -19.8.
    const auto candidate = static_cast<double> (dragStartValue) - d * k;
    setLevelFromUser (static_cast<float> (snapped (candidate, minimum, maximum, gridFor (dragFine))));
    interacted();
}

void SendLevelKnob::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
    interacted();
}

void SendLevelKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    float delta = 0.0f;
    if (wheelNeedsShift)
    {
        if (! Mods::shift (e.mods))
            return juce::Component::mouseWheelMove (e, wheel);
        // Some systems turn Shift plus wheel into horizontal scrolling, so deltaX stands in when
        // deltaY is zero.
        delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (delta == 0.0f)
            return juce::Component::mouseWheelMove (e, wheel);
    }
    else
    {
        if (wheelNeedsOption && ! Mods::option (e.mods))
            return juce::Component::mouseWheelMove (e, wheel);
        delta = wheel.deltaY;
        const auto horizontal = wheelGestureIsHorizontal (wheel); // every event keeps the gesture's time
        // Events the knob does not use go to the base class, which passes them to the parent so
        // that an enclosing viewport can scroll.
        if (delta == 0.0f || horizontal)
            return juce::Component::mouseWheelMove (e, wheel);
    }

    const auto wheelStep = wheelStepDirection (delta, wheel.isSmooth, wheelAccumulator);
    // The event is still consumed when no step is due, so the parent does not scroll while the
    // knob is being turned.
    if (wheelStep == 0)
        return;
    const auto direction = static_cast<double> (wheelStep);
    const auto g = gridFor (Mods::command (e.mods));
    userStep (direction * g, g);
}

juce::MouseCursor SendLevelKnob::getMouseCursor()
{
    // Uses the same condition as mouseDrag(), so the cursor shows the axis that really moves the
    // level; change both together.
    return dragHorizontally && ! knobDragVertical ? juce::MouseCursor::LeftRightResizeCursor
                                                  : juce::MouseCursor::UpDownResizeCursor;
}

std::unique_ptr<juce::AccessibilityHandler> SendLevelKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ValueIf> (*this) });
}
