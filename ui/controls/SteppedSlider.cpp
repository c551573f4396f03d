/*
 * Turns arrow keys and drags into slider values on a snap grid or at an end of the range. Both
 * paths take the grid from snapInterval, round through snapToInterval and notify synchronously.
 * fineDrag measures from an anchor, so the press must set dragging, dragStart, startProportion and
 * fineAtStart first.
 */
#include "ui/controls/SteppedSlider.h"

#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"

#include <cmath>

namespace
{
double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}
} // namespace

namespace KnobSteps
{
SteppedSlider::SteppedSlider() : juce::Slider (juce::Slider::RotaryHorizontalDrag, juce::Slider::NoTextBox) {}

double SteppedSlider::snapInterval (bool fine) const
{
    if (step >= 1.0)
        return step;
    if (fine)
        return 0.1;
    return getMaximum() - getMinimum() >= 10.0 ? 1.0 : 0.1;
}

double SteppedSlider::snapToInterval (double v, double q) const
{
    if (q > 0.0)
        v = roundHalfAway (v / q) * q;
    // Limiting after rounding keeps an end off the grid reachable: with maximum 10.5 and q = 1,
    // 10.5 rounds to 11 and returns to 10.5.
    return juce::jlimit (getMinimum(), getMaximum(), v);
}

bool SteppedSlider::arrowKey (int keyCode, juce::ModifierKeys mods)
{
    const auto up = keyCode == juce::KeyPress::upKey, right = keyCode == juce::KeyPress::rightKey;
    const auto down = keyCode == juce::KeyPress::downKey, left = keyCode == juce::KeyPress::leftKey;
    if (! (up || right || down || left) || Mods::option (mods))
        return false;

    const auto command = Mods::command (mods);
    if (command && (left || right))
        return false;

    const auto q = snapInterval (command);
    const auto amount = (Mods::shift (mods) && ! command) ? 10.0 * q : q;
    const auto sign = (up || right) ? 1.0 : -1.0;
    const auto old = getValue();

    auto next = snapToInterval (old + sign * amount, q);
    if (std::abs (next - old) < q / 2.0)
        next = snapToInterval (old + sign * q, q);

    setValue (next, juce::sendNotificationSync);
    return true;
}

void SteppedSlider::fineDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto command = Mods::command (e.mods);
    if (command != fineAtStart)
    {
        dragStart = e.position;
        startProportion = valueToProportionOfLength (getValue());
        fineAtStart = command;
    }

    const auto delta = knobDragVertical ? dragStart.y - e.position.y : e.position.x - dragStart.x;
    // At a sensitivity of 250, 25 pixels move 0.1 of the length, or 0.01 with Command at
    // fineFactor 10; the minimum of 1 prevents division by zero.
    const auto span = std::max (getMouseDragSensitivity(), 1) * (command ? fineFactor : 1.0);
    const auto proportion = juce::jlimit (0.0, 1.0, startProportion + delta / span);
    const auto next = snapToInterval (proportionOfLengthToValue (proportion), snapInterval (command));

    if (std::abs (next - getValue()) > 1.0e-9)
        setValue (next, juce::sendNotificationSync);
}

juce::MouseCursor SteppedSlider::getMouseCursor()
{
    return knobDragVertical ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor;
}
} // namespace KnobSteps
