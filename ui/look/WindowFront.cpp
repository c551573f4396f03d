#include "ui/look/WindowFront.h"

namespace
{
/** The one watch alive: the window opened last is the one the user is going to. */
WindowFront* current = nullptr;

juce::uint32 since (juce::uint32 then)
{
    return juce::Time::getMillisecondCounter() - then;
}
} // namespace

void WindowFront::bringForward (juce::Component& window, juce::Component* focusTarget)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& target = focusTarget != nullptr ? *focusTarget : window;
    delete current;
    window.setVisible (true);
    window.toFront (true);
    if (target.isShowing())
        target.grabKeyboardFocus();
    // The watch owns itself: it deletes itself once its time ran out, the window held the
    // focus long enough, the user pressed elsewhere or the window went.
    new WindowFront (window, target);
}

bool WindowFront::holdsFocus (const juce::Component& window, const juce::Component* focusTarget)
{
    const auto& target = focusTarget != nullptr ? *focusTarget : window;
    auto* peer = window.getPeer();
    return peer != nullptr && window.isShowing() && peer->isFocused() && target.hasKeyboardFocus (true);
}

WindowFront::WindowFront (juce::Component& w, juce::Component& t)
    : window (&w), target (&t), startedAt (juce::Time::getMillisecondCounter()), lastAskAt (startedAt)
{
    current = this;
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    startTimer (checkMs);
}

WindowFront::~WindowFront()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    if (current == this)
        current = nullptr;
}

void WindowFront::mouseDown (const juce::MouseEvent& e)
{
    auto* w = window.getComponent();
    if (w == nullptr || e.eventComponent == nullptr || e.eventComponent->getTopLevelComponent() != w)
        finish();
}

void WindowFront::timerCallback()
{
    auto* w = window.getComponent();
    auto* t = target.getComponent();
    if (w == nullptr || t == nullptr || ! w->isShowing())
    {
        finish();
        return;
    }
    if (holdsFocus (*w, t))
    {
        if (heldSince == 0)
            heldSince = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
        if (since (heldSince) >= (juce::uint32) holdMs)
            finish();
        return;
    }
    heldSince = 0;
    if (since (startedAt) >= (juce::uint32) longestWaitMs)
    {
        finish();
        return;
    }
    if (auto* peer = w->getPeer(); peer != nullptr && peer->isFocused())
    {
        // The system focus is here and no component of the window took it from the framework.
        if (t->isShowing())
            t->grabKeyboardFocus();
        return;
    }
    if (since (lastAskAt) >= (juce::uint32) askAgainMs)
    {
        lastAskAt = juce::Time::getMillisecondCounter();
        w->toFront (true);
    }
}

void WindowFront::finish()
{
    // Called from the desktop's mouse listener loop (which reads nothing of a listener removed
    // during its call) or from the watch's own timer callback, after which neither touches it.
    delete this;
}
