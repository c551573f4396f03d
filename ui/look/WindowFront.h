#pragma once

// A window the user opens from a menu, a button or a key comes to the front of the program's
// windows and takes the keyboard focus, every time. On X11 asking once is not enough:
// - a window shown (again) is mapped by the window manager on a later turn, so the raise and
//   the focus asked for at once may be answered before it is up, or refused;
// - the window manager may carry out the raise of the press that opened the window (the
//   framework raises a window on every press in it) after the new window is up, putting the
//   pressed window back over it with the focus;
// - the framework reads the system focus when it handles a focus event, not the event: when a
//   window's focus-out is read after the focus already came back to it, its focus-in is then
//   taken as nothing new, and the window holds the system focus with no component of it
//   holding the keyboard focus (keys go nowhere, and the window never counts as active).
// - a window the window manager maps while another window of the program holds the focus may
//   be placed under that one, and the framework then gives it the focus without a raise;
// - a window in the normal layer stays under every window that stays on top.
// bringForward lifts the window over the program's windows that stay on top, asks once at once
// and then watches the window for a while, asking again as long as it does not hold the focus
// or is not stacked above the program's other windows. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

/** Each watch is also deleted at the framework's shutdown, so one still watching when the
    program or a test ends is not leaked. */
class WindowFront : private juce::MouseListener,
                    private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    /** How often a watched window is looked at. */
    static constexpr int checkMs = 50;
    /** How often a window without the system focus asks the window manager again. */
    static constexpr int askAgainMs = 250;
    /** How long the window is still watched once it holds the focus, for the window manager's
        late answers to the press that opened it; short, so a user who moves on at once (by a
        key of the window manager, which the program never sees) is not pulled back. */
    static constexpr int holdMs = 300;
    /** The longest a window is asked for: a loaded machine may map it seconds late. */
    static constexpr int longestWaitMs = 10000;

    /** Shows the window (a window on the desktop), lifts it over the program's windows that
        stay on top (liftOverOnTopWindows), brings it to the front of the program's windows and
        gives focusTarget (the window itself when null) the keyboard focus. Then,
        until the window has held the system focus with focusTarget or a child of it holding the
        keyboard focus, stacked above the program's other windows, for holdMs, or longestWaitMs
        passed, asks again: the window manager while the window has not the system focus or is
        stacked under another of the program's windows, the keyboard focus for focusTarget while
        it has the system focus.
        A mouse press in another window ends the watch (the user chose where to go), as do the
        window being hidden or deleted. A new call, for this window or another, replaces the
        watch: the window opened last is the one the user is going to. */
    static void bringForward (juce::Component& window, juce::Component* focusTarget = nullptr);

    /** Puts the window (a window on the desktop) in the layer of the windows that stay on top
        while another window of the program that stays on top shows (the Sample Pads, an effect
        window, a window whose ON TOP is lit): a window kept in the normal layer is stacked
        under all of them whatever it asks, so a window the user opens would open behind them.
        A window lifted so goes back to the normal layer at its next call with none of them
        showing. Menus, tooltips and popups (temporary windows) do not count. Ends the watch
        of another window (the window opened last is the one the user is going to). True when
        the window is (now) in the on-top layer. */
    static bool liftOverOnTopWindows (juce::Component& window);

    /** Applies the user's own choice of keeping the window on top (its ON TOP key): the window
        is no longer counted as lifted, so a later lift taken back leaves the choice alone. */
    static void applyOnTopChoice (juce::Component& window, bool onTop);

    /** Whether the window has the system focus and focusTarget (the window when null) or a
        child of it has the keyboard focus. */
    static bool holdsFocus (const juce::Component& window, const juce::Component* focusTarget = nullptr);

    ~WindowFront() override;

private:
    WindowFront (juce::Component& window, juce::Component& target);

    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void finish();

    juce::Component::SafePointer<juce::Component> window, target;
    juce::uint32 startedAt, lastAskAt, heldSince = 0;
    /** Whether the stacking is watched too: under a window manager, which may place the window
        under the one holding the focus (without one, bringForward raised it itself, and a
        window the user raises later is left where it is). */
    bool watchStacking = true;
};
