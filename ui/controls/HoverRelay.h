#pragma once

// ui/controls: a mouse listener that reports the pointer entering and leaving
// the components it listens to, for a hover look drawn by another component.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Calls its callback on mouse enter and exit of the component it listens to. */
class HoverRelay : public juce::MouseListener
{
public:
    std::function<void()> callback;
    void mouseEnter (const juce::MouseEvent&) override { call(); }
    void mouseExit (const juce::MouseEvent&) override { call(); }

private:
    void call()
    {
        if (callback != nullptr)
            callback();
    }
};
