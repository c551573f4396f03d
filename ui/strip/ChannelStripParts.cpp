// The strip's own child classes: the slot boxes (InsertSlotBox.h; the send
// buttons are ui/strip/sections/SendsSection.cpp's, the fader section's
// ui/strip/sections/FaderSection.cpp's, the filters' SC chip
// ui/strip/sections/FilterSection.cpp's).

#include "ui/strip/ChannelStrip.h"

#include "platform/JuceCompat.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/Cursors.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

//==================================================================================================
InsertSlotBox::InsertSlotBox() = default;

InsertSlotBox::~InsertSlotBox() = default;

// Sorts a press into one of four gestures, first match wins: shift-click, command-drag, menu
// click, plain press. Only the plain press arms the pressed flag that mouseDrag and mouseUp check,
// so the other three can't end in a slot click or popup.
void InsertSlotBox::mouseDown (const juce::MouseEvent& e)
{
    const auto shift = Mods::shift (e.mods), command = Mods::command (e.mods), control = Mods::control (e.mods);
    const auto popup = Mods::popupClick (e);

    // An empty slot fails inUse, so a bare shift press on it falls through and is handled as a
    // plain press.
    if (shift && ! control && ! command && ! popup && inUse() && onShiftClick != nullptr)
    {
        pressed = false;
        onShiftClick();
        return;
    }
    // The flag is set before the hook runs; from then on mouseDrag and mouseUp go to the command
    // hooks alone until the release clears it.
    if (command && ! control && ! popup && commandPressHook != nullptr)
    {
        commandDragging = true;
        pressed = false;
        commandPressHook (e);
        return;
    }
    // The handlers are asked in turn, and the first to return true ends the click. The combo box's
    // own press handling is the last resort, used only when no openHook is set.
    if (popup || control)
    {
        pressed = false;
        if (onSlotMenu != nullptr && onSlotMenu())
            return;
        if (contextHook != nullptr && contextHook (e))
            return;
        if (openHook == nullptr)
            juce::ComboBox::mouseDown (e);
        return;
    }
    // The menu waits for the release: the press may still turn into a drag. Events of the
    // box's label arrive here too, so positions are taken in the box's own coordinates.
    pressPos = e.getEventRelativeTo (this).getPosition();
    pressed = true;
    dragging = false;
}

void InsertSlotBox::mouseDrag (const juce::MouseEvent& e)
{
    if (commandDragging)
    {
        if (commandDragHook != nullptr)
            commandDragHook (e);
        return;
    }
    if (! pressed)
        return;
    if (! dragging)
    {
        const auto d = e.getEventRelativeTo (this).getPosition() - pressPos;
        // The distance is cut to a whole number: an offset of (3, 4) gives 5, while (3, 3) gives
        // 4. An empty slot never starts a drag, so its press stays a click however far the mouse
        // moves.
        const auto distance = (int) std::hypot ((double) d.x, (double) d.y);
        if (distance < dragThreshold || ! inUse())
            return;
        dragging = true;
        if (onSlotDragStart != nullptr)
            onSlotDragStart (e);
    }
    // Set again on every move, so pressing or releasing the option key during the drag changes the
    // cursor at once.
    setMouseCursor (ZantuLook::dragCursor (Mods::option (e.mods)));
    if (onSlotDragMove != nullptr)
        onSlotDragMove (e);
}

void InsertSlotBox::mouseUp (const juce::MouseEvent& e)
{
    if (commandDragging)
    {
        commandDragging = false;
        if (commandReleaseHook != nullptr)
            commandReleaseHook();
        return;
    }
    // Both flags are cleared before onSlotDrop runs, so a finished drag leaves nothing behind for
    // the next press.
    if (dragging)
    {
        dragging = false;
        pressed = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        if (onSlotDrop != nullptr)
            onSlotDrop (e);
        return;
    }
    if (! pressed)
        return;
    pressed = false;

    // The hook may delete or disable the box (the strip rebuilds its rows).
    juce::Component::SafePointer<InsertSlotBox> self (this);
    if (onClickRelease != nullptr)
        onClickRelease();
    if (self == nullptr)
        return;

    // Checked after the hook, because the hook may have disabled the box or a parent; the click
    // then ends without a popup.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (! getLocalBounds().contains (p))
        return;
    // The part left of the arrow belongs to onSlotClick, which returns true if it used the click.
    // With a width of 100 and an arrowWidth of 20, x = 79 asks the hook and x = 80 goes straight
    // to the popup.
    if (inUse() && p.x < getWidth() - arrowWidth && onSlotClick != nullptr && onSlotClick())
        return;
    if (self != nullptr)
        showPopup();
}

// onBeforePopup runs first and may delete the box, hence the guard. An openHook that returns true
// replaces the framework's popup.
void InsertSlotBox::showPopup()
{
    juce::Component::SafePointer<InsertSlotBox> self (this);
    if (onBeforePopup != nullptr)
        onBeforePopup();
    if (self == nullptr)
        return;
    if (openHook != nullptr && openHook())
        return;
    showFrameworkPopup();
}
