#pragma once

// Keyboard focus given to an editor or a dialog field that opens just after a menu or a new
// window. On X11 a press in a menu moves the system focus to the menu's window, and a new dialog
// window gets it only once the server has mapped it. The window's focus-in events then arrive
// after the field took the focus (there may be more than one), and the framework answers each by
// handing the keyboard focus back, silently, to the component that held it before (or to the
// window's first control): the field is not told, shows no caret and gets no keys. Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

/** Each guard is also deleted at the framework's shutdown, so one still watching when the
    program or a test ends is not leaked. */
class FocusGuard : private juce::FocusChangeListener,
                   private juce::MouseListener,
                   private juce::KeyListener,
                   private juce::Timer,
                   private juce::DeletedAtShutdown
{
public:
    /** How long a guard watches after the window's focus came back (or after the grab, when the
        window had not lost it). */
    static constexpr int watchMs = 1000;
    /** The longest a guard waits for the window's focus to come back: a loaded machine may
        deliver it seconds late. */
    static constexpr int longestWaitMs = 10000;

    /** Gives the component the keyboard focus now and takes it back whenever a focus change
        leaves it without the focus while it still shows. When the grab found the window without
        the focus (a menu or another window had it), the guard watches until the window's focus
        has come back and been answered, then watchMs more; otherwise watchMs. A mouse press
        anywhere ends the watch (the user chose where the focus goes), as do a key that moves the
        focus or runs a command, and the component closing or being deleted. */
    static void grab (juce::Component& target);

    ~FocusGuard() override;

private:
    FocusGuard (juce::Component& target, bool focusInExpected);

    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback() override;
    void finish();

    juce::Component::SafePointer<juce::Component> target;
    bool focusInExpected;
    juce::uint32 grabbedAt;
};
