#include "ui/look/FocusGuard.h"

void FocusGuard::grab (juce::Component& target)
{
    JUCE_ASSERT_MESSAGE_THREAD

    target.grabKeyboardFocus();
    // The guard owns itself: it deletes itself once its time ran out, the user pressed the mouse
    // or its target closed.
    new FocusGuard (target);
}

FocusGuard::FocusGuard (juce::Component& targetIn) : target (&targetIn)
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addFocusChangeListener (this);
    desktop.addGlobalMouseListener (this);
    startTimer (watchMs);
}

FocusGuard::~FocusGuard()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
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
        t->grabKeyboardFocus();
}

void FocusGuard::mouseDown (const juce::MouseEvent&)
{
    finish();
}

void FocusGuard::timerCallback()
{
    finish();
}

void FocusGuard::finish()
{
    // Called from the desktop's listener loops (which read nothing of a listener removed during
    // its call) or from the guard's own timer callback, after which neither touches the guard.
    delete this;
}
