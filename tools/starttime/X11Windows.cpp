// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

/** Whether a window whose title holds titlePart lies below window: a mapped one, or with
    anyState one the program made and has not mapped yet as well. */
bool foundBelow (Display* display, Window window, const char* titlePart, int depth, bool anyState)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && (anyState || attributes.map_state == IsViewable))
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
        found = foundBelow (display, children[i], titlePart, depth + 1, anyState);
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

namespace
{
/** The connection the looks go through, opened on the first look that gets one: an X server on
    a loaded machine can refuse a new connection for a moment, and a refusal kept for good would
    leave every later look blind. */
Display* lookingConnection()
{
    static Display* display = nullptr;
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    return display;
}

void listTitlesBelow (Display* display, Window window, int depth, std::string& out)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        XTextProperty title {};
        if (XGetWMName (display, window, &title) != 0 && title.value != nullptr)
        {
            out += "  \"" + std::string (reinterpret_cast<const char*> (title.value), title.nitems) + "\"\n";
            XFree (title.value);
        }
    }
    if (depth >= 2)
        return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
        listTitlesBelow (display, children[i], depth + 1, out);
    if (children != nullptr)
        XFree (children);
}
} // namespace

/** Whether a mapped window whose title holds titlePart is on the display. */
bool mainWindowShown (const char* titlePart)
{
    auto* display = lookingConnection();
    return display != nullptr && foundBelow (display, DefaultRootWindow (display), titlePart, 0, false);
}

/** Whether a window whose title holds titlePart is on the display, mapped or not: the program
    puts its main window there, hidden, once it is built with the project, and shows it when
    the splash reveals it. */
bool mainWindowBuilt (const char* titlePart)
{
    auto* display = lookingConnection();
    return display != nullptr && foundBelow (display, DefaultRootWindow (display), titlePart, 0, true);
}

/** The titles of the mapped windows on the display, one a line, for a report of a start that
    showed none with the title looked for. */
std::string shownTitles()
{
    auto* display = lookingConnection();
    if (display == nullptr)
        return "  (the X server refused every connection)\n";
    std::string out;
    listTitlesBelow (display, DefaultRootWindow (display), 0, out);
    return out.empty() ? "  (no mapped window has a title)\n" : out;
}
