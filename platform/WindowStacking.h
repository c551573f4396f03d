#pragma once

// Where the X server and the window manager have stacked a program's windows. Under a window
// manager that keeps _NET_CLIENT_LIST_STACKING the order is that list's; otherwise it is the
// order of the root's children, each window taken by its ancestor directly under the root (the
// frame a window manager put around it). Kept free of Xlib's and the framework's GUI headers,
// whose names collide: windows are X window ids (what a component's window handle is), the
// connection an opaque pointer to the framework's Display. Called from the thread that uses
// that connection (the message thread).

#include <vector>

namespace platform
{
/** Whether window is stacked above every one of others (those not on the screen, or unknown,
    do not count). False when the order cannot be read. */
bool isStackedAbove (void* connection, unsigned long window, const std::vector<unsigned long>& others);

/** Tells the window manager whether a top-level window stays above the normal ones
    (_NET_WM_STATE_ABOVE): a window on the screen through a _NET_WM_STATE request to the root,
    a window not mapped through its own _NET_WM_STATE property, which the window manager reads
    when it maps the window (its other states kept). A window manager drops the property of a
    window that is hidden, so a window that stays on top and is shown again comes back in the
    normal layer unless it is told again. */
void setStaysAbove (void* connection, unsigned long window, bool above);

/** Raises a top-level window above its siblings where no window manager runs; with one, false
    and nothing done (a window manager raises on its own terms, asked through _NET_ACTIVE_WINDOW,
    and would answer a raise request with a configure event that closes an open menu). Without
    one nobody answers that ask, and a window shown again stays where it was mapped. */
bool raiseWithoutManager (void* connection, unsigned long window);
} // namespace platform
