#include "platform/WindowManagerAnswer.h"

#include <X11/Xlib.h>
#include <poll.h>

namespace platform
{
struct WindowManagerAnswer::Connection
{
    ~Connection()
    {
        if (display == nullptr)
            return;
        if (question != 0)
            XDestroyWindow (display, question);
        XCloseDisplay (display);
    }

    /** Whether the program's connection has nothing left to read or handle: no event in its
        queue and none on its socket. Events can sit in the queue with nothing on the socket
        (a reply read for a request brings along the events that came before it), and the
        framework handles them only when the socket has something again: it is then given
        something to read, a message the framework ignores. */
    bool programCaughtUp()
    {
        if (program == nullptr)
            return true;
        XLockDisplay (program);
        const auto queued = XEventsQueued (program, QueuedAlready);
        const int fd = ConnectionNumber (program);
        XUnlockDisplay (program);
        pollfd readable { fd, POLLIN, 0 };
        const bool toRead = ::poll (&readable, 1, 0) > 0 && (readable.revents & POLLIN) != 0;
        if (queued == 0 && ! toRead)
            return true;
        if (! toRead)
        {
            XEvent wake {};
            wake.xclient.type = ClientMessage;
            wake.xclient.window = window;
            wake.xclient.message_type = XInternAtom (display, "_ZANTU_MIX_WAKE", False);
            wake.xclient.format = 32;
            // No event mask: the message goes to the window's own client, the program.
            XSendEvent (display, window, False, NoEventMask, &wake);
            XFlush (display);
        }
        return false;
    }

    Display* display = nullptr;
    Display* program = nullptr;
    Window window = 0;
    /** Our own window the question is about. */
    Window question = 0;
    bool windowManagerAnswered = false;
};

namespace
{
/** Whether a client has chosen to have the configure and map requests of the root's children
    redirected to it, which only a window manager does. */
bool windowManagerRuns (Display* display)
{
    XWindowAttributes root {};
    return XGetWindowAttributes (display, DefaultRootWindow (display), &root) != 0
           && (root.all_event_masks & SubstructureRedirectMask) != 0;
}
} // namespace

WindowManagerAnswer::WindowManagerAnswer (unsigned long window, void* programConnection)
    : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    c.window = (Window) window;
    c.program = static_cast<Display*> (programConnection);
    c.display = XOpenDisplay (nullptr);
    if (c.display == nullptr || window == 0)
        return;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (c.display, c.window, &attributes) == 0)
        return;
    // Menus and tooltips ask to be left alone; nothing answers for them.
    if (attributes.override_redirect || ! windowManagerRuns (c.display))
    {
        state = State::noWindowManager;
        return;
    }
    // Never mapped, so never managed or shown: the window manager just carries the request out.
    c.question = XCreateWindow (c.display, DefaultRootWindow (c.display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, 0, nullptr);
    XSelectInput (c.display, c.question, StructureNotifyMask);
    XResizeWindow (c.display, c.question, 2, 1);
    XFlush (c.display);
    state = State::waiting;
}

WindowManagerAnswer::~WindowManagerAnswer() = default;

WindowManagerAnswer::State WindowManagerAnswer::poll()
{
    if (state != State::waiting)
        return state;
    auto& c = *connection;
    XEvent event;
    while (! c.windowManagerAnswered && XCheckTypedWindowEvent (c.display, c.question, ConfigureNotify, &event))
        c.windowManagerAnswered = true;
    if (c.windowManagerAnswered && c.programCaughtUp())
        state = State::answered;
    return state;
}
} // namespace platform
