/*
 * Opens a second X connection with a plain raised window on it, then reports how much input
 * reached that window and whether it is stacked above another one. The queries use the connection
 * without checking it, so isOpen() must be true before they are called.
 */
#include "tests/online/help/OtherXClient.h"

#include <X11/Xlib.h>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

OtherXClient::OtherXClient (juce::Rectangle<int> area)
{
    auto* d = XOpenDisplay (nullptr);
    display = d;
    if (d == nullptr)
        return;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0xffffff);
    XSetWindowAttributes a {};
    a.override_redirect = True;
    // Set before mapping, because the window manager is bypassed at map time.
    XChangeWindowAttributes (d, window, CWOverrideRedirect, &a);
    XSelectInput (d, window, ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask);
    XMapRaised (d, window);
    XSync (d, False);
}

OtherXClient::~OtherXClient()
{
    if (display == nullptr)
        return;
    XDestroyWindow (asDisplay (display), window);
    XCloseDisplay (asDisplay (display));
}

int OtherXClient::inputEvents()
{
    auto* d = asDisplay (display);
    // The round trip brings in events already sent, so XPending sees them. Reading removes them: a
    // later call counts newer ones.
    XSync (d, False);
    int n = 0;
    while (XPending (d) > 0)
    {
        XEvent e;
        XNextEvent (d, &e);
        n += (e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress || e.type == KeyRelease) ? 1 : 0;
    }
    return n;
}

bool OtherXClient::isAbove (void* nativeWindow)
{
    auto* d = asDisplay (display);
    const auto other = (Window) (juce::pointer_sized_uint) nativeWindow;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists children from bottom to top, so a higher index is nearer the front.
    XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count);
    int mine = -1, theirs = -1;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (children[i] == (Window) window)
            mine = (int) i;
        if (children[i] == other)
            theirs = (int) i;
    }
    if (children != nullptr)
        XFree (children);
    return mine > theirs;
}
