/*
 * Tells a click from a drag and reports both through callbacks. It never changes folded itself, so
 * the owner must do that when a toggle is reported, and repaint. Each press begins with
 * onDragStart and each release ends with onDragEnd; the dragging flag between them decides whether
 * a release on a folded bar opens the panel.
 */
#include "mainwindow/PadDockDivider.h"

#include "ui/look/text/Translation.h"

namespace
{
constexpr juce::uint32 dividerBg = 0xFF0C0C0D;
constexpr juce::uint32 focusColour = 0xFFE8963A;
constexpr juce::uint32 gripColour = 0xFF555555;
} // namespace

std::function<bool (const PadDockDivider&)> PadDockDivider::focusQuery = [] (const PadDockDivider& d)
{ return d.hasKeyboardFocus (false); };

PadDockDivider::PadDockDivider()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was, though the bar can still take focus for its
    // arrow keys.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (tr ("Sample Pads panel width"));
    setDescription (tr ("Left and Right arrow keys make the Sample Pads panel wider or narrower; narrower than the smallest width closes it"));
}

void PadDockDivider::mouseDown (const juce::MouseEvent& e)
{
    // Screen coordinates, because the bar itself moves as the panel is resized and a local x would
    // shift with it.
    mouseDownX = e.getScreenX();
    dragging = false;
    call (onDragStart);
}

void PadDockDivider::mouseDrag (const juce::MouseEvent& e)
{
    const int d = mouseDownX - e.getScreenX();
    // Once set, the flag stays set until the next press, so a drag can return to its start. From a
    // press at 500, x = 497 reports nothing, 490 reports 10, and going back to 499 still reports
    // 1.
    if (std::abs (d) >= dragThreshold)
        dragging = true;
    if (dragging && onDrag != nullptr)
        onDrag (d);
}

void PadDockDivider::mouseUp (const juce::MouseEvent&)
{
    if (! dragging && folded)
        call (onToggleFold);
    call (onDragEnd);
}

void PadDockDivider::mouseDoubleClick (const juce::MouseEvent&)
{
    // On a folded divider the first click of the pair has opened it already.
    if (! folded)
        call (onToggleFold);
}

bool PadDockDivider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false lets key combinations travel on to other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    const bool left = code == juce::KeyPress::leftKey, right = code == juce::KeyPress::rightKey;
    const bool confirm = code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey;
    // The arrow pointing away from the panel's side opens it: Right for a panel on the left. Space
    // and Return work only while folded.
    if (folded && ((panelOnLeft && right) || (! panelOnLeft && left) || confirm))
    {
        call (onToggleFold);
        return true;
    }
    if (left || right)
    {
        // Unlike a mouse press, a key step has no onDragEnd after it.
        call (onDragStart);
        if (onKeyStep != nullptr)
            onKeyStep (left ? keyStep : -keyStep);
        return true;
    }
    return false;
}

void PadDockDivider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dividerBg));
    g.setColour (juce::Colour (focusQuery != nullptr && focusQuery (*this) ? focusColour : gripColour));
    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    if (! folded)
    {
        g.fillRect (juce::Rectangle<float> (cx - 1.0f, cy - 20.0f, 2.0f, 40.0f));
        return;
    }
    // The arrow points the way the panel will open, between two halves of the grip. In a bar 200
    // high it spans 94 to 106, with the halves at 60 to 84 and 116 to 140.
    juce::Path arrow;
    if (panelOnLeft)
        arrow.addTriangle (cx - 3.0f, cy - 6.0f, cx - 3.0f, cy + 6.0f, cx + 3.0f, cy);
    else
        arrow.addTriangle (cx + 3.0f, cy - 6.0f, cx + 3.0f, cy + 6.0f, cx - 3.0f, cy);
    g.fillPath (arrow);
    g.fillRect (juce::Rectangle<float> (cx - 1.0f, cy - 40.0f, 2.0f, 24.0f));
    g.fillRect (juce::Rectangle<float> (cx - 1.0f, cy + 16.0f, 2.0f, 24.0f));
}
