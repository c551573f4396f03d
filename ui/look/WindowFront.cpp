#include "ui/look/WindowFront.h"

#include "platform/WindowStacking.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
// Only for the framework's own connection, which the stacking query reads on.
#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
/** The one watch alive: the window opened last is the one the user is going to. */
WindowFront* current = nullptr;

juce::uint32 since (juce::uint32 then)
{
    return juce::Time::getMillisecondCounter() - then;
}

/** The property that marks a window lifted into the on-top layer by liftOverOnTopWindows. */
const juce::Identifier liftedProperty ("zantuLiftedOnTop");

/** Whether the window is stacked above every other window of the program on the screen (menus,
    tooltips and popups aside). A window the window manager maps while another of the program
    holds the focus may be placed under that one, and the framework then gives it the focus
    itself, without the raise: it holds the focus behind the window it was opened from. */
bool stackedAboveTheOthers (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return false;
    std::vector<unsigned long> others;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* other = desktop.getComponent (i); other != nullptr && other != &window && other->isShowing())
            if (auto* otherPeer = other->getPeer(); otherPeer != nullptr && (otherPeer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
                others.push_back ((unsigned long) (juce::pointer_sized_uint) otherPeer->getNativeHandle());
    if (others.empty())
        return true;
    return platform::isStackedAbove (juce::XWindowSystem::getInstance()->getDisplay(),
                                     (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), others);
}

/** Tells the window manager the window's layer again (see platform::setStaysAbove): a window
    that stays on top and was hidden would come back in the normal layer. */
void tellTheLayer (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        platform::setStaysAbove (juce::XWindowSystem::getInstance()->getDisplay(), (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                 window.isAlwaysOnTop());
}

bool anotherOnTopWindowShows (const juce::Component& window)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* other = desktop.getComponent (i);
        if (other == nullptr || other == &window || ! other->isAlwaysOnTop() || ! other->isShowing())
            continue;
        if (auto* peer = other->getPeer(); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
            return true;
    }
    return false;
}
} // namespace

bool WindowFront::liftOverOnTopWindows (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A window opening now is the one the user is going to: a watch of another window would
    // take the focus back from it.
    if (current != nullptr && current->window.getComponent() != &window)
        delete current;
    auto& properties = window.getProperties();
    if (anotherOnTopWindowShows (window))
    {
        if (! window.isAlwaysOnTop())
        {
            window.setAlwaysOnTop (true);
            properties.set (liftedProperty, true);
        }
    }
    else if (properties.contains (liftedProperty))
    {
        properties.remove (liftedProperty);
        if (window.isAlwaysOnTop())
            window.setAlwaysOnTop (false);
    }
    return window.isAlwaysOnTop();
}

void WindowFront::bringForward (juce::Component& window, juce::Component* focusTarget)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& target = focusTarget != nullptr ? *focusTarget : window;
    delete current;
    liftOverOnTopWindows (window);
    tellTheLayer (window);
    window.setVisible (true);
    window.toFront (true);
    // Without a window manager nobody answers the ask: the window is raised here, once.
    bool raisedHere = false;
    if (auto* peer = window.getPeer())
        raisedHere = platform::raiseWithoutManager (juce::XWindowSystem::getInstance()->getDisplay(), (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    if (target.isShowing())
        target.grabKeyboardFocus();
    // The watch owns itself: it deletes itself once its time ran out, the window held the
    // focus long enough, the user pressed elsewhere or the window went.
    auto* watch = new WindowFront (window, target);
    watch->watchStacking = ! raisedHere;
}

void WindowFront::applyOnTopChoice (juce::Component& window, bool onTop)
{
    JUCE_ASSERT_MESSAGE_THREAD

    window.getProperties().remove (liftedProperty);
    window.setAlwaysOnTop (onTop);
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
    const bool focused = holdsFocus (*w, t);
    if (focused && watchStacking && ! stackedAboveTheOthers (*w))
    {
        // The focus came without the raise: asked again, as for the focus.
        heldSince = 0;
        if (since (startedAt) >= (juce::uint32) longestWaitMs)
            finish();
        else if (since (lastAskAt) >= (juce::uint32) askAgainMs)
        {
            lastAskAt = juce::Time::getMillisecondCounter();
            tellTheLayer (*w);
            w->toFront (true);
        }
        return;
    }
    if (focused)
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
