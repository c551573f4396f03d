/*
 * Wraps one Content in a resizable document window and passes keys and the close request on. The
 * base class owns the content, while the raw pointer kept beside it serves key handling. Closing
 * deletes nothing here: it just calls onClose.
 */
#include "media/ui/RecorderWindow.h"

#include "ui/look/LookVariables.h"
#include "ui/look/UnseenMenu.h"

namespace RecorderUi
{
Window::Window (Host host) : juce::DocumentWindow (tr ("Media"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    auto body = std::make_unique<Content> (std::move (host));
    content = body.get();
    setContentOwned (body.release(), true);
    setAlwaysOnTop (content->media.library.onTop);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (firstWidth, firstHeight);
}

Window::~Window()
{
    // Cleared first, so nothing during the teardown can call back into the owner.
    onClose = nullptr;
}

bool Window::keyPressed (const juce::KeyPress& key)
{
    // The raw flags can also carry mouse button bits, so just the keyboard modifiers are compared.
    constexpr int modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                              | juce::ModifierKeys::commandModifier;
    if (key.getKeyCode() == juce::KeyPress::escapeKey && (key.getModifiers().getRawFlags() & modifiers) == 0)
    {
        if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
            return false;
        // Meant for a menu the user asked for and never saw, not for the window behind it.
        if (UnseenMenu::takesEscape())
            return true;
        closeButtonPressed();
        return true;
    }
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;
    return content != nullptr && content->handleKey (key);
}

void Window::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

juce::Point<int> Window::centredOn (juce::Rectangle<int> area)
{
    // An area of 1920 by 1080 at 0, 0 gives 960 - 410 = 550 and 540 - 280 = 260.
    return { area.getX() + area.getWidth() / 2 - firstWidth / 2, area.getY() + area.getHeight() / 2 - firstHeight / 2 };
}
} // namespace RecorderUi
