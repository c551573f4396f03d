// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

bool shownBelow (Display* display, Window window, const char* titlePart, int depth)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        // The title is UTF-8 text (type UTF8_STRING), which XFetchName does not return.
        XTextProperty title {};
        if (XGetWMName (display, window, &title) != 0 && title.value != nullptr)
        {
            const std::string name (reinterpret_cast<const char*> (title.value), title.nitems);
            XFree (title.value);
            if (name.find (titlePart) != std::string::npos)
                return true;
        }
    }
    if (depth >= 2)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && ! found; ++i)
        found = shownBelow (display, children[i], titlePart, depth + 1);
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

void prepareX11ForStart()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

/** Whether a mapped window whose title holds titlePart is on the display. */
bool mainWindowShown (const char* titlePart)
{
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    return shownBelow (display, DefaultRootWindow (display), titlePart, 0);
}
