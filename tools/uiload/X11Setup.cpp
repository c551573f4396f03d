// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareX11ForLoad()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}
