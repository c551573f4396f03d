#pragma once

// Message boxes placed where the user is looking: next to the main window's
// centre when there is one, else at the point of the last keyboard-made
// context click while the mouse has not moved away from it, else at the
// mouse. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The last context click made from the keyboard (Shift+F10 or the menu key):
    readers use its point instead of the mouse while it is active and the real
    mouse is still within 2 logical pixels of where it was when the point was
    set. Written by the keyboard glue; message thread. */
struct KeyboardMenuPoint
{
    juce::Point<float> point;
    juce::Point<float> mousePosition;
    bool active = false;
};

extern KeyboardMenuPoint keyboardMenuPoint;

namespace DialogUtil
{
/** The process-wide weak reference to the main window, set when it is created. */
extern juce::Component::SafePointer<juce::Component> anchorWindow;

/** Start-up screens on the screen now (the splash, above every window while it fades): a
    message of the starting program waits until none is left, so it is not opened beneath
    one. Each such screen holds a StartupScreen for its life. */
int startupScreensShowing();

struct StartupScreen
{
    StartupScreen();
    ~StartupScreen();
    JUCE_DECLARE_NON_COPYABLE (StartupScreen)
};

/** The screen point dialogs are placed next to (see the header comment). */
juce::Point<int> anchorPoint();

/** The alert window the look-and-feel of the options' associated component
    (else the default one) makes for the options, or null when it makes none. */
std::unique_ptr<juce::AlertWindow> createAlertWindow (const juce::MessageBoxOptions& options);

/** Shows a message box made by the look-and-feel of the options' associated
    component (else the default one), next to anchorPoint, modal without
    blocking, with keyboard focus, deleted when dismissed. The callback runs
    once, later, on the message thread, with the result code of the button
    that closed it (0 for Escape). When no window can be made the callback
    runs at once with 0. prepare, when given, may adjust the window (its
    buttons' result codes or keys) before it is shown. */
void showMessageBoxNearMouse (const juce::MessageBoxOptions& options,
                              std::function<void (int)> callback,
                              std::function<void (juce::AlertWindow&)> prepare = {});

/** As showMessageBoxNearMouse, with the box centred on the user area of the screen the mouse is
    on, wherever on it the pointer lies: for a question asked before any window of the program is
    shown, which a user meets at a place of its own. Once the window manager has answered for the
    shown box (WindowSettle), a box it moved is centred again. */
void showMessageBoxCentred (const juce::MessageBoxOptions& options,
                            std::function<void (int)> callback,
                            std::function<void (juce::AlertWindow&)> prepare = {});

/** A notice with one OK button beside the mouse (warning or information icon),
    its look taken from the given component. */
void showNoticeNearMouse (bool warning, const juce::String& title, const juce::String& text, juce::Component* near);

/** One screen as placement sees it: its whole area and the part of it not
    taken by panels and docks. */
struct DisplayArea
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea;
};

/** The displays placement chooses from; when empty (the default) the
    framework's display list is read. Tests install their own. */
extern std::function<std::vector<DisplayArea>()> displayList;

/** The user area of the display a point belongs to: the first display whose
    whole area holds the point, else the one whose centre is nearest. */
juce::Rectangle<int> userAreaFor (juce::Point<int> point);

/** Centres the component on the point, kept 8 px inside the user area of the
    point's display and shrunk to that area less 16 px when it is larger. */
void placeNear (juce::Component& component, juce::Point<int> point);

/** placeNear at anchorPoint now, and once more on the next message-loop turn
    (with a fresh anchor) unless the component has been deleted by then: the
    size a dialog gets only once it is laid out and shown is caught then. */
void placeNearMouseSoon (juce::Component& component);

/** Gives the keyboard focus to the alert window's text field of that name, its text selected,
    once the window is modal: the framework gives it to the first button, so what the user
    types would reach nothing. */
void focusTextField (juce::AlertWindow& window, const juce::String& fieldName);

/** Gives the keyboard focus to the alert window's button that Return stands for (and makes it
    first in the focus order), once the window is modal. The window gives every button the same
    focus order, so the leftmost one, Cancel, would be focused and take Return itself; in a
    window with tick boxes or lists, their first box would. Windows with a name field focus the
    field instead (focusTextField). */
void focusDefaultButton (juce::AlertWindow& window);
} // namespace DialogUtil
