#pragma once

// The window manager's frame around a top-level window: its borders, and a wait for the frame
// to be put on (a window manager frames a new window a moment after it is shown; without one
// no frame ever comes). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace platform
{
class WindowManagerAnswer;
}

namespace WindowFrame
{
/** The native frame's borders of a top-level component, 0 when the system gives none. */
juce::BorderSize<int> bordersOf (const juce::Component& topLevel);

/** Runs its action once the window has a frame and the window manager has answered what was
    asked of it before (a move asked while the window had no frame yet lands where the window
    manager puts it only then; at most answerWaitMs), or after waitMs without a frame; when the
    frame comes later than that (a window manager on a loaded machine), within lateMs, once
    more then. Starting again replaces the wait before; the window is looked up on every check
    (it may come later). */
class Watch : private juce::Timer
{
public:
    static constexpr int waitMs = 3000;
    static constexpr int lateMs = 30000;
    static constexpr int answerWaitMs = 2000;

    Watch();
    ~Watch() override;

    void start (std::function<const juce::Component*()> window, std::function<void()> action);

private:
    void timerCallback() override;
    /** Whether the window manager has answered for the framed window (asked on the first call). */
    bool windowManagerAnswered (const juce::Component& window);
    void run();

    std::function<const juce::Component*()> windowOf;
    std::function<void()> whenFramed;
    double startMs = 0.0, framedMs = 0.0;
    bool ranUnframed = false;
    std::unique_ptr<platform::WindowManagerAnswer> answer;
};
} // namespace WindowFrame
