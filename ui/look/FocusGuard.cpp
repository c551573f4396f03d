#include "ui/look/FocusGuard.h"

void FocusGuard::grab (juce::Component& target)
{
    JUCE_ASSERT_MESSAGE_THREAD

    target.grabKeyboardFocus();
    // The guard owns itself: it deletes itself once it took the focus back, its target closed or
    // its time ran out.
    new FocusGuard (target);
}

FocusGuard::FocusGuard (juce::Component& targetIn) : target (&targetIn)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    startTimer (watchMs);
}

FocusGuard::~FocusGuard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void FocusGuard::globalFocusChanged (juce::Component*)
{
    auto* t = target.getComponent();
    if (t == nullptr || ! t->isShowing())
    {
        finish();
        return;
    }
    if (t->hasKeyboardFocus (true))
        return;

    t->grabKeyboardFocus();
    finish();
}

void FocusGuard::timerCallback()
{
    finish();
}

void FocusGuard::finish()
{
    // Called from the desktop's listener loop (which reads nothing of a listener removed during
    // its call) or from the guard's own timer callback, after which neither touches the guard.
    delete this;
}
