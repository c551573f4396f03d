// The strip's mouse overrides, which go to its presses (StripPresses.cpp), and what a press
// reaches on the strip: the selection spanned across strips or from the anchor, the preset
// mode, the wheel over the insert and send rows, and the strip under a screen point. Message
// thread.

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <cmath>

void ChannelStrip::mouseDown (const juce::MouseEvent& e)
{
    presses.mouseDown (e);
}

void ChannelStrip::mouseDrag (const juce::MouseEvent& e)
{
    presses.mouseDrag (e);
}

void ChannelStrip::mouseUp (const juce::MouseEvent& e)
{
    presses.mouseUp (e);
}

void ChannelStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    presses.mouseDoubleClick (e);
}

void ChannelStrip::selectStripsInSpan (juce::Component* container, int x1, int x2)
{
    if (container == nullptr)
        return;
    clearSelection();
    selectionAnchor = nullptr;
    const int lo = std::min (x1, x2), hi = std::max (x1, x2);
    for (auto* child : container->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->isVisible() && s->getX() <= hi && lo < s->getRight())
        {
            s->setSelected (true);
            if (selectionAnchor == nullptr)
                selectionAnchor = s;
        }
}

void ChannelStrip::selectRangeTo (ChannelStrip& other)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || other.getParentComponent() != parent)
        return;
    std::vector<ChannelStrip*> list;
    for (auto* child : parent->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && (s->isVisible() || s == this || s == &other))
            list.push_back (s);
    std::stable_sort (list.begin(), list.end(), [] (const ChannelStrip* a, const ChannelStrip* b)
                      { return a->getX() < b->getX(); });
    const auto a = std::find (list.begin(), list.end(), this), b = std::find (list.begin(), list.end(), &other);
    if (a == list.end() || b == list.end())
        return;
    for (auto it = std::min (a, b); it <= std::max (a, b); ++it)
        (*it)->setSelected (true);
}

void ChannelStrip::enterPresetMode()
{
    if (presetModeStrip == this)
        return;
    auto* previous = presetModeStrip.getComponent();
    presetModeStrip = this;
    if (previous != nullptr)
        previous->repaint();
    repaint();
    A11y::announce (name() + tr (": preset mode, left and right change the preset"));
}

namespace
{
/** Wheel gestures: a pause this long starts a new one, classified by its first event. */
constexpr double wheelGesturePauseMs = 150.0;
double lastWheelMs = -1.0e9;
bool horizontalWheelGesture = false;
} // namespace

void ChannelStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelForwarding)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastWheelMs > wheelGesturePauseMs)
        horizontalWheelGesture = std::abs (wheel.deltaX) > std::abs (wheel.deltaY);
    lastWheelMs = now;
    // A sideways gesture scrolls the mixer for all its events, even ones that turn vertical.
    if (horizontalWheelGesture)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const auto p = e.getPosition();
    juce::Viewport* view = bands.insertArea.contains (p) ? &insertsSection.insertViewport : bands.sendsArea.contains (p) ? &sendViewport
                                                                                                                         : nullptr;
    const bool before = std::exchange (wheelForwarding, true);
    if (view != nullptr)
        view->mouseWheelMove (e.getEventRelativeTo (view), wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
    wheelForwarding = before;
}

ChannelStrip* ChannelStrip::stripUnderMouse (juce::Point<int> screenPos) const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child);
            s != nullptr && s != this && s->isShowing() && s->contains (s->getLocalPoint (nullptr, screenPos)))
            return s;
    return nullptr;
}
