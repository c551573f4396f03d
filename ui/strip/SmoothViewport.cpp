/*
 * Turns wheel input and requests to show an area into a clamped sub-pixel target, and moves the
 * shown position there, at once for smooth deltas or in timer steps for notches. The methods share
 * target, current and animating: a notch during a glide moves the target on, and tick closes the
 * distance until less than half a pixel is left. moveContent rounds current for the base class and
 * raises settingPosition, so that visibleAreaChanged can tell the class's own moves from a scroll
 * made elsewhere, which resets both points.
 */
#include "ui/strip/SmoothViewport.h"

#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/controls/SendLevelKnob.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double smoothScale = 512.0;
constexpr double notchScale = 14.0 * 16.0 * 1.4;
// The share of the remaining distance one tick covers: 100 px leaves 72, then 51.84, and the glide
// ends at the 17th step, after about 0.28 s at 60 Hz.
constexpr double glideFactor = 0.28;
constexpr int glideHz = 60;
} // namespace

SmoothViewport::SmoothViewport()
{
    // Both bars start hidden, and the wheel code reads this class's own allow flags, so the wheel
    // scrolls nothing until a flag is set or a bar is shown.
    setScrollBarsShown (false, false, true, false);
    setWantsKeyboardFocus (false);
}

SmoothViewport::~SmoothViewport()
{
    stopTimer();
}

void SmoothViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;

    auto* content = getViewedComponent();
    if (Mods::command (e.mods) || Mods::option (e.mods) || e.mods.isCtrlDown() || content == nullptr
        || (passHorizontalGestures && wheelGestureIsHorizontal (wheel)))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto excessX = content->getWidth() - getViewWidth(), excessY = content->getHeight() - getViewHeight();
    const auto canX = excessX > 0 && (allowHorizontalWithoutScrollbar || getHorizontalScrollBar().isVisible());
    const auto canY = excessY > 0 && (allowVerticalWithoutScrollbar || getVerticalScrollBar().isVisible());
    if (! canX && ! canY)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // A notch moves at least one pixel, so a tiny delta is not lost: -0.001 gives -0.31 and
    // becomes -1. Zero and non-finite deltas give 0.
    const auto scale = [&wheel] (float d)
    {
        if (d == 0.0f || ! std::isfinite (d))
            return 0.0;
        if (wheel.isSmooth)
            return (double) d * smoothScale;
        const auto v = (double) d * notchScale;
        return std::abs (v) < 1.0 ? std::copysign (1.0, v) : v;
    };
    auto dx = scale (wheel.deltaX), dy = scale (wheel.deltaY);
    if (reverseWheel)
    {
        dx = -dx;
        dy = -dy;
    }

    double moveX = 0.0, moveY = 0.0;
    // Both axes move together only when both can scroll. A vertical wheel drives the horizontal
    // axis while Shift is held or when the content cannot scroll vertically.
    if (dx != 0.0 && dy != 0.0 && canX && canY)
    {
        moveX = dx;
        moveY = dy;
    }
    else if (canX && (dx != 0.0 || Mods::shift (e.mods) || ! canY))
    {
        moveX = dx != 0.0 ? dx : dy;
    }
    else if (canY && dy != 0.0)
    {
        moveY = dy;
    }
    if (moveX == 0.0 && moveY == 0.0)
        return;

    if (! animating)
    {
        const auto view = getViewPosition();
        // Between smooth events current may be 10.4 while the view shows 10. Restarting from the
        // view would drop the 0.4 at each event, and slow gestures would stall.
        if (std::round (current.x) == view.x && std::round (current.y) == view.y)
            target = current; // keep the sub-pixel progress
        else
            target = current = view.toDouble();
    }

    target.x = std::clamp (target.x - moveX, 0.0, (double) std::max (excessX, 0));
    target.y = std::clamp (target.y - moveY, 0.0, (double) std::max (excessY, 0));

    if (wheel.isSmooth)
    {
        stopTimer();
        animating = false;
        current = target;
        moveContent();
    }
    else
    {
        startGlide();
    }
}

void SmoothViewport::scrollSmoothlyTo (juce::Rectangle<int> area)
{
    auto* content = getViewedComponent();
    if (content == nullptr)
        return;
    if (! animating)
        target = current = getViewPosition().toDouble();

    auto x = target.x, y = target.y;
    if (area.getX() < x)
        x = area.getX();
    else if (area.getRight() > x + getViewWidth())
        x = area.getRight() - getViewWidth();
    if (area.getY() < y)
        y = area.getY();
    else if (area.getBottom() > y + getViewHeight())
        y = area.getBottom() - getViewHeight();
    target = { std::clamp (x, 0.0, (double) std::max (content->getWidth() - getViewWidth(), 0)),
               std::clamp (y, 0.0, (double) std::max (content->getHeight() - getViewHeight(), 0)) };
    // Already in view and nothing gliding: nothing to do.
    if (! animating && target == current)
        return;
    startGlide();
}

void SmoothViewport::startGlide()
{
    animating = true;
    startTimerHz (glideHz);
}

void SmoothViewport::tick()
{
    current += (target - current) * glideFactor;
    if (std::abs (target.x - current.x) < 0.5 && std::abs (target.y - current.y) < 0.5)
    {
        current = target;
        stopTimer();
        animating = false;
    }
    moveContent();
}

void SmoothViewport::moveContent()
{
    // setViewPosition calls visibleAreaChanged before it returns; without the flag a smooth move
    // would have its fraction overwritten there by whole pixels.
    const auto before = settingPosition;
    settingPosition = true;
    setViewPosition ((int) std::round (current.x), (int) std::round (current.y));
    settingPosition = before;
}

bool SmoothViewport::keyPressed (const juce::KeyPress& key)
{
    // Refusing the key lets it travel on to the parent component.
    if (key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey)
        return false;
    return juce::Viewport::keyPressed (key);
}

void SmoothViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    if (! settingPosition && ! animating)
        target = current = area.getPosition().toDouble();
    if (onViewChanged != nullptr)
        onViewChanged();
}

void SmoothViewport::resized()
{
    juce::Viewport::resized();
    if (onViewChanged != nullptr)
        onViewChanged();
}

void SmoothViewport::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // A content that grows under an unmoved view changes no visible area, but may hide rows.
    juce::Viewport::componentMovedOrResized (component, wasMoved, wasResized);
    if (wasResized && onViewChanged != nullptr)
        onViewChanged();
}
