#pragma once

// A menu opened by a press in a titled window opens once the window manager has answered the
// press and the framework has read its answer. The framework raises a window on every press in
// it, and the window manager answers with a configure event of the window; the framework closes
// any open menu on each configure event of a titled window it reads (as it would for a window
// dragged by its title bar). On a busy machine the window manager answers late, or the
// framework reads the event late (events can wait in its queue until something else arrives,
// such as the menu's own window events), so a fixed wait loses that race now and then. The
// window manager is asked a question it answers only after the press, and the framework's
// connection is watched until it has read everything before the answer
// (platform::WindowManagerAnswer). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace platform
{
class WindowManagerAnswer;
}

/** Each wait is also deleted at the framework's shutdown, so one still waiting when the
    program or a test ends is not leaked (its action is then not run). A press of any mouse
    button in any window of the program while a wait runs drops it: the user has gone on (a
    click on the key itself, the next take, a row), and a menu opened after that press would
    take the press after it for its own dismissal. */
class WindowSettle : private juce::Timer,
                     private juce::MouseListener,
                     private juce::DeletedAtShutdown
{
public:
    /** How often a wait looks for the answer and the focus. */
    static constexpr int checkMs = 10;
    /** The wait in place of the answer where the window manager cannot be asked (no second
        connection to the display): the fixed wait that served before. */
    static constexpr int unaskedWaitMs = 250;
    /** The longest wait: the action runs then whatever the window manager did. */
    static constexpr int longestWaitMs = 2000;

    /** Runs action once the window manager has answered everything asked of it so far, the
        framework has read and handled the events that came before the answer, and the
        top-level window of c holds the system focus with the program counted as the active
        one: a menu opened then stays open. Runs it
        after longestMs at the latest (a test that watches the answer itself gives a longer
        one, so a loaded machine never turns its wait into the fallback). Where no window manager handles the window (none
        runs, the window is not on the desktop or is one the manager leaves alone) there is
        nothing to wait for: the action runs on the next turn of the message loop. It is not run
        when c has been deleted by then. A new call replaces a wait still running: the replaced
        wait runs its dropped call instead of its action (a control that took itself for open
        takes that back there), unless its component is gone. The wait counts as a menu asked
        for (UnseenMenu) until its action ran or it was dropped. */
    static void afterWindowManager (juce::Component& c, std::function<void()> action, int longestMs = longestWaitMs,
                                    std::function<void()> dropped = {});

    /** Drops the wait still running, if any: its dropped call runs instead of its action
        (unless its component is gone). */
    static void dropWaiting();

    ~WindowSettle() override;

private:
    WindowSettle (juce::Component& c, std::function<void()> action, std::function<void()> dropped,
                  std::unique_ptr<platform::WindowManagerAnswer> answer, int longestMs);

    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool windowManagerDone();
    void finish (bool run);

    juce::Component::SafePointer<juce::Component> component;
    std::function<void()> action, dropped;
    /** Null where the window manager cannot be asked. */
    std::unique_ptr<platform::WindowManagerAnswer> answer;
    juce::uint32 startedAt;
    juce::uint32 longestMs;
    /** The time of the last press when the wait began: the press that asked for it. */
    juce::Time askedByPressAt;
};
