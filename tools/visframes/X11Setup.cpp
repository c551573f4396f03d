// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>

#include <cstdint>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareX11ForFrames()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

/** A left click (press and release) at x, y of window, sent through a connection of its own, as
    another client's input would arrive. False without a display. */
bool sendX11Click (void* window, int x, int y)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XEvent event {};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = (Window) (std::uintptr_t) window;
    event.xbutton.root = DefaultRootWindow (display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.time = CurrentTime;
    XSendEvent (display, event.xbutton.window, True, ButtonPressMask, &event);
    event.xbutton.type = ButtonRelease;
    event.xbutton.state = Button1Mask;
    XSendEvent (display, event.xbutton.window, True, ButtonReleaseMask, &event);
    XFlush (display);
    XCloseDisplay (display);
    return true;
}
