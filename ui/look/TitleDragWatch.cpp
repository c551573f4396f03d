#include "ui/look/TitleDragWatch.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
// The framework's table of X functions names types of every extension it may use.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
/** The framework's own reader of the next event, which the watch reads through. */
juce::X11Symbols::XNextEvent frameworkNextEvent = nullptr;

::Window windowOf (const juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}

juce::ComponentPeer* peerOf (::Window window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i); windowOf (*peer) == window)
            return peer;
    return nullptr;
}

/** The menu or popup in front, in a window of its own. */
juce::Component* temporaryModalInFront()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* modalPeer = modal != nullptr ? modal->getPeer() : nullptr;
    return modalPeer != nullptr && (modalPeer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0 ? modal : nullptr;
}

/** The menu or popup in front when it blocks the window's component: what the framework closes
    on a configure event of a titled window. */
juce::Component* blockingTemporaryModal (juce::ComponentPeer& peer)
{
    return peer.getComponent().isCurrentlyBlockedByAnotherModalComponent() ? temporaryModalInFront() : nullptr;
}

/** Whether the window is the topmost of the program's windows directly under the root, the
    framework's test before it tells a window it came to the front. */
bool isFrontWindow (::Display* display, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = x.xRootWindow (display, x.xDefaultScreen (display)), parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x.xQueryTree (display, root, &root, &parent, &children, &count) == 0)
        return false;
    bool front = false;
    for (auto i = (int) count; --i >= 0;)
        if (auto* peer = peerOf (children[i]))
        {
            front = windowOf (*peer) == window;
            break;
        }
    if (children != nullptr)
        x.xFree (children);
    return front;
}

/** What the framework does for a configure event of a window besides closing the menu: a
    window that came to the front is told so (and brings the menu forward over it). Looks the
    window up again, as it may be gone by then. */
void afterRestack (::Window window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (auto* peer = peerOf (window); peer != nullptr && display != nullptr && isFrontWindow (display, window))
        peer->handleBroughtToFront();
}

/** Whether the window stands where the framework holds it, in the place and at the size it
    had before this event: the event is then no drag of its title bar. A size or place the
    program set itself the framework holds already, before the window manager answers. */
bool standsStill (juce::ComponentPeer& peer, ::Window window)
{
    const auto physical = juce::XWindowSystem::getInstance()->getWindowBounds (window, 0);
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical) == peer.getBounds();
}

/** Whether the ancestor holds the window among its descendants (a window manager's frame holds
    the window it frames). */
bool holds (::Display* display, ::Window ancestor, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();
    // A window manager nests a window a few levels deep at most.
    for (int depth = 0; depth < 16; ++depth)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x.xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            x.xFree (children);
        if (parent == ancestor)
            return true;
        if (parent == root || parent == 0)
            return false;
        window = parent;
    }
    return false;
}

/** For a configure event of a window not the program's own (the framework hears of every
    window under the root): the framework closes the menu in front when that window holds a
    window of the program the menu blocks, taking it for a drag of that window's frame. It is
    none when every such window stands still; false when the window holds none. */
bool everyFramedWindowStandsStill (::Display* display, ::Window frame)
{
    bool framesOne = false;
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        const auto window = windowOf (*peer);
        if (window == frame || blockingTemporaryModal (*peer) == nullptr || ! holds (display, frame, window))
            continue;
        if (! standsStill (*peer, window))
            return false;
        framesOne = true;
    }
    return framesOne;
}

int nextEvent (::Display* display, XEvent* event)
{
    const auto result = frameworkNextEvent (display, event);
    if (event->type != ConfigureNotify || temporaryModalInFront() == nullptr)
        return result;
    const auto window = event->xconfigure.window;
    if (event->xconfigure.event != window)
    {
        // The framework reads a gravity event of a window not its own and does nothing with it.
        if (everyFramedWindowStandsStill (display, window))
            event->type = GravityNotify;
        return result;
    }
    auto* peer = peerOf (window);
    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) == 0
        || blockingTemporaryModal (*peer) == nullptr || ! standsStill (*peer, window))
        return result;
    // A gravity event of the window in its place: the framework reads the window's bounds
    // again as for a configure event, and closes nothing. Both events begin with the same fields.
    const bool restacked = event->xconfigure.above != 0;
    event->type = GravityNotify;
    event->xgravity.event = window;
    event->xgravity.window = window;
    if (restacked)
        juce::MessageManager::callAsync ([window]
                                         { afterRestack (window); });
    return result;
}
} // namespace

void TitleDragWatch::install()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (isInstalled())
        return;
    // The framework loads its table of X functions as it opens the display.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    auto& symbols = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    frameworkNextEvent = symbols.xNextEvent;
    symbols.xNextEvent = nextEvent;
}

bool TitleDragWatch::isInstalled()
{
    return frameworkNextEvent != nullptr;
}
