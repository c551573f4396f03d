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
class FocusGuard : private juce::FocusChangeListener, private juce::MouseListener, private juce::Timer, private juce::DeletedAtShutdown
{
public:
    /** How long a guard watches after the grab. */
    static constexpr int watchMs = 1000;

    /** Gives the component the keyboard focus now and, for watchMs, takes it back whenever a
        focus change leaves it without the focus while it still shows. A mouse press anywhere ends
        the watch (the user chose where the focus goes), as does the component closing or being
        deleted. */
    static void grab (juce::Component& target);

    ~FocusGuard() override;

private:
    explicit FocusGuard (juce::Component& target);

    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    void finish();

    juce::Component::SafePointer<juce::Component> target;
};
