#pragma once

// The window manager's frame around a top-level window: its borders, and a wait for the frame
// to be put on (a window manager frames a new window a moment after it is shown; without one
// no frame ever comes). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace WindowFrame
{
/** The native frame's borders of a top-level component, 0 when the system gives none. */
juce::BorderSize<int> bordersOf (const juce::Component& topLevel);

/** Runs its action once the window has a frame, or after waitMs without one. Starting again
    replaces the wait before; the window is looked up on every check (it may come later). */
class Watch : private juce::Timer
{
public:
    static constexpr int waitMs = 3000;

    void start (std::function<const juce::Component*()> window, std::function<void()> action);

private:
    void timerCallback() override;

    std::function<const juce::Component*()> windowOf;
    std::function<void()> whenFramed;
    double startMs = 0.0;
};
} // namespace WindowFrame
