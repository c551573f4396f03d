// Input events left waiting in the display connection's queue by the Visualiser's render thread
// (VisualiserCanvas.h). The framework's message loop reads the connection only when its socket has
// bytes to read; every buffer swap of a software renderer asks the server for the window's size,
// and the reply is read with every event that came before it, so those events sit in the queue
// with nothing left on the socket to wake the loop, until other traffic comes (seconds, on a busy
// machine). Only for the framework's own connection, which the render thread shares.

#include "ui/meters/VisualiserCanvas.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
#include <X11/Xlib.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace juce
{
/** The framework's hidden window of the message loop, whose events the loop reads and drops. */
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace VisualiserUi
{
namespace
{
Display* programDisplay()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowing != nullptr ? windowing->getDisplay() : nullptr;
}
} // namespace

bool displayEventsWaiting()
{
    // Reads the queue's length only: no request, no read from the socket.
    auto* display = programDisplay();
    return display != nullptr && XEventsQueued (display, QueuedAlready) > 0;
}

void wakeForWaitingDisplayEvents()
{
    auto* display = programDisplay();
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return;
    // An event of no meaning to the message window: the server sends it back on the socket,
    // which wakes the message loop, and the loop takes every queued event before it in its own
    // turn (as it takes any other), then drops this one.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = juce::juce_messageWindowHandle;
    event.xclient.format = 32;
    XSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace VisualiserUi
