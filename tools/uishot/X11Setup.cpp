// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** The connection the focus is taken on, apart from the framework's own. */
Display* focusDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

void prepareX11ForShots()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

/** Gives the X window the input focus at once, as of the server's current time: another
    program's window on the same display may have taken it later than the time the framework
    asks with, and the server ignores a request older than the last change. */
bool takeInputFocusNow (unsigned long window)
{
    auto* display = focusDisplay();
    XWindowAttributes attributes {};
    if (display == nullptr || window == 0 || XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
    return true;
}

/** Gives the input focus to the root window at once, so that the next window to take it is told
    so with a focus event of its own. */
void dropInputFocusNow()
{
    auto* display = focusDisplay();
    if (display == nullptr)
        return;
    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
}
