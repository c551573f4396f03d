/*
 * Turns wheel events of a list box into view movement, either at once or as a timed glide.
 * Attaching registers a listener and starts the timer; mouseWheelMove then sets the target and
 * timerCallback walks towards it. Both move the view through setViewY, which clamps the position
 * and remembers it in lastSet. The same timer, slowed down while nothing glides, refreshes the
 * scroll bar colours.
 */
#include "media/ui/SmoothScroller.h"

#include "ui/look/LookVariables.h"

#include <cmath>

namespace SmoothList
{
juce::Colour thumbColourFor (juce::Colour background)
{
    const double r = background.getFloatRed(), g = background.getFloatGreen(), b = background.getFloatBlue();
    // A weighted brightness from 0 to 1 whose weights add up to 1, so a grey of 0.4 yields 0.4 and
    // gets the light thumb.
    const double brightness = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
    return juce::Colour (brightness < 0.5 ? 0xFF8B8F9Bu : 0xFF20242Eu);
}

Scroller::~Scroller()
{
    attach (nullptr);
}

void Scroller::attach (juce::ListBox* newList)
{
    stopTimer();
    // The list is held by a raw pointer, so it must still exist when another one is attached or
    // the scroller is destroyed.
    if (list != nullptr)
        list->removeMouseListener (this);
    list = newList;
    animating = false;
    lastSet = -1;
    if (list == nullptr)
        return;
    list->addMouseListener (this, true);
    applyStyle();
    startTimerHz (idleHz);
}

juce::Viewport* Scroller::viewport() const
{
    return list != nullptr ? list->getViewport() : nullptr;
}

void Scroller::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* view = viewport();
    if (view == nullptr || e.mods.isAnyModifierKeyDown() || e.eventComponent == nullptr
        || (e.eventComponent != view && ! view->isParentOf (e.eventComponent)))
        return;
    const double dy = wheel.deltaY;
    // Written as a negated comparison so that a NaN is refused too. Mainly horizontal movement is
    // left to the viewport.
    if (! (std::abs (dy) > 1.0e-12) || std::abs (dy) < std::abs ((double) wheel.deltaX) || ! view->isVerticalScrollBarShown())
        return;
    double step = 14.0 * dy;
    // Matches the distance the viewport has already moved for this event with its vertical step of
    // 1. Adding it back cancels that move: with a delta of 0.5 and rows of 24 pixels, a view now
    // at 400 came from 407 and should go to 407 - 168 = 239.
    step = std::round (step < 0.0 ? std::min (-1.0, step) : std::max (1.0, step));
    const double amount = list->getRowHeight() * 14.0 * dy;
    const double current = view->getViewPositionY();
    if (wheel.isSmooth)
    {
        animating = false;
        setViewY (current + step - amount);
        return;
    }
    const double start = animating ? target : current + step;
    const double limit = std::max (0, view->getViewedComponent() != nullptr ? view->getViewedComponent()->getHeight() - view->getViewHeight() : 0);
    target = juce::jlimit (0.0, limit, start - amount);
    animating = true;
    startTimerHz (animateHz);
}

void Scroller::timerCallback()
{
    auto* view = viewport();
    if (view == nullptr)
        return;
    if (! animating)
    {
        applyStyle();
        startTimerHz (idleHz);
        return;
    }
    const double current = view->getViewPositionY();
    if (lastSet >= 0 && std::abs (current - lastSet) > 1.0)
    {
        animating = false;
        return;
    }
    // From 100 towards 200 the view goes to 130, then 151, in ever smaller steps.
    double next = current + (target - current) * glide;
    // Within a pixel, or so close that the rounded step would not move the view (a remaining
    // 1.43 to 1.67 pixels), the glide ends on its target instead of ticking in place for ever.
    if (std::abs (target - next) < 1.0 || juce::roundToInt (next) == juce::roundToInt (current))
    {
        next = target;
        animating = false;
    }
    setViewY (next);
}

void Scroller::setViewY (double y)
{
    // Not checked for null: both callers have made sure of a viewport.
    auto* view = viewport();
    const int limit = std::max (0, view->getViewedComponent() != nullptr ? view->getViewedComponent()->getHeight() - view->getViewHeight() : 0);
    lastSet = juce::roundToInt (juce::jlimit (0.0, (double) limit, y));
    view->setViewPosition (view->getViewPositionX(), lastSet);
}

void Scroller::applyStyle()
{
    auto* view = viewport();
    if (view == nullptr)
        return;
    view->setSingleStepSizes (20, 1);
    view->setScrollBarThickness (10);
    // A transparent theme colour means none was given, so the thumb is derived from the section
    // background and the track from the thumb.
    const auto thumb = juce::Colour (scrollThumb).isTransparent() ? thumbColourFor (juce::Colour (sectionBg)) : juce::Colour (scrollThumb);
    const auto track = juce::Colour (scrollTrack).isTransparent() ? thumb.withAlpha ((juce::uint8) 0x2E) : juce::Colour (scrollTrack);
    for (auto* bar : { &view->getVerticalScrollBar(), &view->getHorizontalScrollBar() })
    {
        bar->setColour (juce::ScrollBar::thumbColourId, thumb);
        bar->setColour (juce::ScrollBar::trackColourId, track);
        bar->setColour (juce::ScrollBar::backgroundColourId, thumb.withAlpha ((juce::uint8) 0x1A));
    }
}
} // namespace SmoothList
