#pragma once

// Waits, on X11, until the window manager has carried out everything asked of it so far and the
// program has read what it sent back. A window manager handles the requests redirected to it
// among its other events, in the order the X server passed them on. The question is a request
// to resize a small unmapped window of our own: the window manager passes it on to the X
// server only after handling what came before it (the raise and the focus a press in the
// program's window asked for), and the X server then tells us of the new size. The question
// goes to a window of our own because an answer about the program's window would reach the
// program's connection too, and the framework closes any open menu on every configure event of
// a titled window. Once the answer is in, the program's own connection is looked at until it
// has read and handled every event that came before the answer (among them the window
// manager's configure events for the press).
//
// Kept free of Xlib's and the framework's GUI headers, whose names collide; a window is an X
// window id (what a component's window handle is), the program's connection an opaque pointer
// to the framework's Display. The question is asked on a connection of its own to $DISPLAY. An
// object is used from the thread that handles the program's connection (the message thread).

#include <memory>

namespace platform
{
class WindowManagerAnswer
{
public:
    enum class State
    {
        /** Asked; the window manager has not answered, or the program has not yet handled
            what came before the answer. */
        waiting,
        /** The window manager answered and the program handled everything before it. */
        answered,
        /** Nothing to wait for: no window manager runs, or the window is one it leaves alone. */
        noWindowManager,
        /** No question could be asked: no display, or no such window on it. */
        cannotAsk
    };

    /** Asks the window manager on behalf of the window, an existing top-level window of the
        program; programConnection is the framework's own Display on $DISPLAY. An X error of the
        asking (the window gone meanwhile) goes to the process's X error handler, the
        framework's in the program. */
    WindowManagerAnswer (unsigned long window, void* programConnection);
    ~WindowManagerAnswer();
    WindowManagerAnswer (const WindowManagerAnswer&) = delete;
    WindowManagerAnswer& operator= (const WindowManagerAnswer&) = delete;

    /** Where the question stands; reads, without blocking, what came since the last look. */
    State poll();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    State state = State::cannotAsk;
};
} // namespace platform
