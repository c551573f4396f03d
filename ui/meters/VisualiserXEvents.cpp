// Input events left waiting in the display connection's queue by the Visualiser's render thread
// (VisualiserCanvas.h). The framework's message loop reads the connection only when its socket has
// bytes to read; every buffer swap of a software renderer asks the server for the window's size,
// and the reply is read with every event that came before it, so those events sit in the queue
// with nothing left on the socket to wake the loop, until other traffic comes (seconds, on a busy
// machine). Only for the framework's own connection, which the render thread shares.

#include "ui/meters/VisualiserCanvas.h"

// After the framework's headers: Xlib's macros (None, Bool, KeyPress...) would clash with them.
#include <X11/Xlib.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace VisualiserUi
{
bool displayEventsWaiting()
{
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;
    // Reads the queue's length only: no request, no read from the socket.
    return display != nullptr && XEventsQueued (display, QueuedAlready) > 0;
}

void dispatchWaitingDisplayEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr)
        // The loop's own handler for the connection takes every queued event in turn.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}
} // namespace VisualiserUi
