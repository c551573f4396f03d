// The Channels list's small widgets (the size grip, the fold header, the row
// list that lets the panel see keys first) and its floating window.

#include "ui/meters/ChannelSidebar.h"

#include "ui/controls/BoundsText.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace ChannelSidebarUi
{
namespace
{
constexpr int gripStep = 10;
// Bounds each stored coordinate and size, so that adding them can't overflow an int.
constexpr int maxCoordinate = 100000;

bool anyModifier (juce::ModifierKeys m)
{
    return m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown();
}
} // namespace

//==================================================================================================
Grip::Grip()
{
    // The grip can be reached and used with the keyboard, but pressing it with the mouse leaves
    // the focus where it was.
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void Grip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void Grip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void Grip::mouseDown (const juce::MouseEvent& e)
{
    // An Alt press resets the size and doesn't begin a drag, so onPress isn't called.
    if (e.mods.isAltDown())
    {
        if (onReset != nullptr)
            onReset();
        return;
    }
    // Kept in screen coordinates, because the grip itself may move while the drag changes the
    // size.
    pressY = e.getScreenY();
    if (onPress != nullptr)
        onPress();
}

void Grip::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() || onDrag == nullptr)
        return;
    // Reports the distance from the press point, not from the last event, and upward is positive:
    // a press at 500 with the pointer now at 470 gives 30.
    onDrag (pressY - e.getScreenY());
}

void Grip::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isAltDown() && onRelease != nullptr)
        onRelease();
}

void Grip::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff1c1c20));
    g.fillRect (6, getHeight() / 2 - 1, getWidth() - 12, 2);
    g.setColour (juce::Colour (hasKeyboardFocus (false) || hovered ? 0xffe8963a : 0xff6a6a72));
    g.fillRoundedRectangle ((float) (getWidth() / 2 - 17), (float) getHeight() / 2.0f - 2.5f, 34.0f, 5.0f, 2.5f);
}

// Keys with a modifier are left to others. Backspace and Delete do what an Alt press does, and Up
// and Down step by 10 with the same sign as a drag.
bool Grip::keyPressed (const juce::KeyPress& key)
{
    if (anyModifier (key.getModifiers()))
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (onReset != nullptr)
            onReset();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (onStep != nullptr)
            onStep (code == juce::KeyPress::upKey ? gripStep : -gripStep);
        return true;
    }
    return false;
}

//==================================================================================================
void Panel::FoldHeader::paintButton (juce::Graphics& g, bool mouseOver, bool)
{
    const float m = (float) getHeight() / 2.0f;
    juce::Path triangle;
    // y grows downwards, so the triangle points up when collapsed and down when open. At a height
    // of 20 the tip is at y = 7 or y = 13.
    if (collapsed)
        triangle.addTriangle (6.0f, m + 2.5f, 14.0f, m + 2.5f, 10.0f, m - 3.0f);
    else
        triangle.addTriangle (6.0f, m - 2.5f, 14.0f, m - 2.5f, 10.0f, m + 3.0f);
    g.setColour (juce::Colour (mouseOver ? textBright : textNormal));
    g.fillPath (triangle);
    const juce::Rectangle<int> caption (22, 0, std::max (0, getWidth() - 22), getHeight());
    // glassArea is in the parent's coordinates; subtracting this header's position puts it in the
    // same space as caption. While it is empty, the header's own bounds stand in.
    const auto glass = glassArea.isEmpty() ? getLocalBounds() : glassArea - getPosition();
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast + 0.2, glass, caption));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (tr (readableTitle (getName())), caption, juce::Justification::centredLeft, true);
}

// The handler sees each key first, and the list's own key handling runs if it is unset or declines
// the key.
bool Panel::Rows::keyPressed (const juce::KeyPress& key)
{
    if (keyHandler != nullptr && keyHandler (key))
        return true;
    return juce::ListBox::keyPressed (key);
}

//==================================================================================================
Window::Window (Host host, const juce::String& storedBounds)
    : juce::DocumentWindow (tr ("Channels"), juce::Colour (bodyBg), juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    auto content = std::make_unique<Panel> (std::move (host));
    // The window owns the content; panel is a plain pointer to it and is cleared before the
    // content is deleted.
    panel = content.get();
    // The size is set before the hand-over, because setContentOwned with true fits the window to
    // the content's size.
    panel->setSize (contentWidth, contentHeight);
    setContentOwned (content.release(), true);

    const auto r = WindowSets::parseBounds (storedBounds);
    const auto keep = [] (int v)
    { return juce::jlimit (-maxCoordinate, maxCoordinate, v); };
    // Stored bounds without a positive width and height are not used, and the window is centred at
    // the size it took from its content. A stored x of 2000000 would be cut to 100000 before the
    // display check.
    if (r.getWidth() > 0 && r.getHeight() > 0)
        setBounds (WindowSets::keepOnDisplay ({ keep (r.getX()), keep (r.getY()), keep (r.getWidth()), keep (r.getHeight()) }));
    else
        centreWithSize (getWidth(), getHeight());
}

Window::~Window()
{
    // Cleared first, so a size or position change while the window is torn down calls nobody.
    onBoundsChanged = nullptr;
    panel = nullptr;
    clearContentComponent();
}

void Window::resized()
{
    juce::DocumentWindow::resized();
    // Changes made while the window is hidden, such as the constructor's own placement, are not
    // reported as the user's.
    if (onBoundsChanged != nullptr && isVisible())
        onBoundsChanged (getBounds());
}

void Window::moved()
{
    juce::DocumentWindow::moved();
    if (onBoundsChanged != nullptr && isVisible())
        onBoundsChanged (getBounds());
}

// The window neither hides nor deletes itself; what closing does is left to the callback.
void Window::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace ChannelSidebarUi
