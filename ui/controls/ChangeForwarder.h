#pragma once

// A change listener that calls one function. Its owner registers it with a
// broadcaster and removes it before destroying it. Message thread.

#include <juce_events/juce_events.h>

#include <functional>

class ChangeForwarder : public juce::ChangeListener
{
public:
    explicit ChangeForwarder (std::function<void()> onChangeIn) : onChange (std::move (onChangeIn)) {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (onChange)
            onChange();
    }

private:
    std::function<void()> onChange;
};
