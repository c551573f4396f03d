/*
 * Turns mouse, arrow-key and accessibility input into calls of the callbacks an owner installs,
 * and paints the two controls. A split grab remembers where the press was and reports each drag as
 * the whole distance from there, so the owner measures from the size it had at onStart; an arrow
 * key runs start, step and end in one go. The fold bar leads a click, Space, Return and the
 * accessibility press to onClick, and changes its own look only through setFolded. Empty callbacks
 * are skipped.
 */
#include "ui/meters/MeterStripGrabs.h"

#include "ui/look/text/Translation.h"
#include "ui/meters/MeterPaint.h"

namespace MeterStripUi
{
namespace
{
bool anyModifier (const juce::ModifierKeys& m)
{
    return m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown();
}

// Calling an empty std::function throws std::bad_function_call, so the test lets an owner leave a
// callback unset.
void call (const std::function<void()>& f)
{
    if (f != nullptr)
        f();
}
} // namespace

//==================================================================================================
SplitGrab::SplitGrab (const juce::String& title, bool isWidthGrab) : widthGrab (isWidthGrab)
{
    setMouseCursor (widthGrab ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
    // The bar can take focus from the keyboard, but a press leaves the focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (title);
    if (widthGrab)
    {
        setDescription (tr ("Drag left or right, or use the Left and Right arrow keys, to change the width; double-click = the size it had at first"));
        setTooltip (tr ("Drag to change the width (double-click = the size it had at first)"));
    }
    else
    {
        setDescription (tr ("Drag up or down, or use the Up and Down arrow keys, to change the height; double-click = the size it had at first"));
        setTooltip (tr ("Drag to change the height (double-click = the size it had at first)"));
    }
}

void SplitGrab::mouseEnter (const juce::MouseEvent&) { repaint(); }
void SplitGrab::mouseExit (const juce::MouseEvent&) { repaint(); }
void SplitGrab::focusGained (FocusChangeType) { repaint(); }
void SplitGrab::focusLost (FocusChangeType) { repaint(); }

void SplitGrab::mouseDown (const juce::MouseEvent& e)
{
    dragStart = axisOf (e.getScreenPosition());
    call (onStart);
}

void SplitGrab::mouseDrag (const juce::MouseEvent& e)
{
    // Screen coordinates keep the distance true while the owner moves the grab.
    if (onDrag != nullptr)
        onDrag (axisOf (e.getScreenPosition()) - dragStart);
}

void SplitGrab::mouseUp (const juce::MouseEvent&) { call (onEnd); }

void SplitGrab::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE delivers a double-click after the mouseUp of the second click, so the onEnd of that
    // release came before the reset. The second onEnd tells the owner that the reset size is
    // final.
    call (onReset);
    call (onEnd);
}

void SplitGrab::paint (juce::Graphics& g)
{
    const bool hot = isMouseOverOrDragging();
    g.setColour (juce::Colour (hasKeyboardFocus (false) ? focusColour : (hot ? hoverColour : idleColour)));
    const float w = (float) getWidth(), h = (float) getHeight();
    if (widthGrab)
        g.fillRoundedRectangle (w * 0.5f - 1.5f, h * 0.5f - 22.0f, 3.0f, 44.0f, 1.5f);
    else
        g.fillRoundedRectangle (w * 0.5f - 22.0f, h * 0.5f - 1.5f, 44.0f, 3.0f, 1.5f);
}

bool SplitGrab::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on to the parent component, so a combination such as
    // Ctrl+Right is not swallowed here.
    if (anyModifier (key.getModifiers()))
        return false;
    const int code = key.getKeyCode();
    int step = 0;
    if (widthGrab)
        step = code == juce::KeyPress::rightKey ? keyStep : (code == juce::KeyPress::leftKey ? -keyStep : 0);
    else
        step = code == juce::KeyPress::downKey ? keyStep : (code == juce::KeyPress::upKey ? -keyStep : 0);
    if (step == 0)
        return false;
    // One key press is a complete gesture: an owner that prepares in onStart and stores in onEnd
    // needs no separate path for keys.
    call (onStart);
    if (onStep != nullptr)
        onStep (step);
    call (onEnd);
    return true;
}

//==================================================================================================
FoldBar::FoldBar()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setFolded (false);
}

void FoldBar::setFolded (bool isFolded)
{
    folded = isFolded;
    setTitle (folded ? tr ("Channel meters, folded") : tr ("Fold the channel meters"));
    setTooltip (folded ? tr ("Click to show the channel meters") : tr ("Click to fold the channel meters up"));
    repaint();
}

void FoldBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // A release outside the bar cancels the click, as with an ordinary button; the event's
    // coordinates are relative to the bar.
    if (e.x >= 0 && e.y >= 0 && e.x < getWidth() && e.y < getHeight())
        call (onClick);
}

void FoldBar::paint (juce::Graphics& g)
{
    MeterPaint::drawHeader (g, tr ("CHANNEL METERS"), ! folded, getLocalBounds().toFloat());
}

bool FoldBar::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (anyModifier (key.getModifiers()) || (code != juce::KeyPress::spaceKey && code != juce::KeyPress::returnKey))
        return false;
    call (onClick);
    return true;
}

void FoldBar::focusGained (FocusChangeType) { repaint(); }
void FoldBar::focusLost (FocusChangeType) { repaint(); }

std::unique_ptr<juce::AccessibilityHandler> FoldBar::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    // The accessibility handler keeps this action, so it holds a SafePointer, which turns null
    // when the bar is deleted, and not a bare this.
    actions.addAction (juce::AccessibilityActionType::press, [safe = juce::Component::SafePointer<FoldBar> (this)]
                       {
                           if (safe != nullptr)
                               call (safe->onClick); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button, std::move (actions));
}
} // namespace MeterStripUi
