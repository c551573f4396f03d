/*
 * Reads and changes window stacking through raw Xlib calls on a connection the caller owns.
 * isStackedAbove takes its order from managerOrder and, when that comes back empty, compares
 * positions in serverOrder after topLevelOf has mapped each window to a child of the root.
 * setStaysAbove and raiseWithoutManager send requests and flush them without waiting for the
 * outcome. Each public function holds the display lock from its first request to its single
 * unlock, so a return added in between must unlock first.
 */
#include "platform/WindowStacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace platform
{
namespace
{
/** The window manager's stacking list, bottom to top; empty without one. */
std::vector<Window> managerOrder (Display* display)
{
    std::vector<Window> order;
    // Looks the atom up without creating it: if no client has ever interned the name, no such
    // property can exist and the list stays empty.
    const auto property = XInternAtom (display, "_NET_CLIENT_LIST_STACKING", True);
    if (property == None)
        return order;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data)
            == Success
        && data != nullptr)
    {
        if (type == XA_WINDOW && format == 32)
        {
            // Xlib hands format 32 items over as an array of long, even where long has 64 bits, so
            // reading them as 32-bit integers would split each window id in two.
            const auto* windows = reinterpret_cast<const unsigned long*> (data);
            order.assign (windows, windows + count);
        }
        XFree (data);
    }
    return order;
}

/** The window's ancestor directly under the root, or 0. */
Window topLevelOf (Display* display, Window window)
{
    const auto root = DefaultRootWindow (display);
    // Climbs one parent per round, at most 64. The root has no parent, so passing the root itself
    // ends the loop with 0, as does a failed query.
    for (int depth = 0; depth < 64 && window != 0; ++depth)
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

/** The root's children, bottom to top. */
std::vector<Window> serverOrder (Display* display)
{
    std::vector<Window> order;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) != 0 && children != nullptr)
    {
        order.assign (children, children + count);
        XFree (children);
    }
    return order;
}
} // namespace

void setStaysAbove (void* connection, unsigned long window, bool above)
{
    auto* display = static_cast<Display*> (connection);
    if (display == nullptr || window == 0)
        return;
    XLockDisplay (display);
    const auto state = XInternAtom (display, "_NET_WM_STATE", False);
    const auto aboveAtom = XInternAtom (display, "_NET_WM_STATE_ABOVE", False);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) != 0)
    {
        // A mapped window's state belongs to the window manager, so the change is requested by a
        // message to the root. For an unmapped window the property is rewritten here instead.
        if (attributes.map_state != IsUnmapped)
        {
            XEvent message {};
            message.xclient.type = ClientMessage;
            message.xclient.window = window;
            message.xclient.message_type = state;
            message.xclient.format = 32;
            message.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
            message.xclient.data.l[1] = (long) aboveAtom;
            message.xclient.data.l[3] = 1; // from an application
            XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        }
        else
        {
            std::vector<Atom> atoms;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty (display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data != nullptr)
            {
                if (type == XA_ATOM && format == 32)
                {
                    const auto* held = reinterpret_cast<const unsigned long*> (data);
                    // Copies every state read except "above", which is added back once if wanted;
                    // calling twice with true therefore leaves one entry, not two.
                    for (unsigned long i = 0; i < count; ++i)
                        if (held[i] != aboveAtom)
                            atoms.push_back (held[i]);
                }
                XFree (data);
            }
            if (above)
                atoms.push_back (aboveAtom);
            XChangeProperty (display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (atoms.data()), (int) atoms.size());
        }
        XFlush (display);
    }
    XUnlockDisplay (display);
}

bool raiseWithoutManager (void* connection, unsigned long window)
{
    auto* display = static_cast<Display*> (connection);
    if (display == nullptr || window == 0)
        return false;
    XLockDisplay (display);
    XWindowAttributes root {};
    // Only a window manager asks for the root's children's configure requests.
    const bool managed = XGetWindowAttributes (display, DefaultRootWindow (display), &root) == 0
                         || (root.all_event_masks & SubstructureRedirectMask) != 0;
    // A failed read of the root's attributes counts as managed, so nothing is raised and the
    // result is false.
    if (! managed)
    {
        XRaiseWindow (display, window);
        XFlush (display);
    }
    XUnlockDisplay (display);
    return ! managed;
}

bool isStackedAbove (void* connection, unsigned long window, const std::vector<unsigned long>& others)
{
    auto* display = static_cast<Display*> (connection);
    if (display == nullptr || window == 0)
        return false;
    XLockDisplay (display);
    bool above = false;
    if (auto order = managerOrder (display); ! order.empty())
    {
        // A later position means higher up. With the order 5, 9, 7, window 9 is above 5 but not
        // above 7. A window missing from the list is above nothing, while a missing other is
        // skipped.
        const auto at = std::find (order.begin(), order.end(), (Window) window);
        above = at != order.end();
        for (const auto other : others)
            if (const auto o = std::find (order.begin(), order.end(), (Window) other); o != order.end() && o > at)
                above = false;
    }
    else
    {
        const auto roots = serverOrder (display);
        const auto at = std::find (roots.begin(), roots.end(), topLevelOf (display, window));
        above = at != roots.end();
        for (const auto other : others)
        {
            // Two windows under the same top-level ancestor share one position, so neither counts
            // as covering the other.
            const auto top = topLevelOf (display, other);
            if (const auto o = std::find (roots.begin(), roots.end(), top); top != 0 && o != roots.end() && o > at)
                above = false;
        }
    }
    XUnlockDisplay (display);
    return above;
}
} // namespace platform
