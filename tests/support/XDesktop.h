#pragma once

// Real X events and the window manager's view of the windows, for window tests
// under Xvfb: clicks go through the X server (XTEST, by xdotool), and
// openbox can be started on the test's own display. Kept free of Xlib's
// and JUCE's headers, whose names collide; windows are X window ids (what
// juce::Component::getWindowHandle returns). Any thread; each call opens its own
// connection to $DISPLAY.

#include <memory>
#include <string>
#include <vector>

namespace xdesktop
{
struct Box
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** Moves the pointer to (x, y) of the screen and clicks the button there. */
bool click (int x, int y, int button = 1);
/** Types text as key presses and releases, to whichever window holds the input focus. */
bool typeText (const char* text);
/** Presses and releases a key or a combination, named as xdotool names them ("Escape",
    "ctrl+f"), to the window that holds the X focus. */
bool pressKeys (const std::string& keys);
/** Presses a key (keyDown) or releases it (keyUp) alone, for a combination typed the way a person
    does: the modifier first, the key a moment later. */
bool keyDown (const std::string& key);
bool keyUp (const std::string& key);
/** Moves the pointer to (x, y) of the screen (a test puts it back where it found it). */
bool movePointer (int x, int y);
/** Raises the window above its siblings, as a window manager would on a click (a JUCE window's
    toFront only asks the window manager). */
bool raise (unsigned long window);
/** Moves the window's top-left corner to (x, y) of the screen from outside the program, as a
    window manager does while the user drags the window's title bar (through the window manager
    where one runs). Returns once the window moved. */
bool moveWindow (unsigned long window, int x, int y);
/** Makes the window the active one as a pager or the user's key of the window manager does
    (_NET_ACTIVE_WINDOW): the window manager raises it and gives it the focus. Returns once the
    window manager made it active (false if it did not within xdotool's wait). */
bool activate (unsigned long window);
/** Whether the window is mapped and all its ancestors are (what the user can see). */
bool isViewable (unsigned long window);
/** The windows directly inside the window, bottom to top (a program's own window has none
    unless something, an OpenGL context's window for one, was made inside it). */
std::vector<unsigned long> childrenOf (unsigned long window);
/** Has the X server send the window an Expose event for the whole of it, as when a window
    above it goes away. */
bool expose (unsigned long window);
/** The screen bounds of the frame around the window: its topmost ancestor below the root
    (the window itself when no window manager framed it). */
Box frameOf (unsigned long window);
/** Where the window's top-left corner is on the screen, as the X server has it (a window
    manager may have moved it since the program placed it). */
Box originOf (unsigned long window);
/** Sends the window the synthetic ConfigureNotify with its screen position that a window
    manager owes a client whose frame it moved (ICCCM 4.1.5); a loaded one may leave it unsent,
    and the framework then keeps the position it asked for. */
bool announcePosition (unsigned long window);
/** The managed windows bottom to top, as the window manager stacks them
    (_NET_CLIENT_LIST_STACKING); empty without a window manager. */
std::vector<unsigned long> stackingOrder();
/** The windows directly under the root bottom to top, as the X server stacks them: the
    window manager's frames, or without one the programs' windows themselves. */
std::vector<unsigned long> topLevelOrder();
/** The window's ancestor directly under the root (the window itself when it is one). */
unsigned long topLevelOf (unsigned long window);
/** Whether the window holds the X input focus or is an ancestor of the window that does. */
bool holdsInputFocus (unsigned long window);
/** Whether a window manager that names itself (_NET_SUPPORTING_WM_CHECK) runs on the display. */
bool windowManagerRunning();

/** A window of another program (an X connection of its own), mapped at (x, y) for the
    object's lifetime as any program maps a new window: a window manager gives it the focus. */
class ForeignWindow
{
public:
    ForeignWindow (int x, int y, int width, int height);
    ~ForeignWindow();
    ForeignWindow (const ForeignWindow&) = delete;
    ForeignWindow& operator= (const ForeignWindow&) = delete;

    /** Its X window id (0 when the display could not be reached). */
    unsigned long window() const { return id; }

private:
    void* display = nullptr;
    unsigned long id = 0;
};

/** openbox on the test's display for the object's lifetime; it replaces no running
    window manager (isRunning is then true as well). isRunning is false when it did not come
    up within 30 s. */
class Openbox
{
public:
    Openbox();
    ~Openbox();
    Openbox (const Openbox&) = delete;
    Openbox& operator= (const Openbox&) = delete;

    bool isRunning() const { return running; }
    /** Stops the window manager where it is, as a loaded machine may keep it from running, and
        lets it go on: requests redirected to it meanwhile wait for it. Only for one it started;
        false otherwise. */
    bool pause();
    bool resume();

private:
    int pid = -1;
    bool running = false;
};

/** An openbox of the test's own when its ctest entry asks for one (ZANTU_TEST_WM=openbox),
    else null: the tests that run both with and without a window manager. */
std::unique_ptr<Openbox> openboxWhenAsked();
} // namespace xdesktop
