// Whether another program's window covers a point of one of ours, from the X
// server's stacking order. JUCE's peers answer only for the program's own
// windows, so a remote press could land on a window the customer cannot see.
// A connection of its own, opened on first use; message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
Display* ownDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

/** The child of the root that holds the window (the window manager's frame, or the window). */
Window topOf (Display* display, Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
}
} // namespace

bool remoteSessionPointCovered (juce::ComponentPeer& peer, juce::Point<int> screenPoint)
{
    auto* display = ownDisplay();
    const auto ours = (Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    if (display == nullptr || ours == 0)
        return false;
    const auto top = topOf (display, ours);
    if (top == 0)
        return false;
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;
    bool covered = false;
    // Children come bottom to top: look from the top down to our own window.
    for (auto i = (int) count - 1; i >= 0 && children[i] != top; --i)
    {
        XWindowAttributes a {};
        if (XGetWindowAttributes (display, children[i], &a) == 0 || a.map_state != IsViewable || a.c_class == InputOnly)
            continue;
        const juce::Rectangle<int> area (a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
        if (area.contains (physical))
        {
            covered = true;
            break;
        }
    }
    if (children != nullptr)
        XFree (children);
    return covered;
}

void remoteSessionRaise (juce::ComponentPeer& peer)
{
    // The peer's own toFront asks the window manager; without one (or for a window another
    // client keeps above with override-redirect) only raising the window itself helps.
    auto* display = ownDisplay();
    const auto ours = (Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    if (display == nullptr || ours == 0)
        return;
    if (const auto top = topOf (display, ours); top != 0)
    {
        XRaiseWindow (display, top);
        XFlush (display);
    }
}
