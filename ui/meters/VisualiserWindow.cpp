/*
 * Builds the window around its body and keeps the two in step. The body's callbacks lead to
 * toggleFullScreen() and updateTitle(), while the resize and move notices both end in
 * storeBounds(). That method reads the fullScreen flag, so the flag has to change before the
 * window itself does.
 */
#include "ui/meters/VisualiserWindow.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace VisualiserUi
{
namespace
{
constexpr int minWidth = 360, minHeight = 240, maxSize = 8000;
}

// saveBounds is copied in the initialiser list, before host is moved into the body below;
// afterwards it could be found empty.
Window::Window (Host host, const juce::String& title)
    : juce::DocumentWindow (title, juce::Colour (bodyBg), juce::DocumentWindow::allButtons), saveBounds (host.saveBounds)
{
    auto body = std::make_unique<Content> (std::move (host));
    auto* c = body.get();
    setContentOwned (body.release(), true);
    setUsingNativeTitleBar (true);
    constrainer.setSizeLimits (minWidth, minHeight, maxSize, maxSize);
    setConstrainer (&constrainer);
    setResizable (true, true);
    c->onToggleFullScreen = [this]
    { toggleFullScreen(); };
    c->onSourceChanged = [this]
    { updateTitle(); };
    updateTitle();
}

Window::~Window() = default;

void Window::updateTitle()
{
    auto* body = content();
    ChannelStrip* strip = body != nullptr && body->host.monitorStrip != nullptr ? body->host.monitorStrip() : nullptr;
    setName ((strip != nullptr ? strip->channel().identity().name : tr ("No input")) + " - " + tr ("Visualiser"));
}

void Window::toggleFullScreen()
{
    // Set before setFullScreen() resizes the window: storeBounds() then skips the full-screen
    // size, and on the way back it sees false and stores the restored bounds.
    fullScreen = ! fullScreen;
    setFullScreen (fullScreen);
    if (auto* body = content())
    {
        body->fullScreenButton.setToggleState (fullScreen, juce::dontSendNotification);
        body->controlsShown = ! fullScreen;
        // Any layout that setFullScreen() caused ran with the old controlsShown, so the body is
        // laid out again.
        body->resized();
        if (body->isShowing())
            body->grabKeyboardFocus();
    }
    A11y::announce (fullScreen ? tr ("Visualiser full screen") : tr ("Visualiser window"));
}

void Window::storeBounds()
{
    // The visibility test leaves out the sizing done in the constructor, before the window is
    // shown.
    if (saveBounds != nullptr && isVisible() && ! fullScreen)
        saveBounds (getBounds());
}

void Window::resized()
{
    juce::DocumentWindow::resized();
    storeBounds();
}

void Window::moved()
{
    juce::DocumentWindow::moved();
    storeBounds();
}

void Window::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace VisualiserUi
