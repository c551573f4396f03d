/*
 * Turns a drag into a value by measuring the pointer from an anchor, the x position and slider
 * proportion stored at the last press or Command change. A press without Command goes to
 * juce::Slider; once a drag has turned fine, this code handles it until release, even after
 * Command is let go.
 */
#include "ui/controls/FineSlider.h"

#include "ui/controls/Mods.h"

#include <cmath>

namespace
{
bool fineDragWanted (const juce::MouseEvent& e)
{
    return Mods::command (e.mods) && ! Mods::control (e.mods) && ! Mods::popupClick (e);
}

bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}
} // namespace

namespace SideDocks
{
void FineSlider::anchorAt (float x, bool commandHeld)
{
    anchorX = x;
    anchorProportion = valueToProportionOfLength (getValue());
    commandAtAnchor = commandHeld;
}

void FineSlider::mouseDown (const juce::MouseEvent& e)
{
    startedDuringDrag = false;
    if (fineDragWanted (e))
    {
        fineActive = true;
        anchorAt (e.position.x, true);
        return; // the slider never sees this press
    }
    fineActive = false;
    juce::Slider::mouseDown (e);
}

void FineSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto cmd = fineDragWanted (e);
    if (! cmd && ! fineActive)
    {
        if (enabledWithParents (*this))
            juce::Slider::mouseDrag (e);
        return;
    }

    if (! fineActive)
    {
        fineActive = true;
        startedDuringDrag = true;
        anchorAt (e.position.x, Mods::command (e.mods));
    }

    if (cmd != commandAtAnchor)
        anchorAt (e.position.x, cmd);

    // At 110 px of width the span is 100, so 35 px move the proportion by 0.1 with Command and by
    // 0.35 without.
    const auto divisor = (commandAtAnchor ? fineDivisor : 1.0) * dragSpan (getWidth());
    const auto p = juce::jlimit (0.0, 1.0, anchorProportion + (e.position.x - anchorX) / divisor);
    const auto v = std::round (proportionOfLengthToValue (p) * 10.0) / 10.0;

    if (std::abs (v - getValue()) > 1.0e-9)
        setValue (v, juce::sendNotificationSync);
}

void FineSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class gets the release only if it also got the press, which holds unless the drag
    // began fine.
    if (! fineActive || startedDuringDrag)
        juce::Slider::mouseUp (e);

    fineActive = false;
    startedDuringDrag = false;
}
} // namespace SideDocks
