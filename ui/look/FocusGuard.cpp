#include "ui/look/FocusGuard.h"

void FocusGuard::grab (juce::Component& target)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No component of the process holding the focus, or the window without the system focus:
    // the window's focus-in is still to come, and with it the framework's hand-back.
    auto* peer = target.getPeer();
    const bool focusInExpected = juce::Component::getCurrentlyFocusedComponent() == nullptr || peer == nullptr || ! peer->isFocused();
    target.grabKeyboardFocus();
    // The guard owns itself: it deletes itself once its time ran out, the user pressed the mouse
    // or its target closed.
    new FocusGuard (target, focusInExpected);
}

FocusGuard::FocusGuard (juce::Component& targetIn, bool expected)
    : target (&targetIn), focusInExpected (expected), grabbedAt (juce::Time::getMillisecondCounter())
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
    targetIn.addKeyListener (this);
    startTimer (watchMs);
}

FocusGuard::~FocusGuard()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
    if (auto* t = target.getComponent())
        t->removeKeyListener (this);
}

void FocusGuard::globalFocusChanged (juce::Component*)
{
    auto* t = target.getComponent();
    if (t == nullptr || ! t->isShowing())
    {
        finish();
        return;
    }
    if (! t->hasKeyboardFocus (true))
    {
        t->grabKeyboardFocus();
        // The hand-back came and was answered; a second focus-in of the same hand-over may follow.
        focusInExpected = false;
        startTimer (watchMs);
    }
}

void FocusGuard::mouseDown (const juce::MouseEvent&)
{
    finish();
}

bool FocusGuard::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Typing into the field keeps the watch; Tab, Escape, Return or a command is the user
    // moving on.
    const auto c = key.getTextCharacter();
    const bool typing = c >= ' ' && c != 127 && ! key.getModifiers().isCommandDown() && ! key.getModifiers().isAltDown();
    if (! typing)
        finish();
    return false;
}

void FocusGuard::timerCallback()
{
    if (focusInExpected && juce::Time::getMillisecondCounter() - grabbedAt < (juce::uint32) longestWaitMs)
        return;
    finish();
}

void FocusGuard::finish()
{
    // Called from the desktop's listener loops (which read nothing of a listener removed during
    // its call), from the target's key listeners (read the same way) or from the guard's own
    // timer callback, after which none of them touches the guard.
    delete this;
}
