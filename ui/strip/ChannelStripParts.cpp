// The strip's own child classes: the send buttons and the slot boxes (the
// fader section's are ui/strip/sections/FaderSection.cpp's, the filters' SC
// chip ui/strip/sections/FilterSection.cpp's).

#include "ui/strip/ChannelStrip.h"

#include "platform/JuceCompat.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/Cursors.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
/** Each colour channel c becomes 255 - (255 - c) / f (towards white); alpha kept. */
juce::Colour lightenBy (juce::Colour c, float f)
{
    auto ch = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) / f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

/** Each colour channel divided by f; alpha kept. */
juce::Colour darkenBy (juce::Colour c, float f)
{
    auto ch = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v / f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
} // namespace

//==================================================================================================
//==================================================================================================
void ChannelStrip::PrePostButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = std::max (0, getWidth() - 1);
    const auto h = std::max (0, getHeight() - 1);
    if (w == 0 || h == 0)
        return;
    juce::Colour base;
    if (getToggleState())
        base = muteStyle ? darkenBy (juce::Colour (muteRed), 1.2f) : lightenBy (juce::Colour (buttonBg), 1.55f);
    else
        base = juce::Colour (down ? ::buttonDown : highlighted ? ::buttonHover
                                                               : ::buttonBg);
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) w, (float) h);
    g.setGradientFill (juce::ColourGradient (lightenBy (base, 1.06f), 0.5f, 0.5f, darkenBy (base, 1.08f), 0.5f, (float) h + 0.5f, false));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setFont (juce::Font (juce::FontOptions (8.0f).withStyle ("Semibold")));
    if (muteStyle)
    {
        g.setColour (getToggleState() ? juce::Colours::white : juce::Colour (textDim));
        g.drawText ("M", getLocalBounds(), juce::Justification::centred, true);
    }
    else
    {
        g.setColour (getToggleState() ? juce::Colour (accentBlue) : juce::Colour (textDim));
        g.drawText (getToggleState() ? tr ("Pre") : tr ("Post"), getLocalBounds(), juce::Justification::centred, true);
    }
}

//==================================================================================================
InsertSlotBox::InsertSlotBox() = default;

InsertSlotBox::~InsertSlotBox() = default;

void InsertSlotBox::mouseDown (const juce::MouseEvent& e)
{
    const auto shift = Mods::shift (e.mods), command = Mods::command (e.mods), control = Mods::control (e.mods);
    const auto popup = Mods::popupClick (e);

    if (shift && ! control && ! command && ! popup && inUse() && onShiftClick != nullptr)
    {
        pressed = false;
        onShiftClick();
        return;
    }
    if (command && ! control && ! popup && commandPressHook != nullptr)
    {
        commandDragging = true;
        pressed = false;
        commandPressHook (e);
        return;
    }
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
        const auto distance = (int) std::hypot ((double) d.x, (double) d.y);
        if (distance < dragThreshold || ! inUse())
            return;
        dragging = true;
        if (onSlotDragStart != nullptr)
            onSlotDragStart (e);
    }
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

    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;
    const auto p = e.getEventRelativeTo (this).getPosition();
    if (! getLocalBounds().contains (p))
        return;
    if (inUse() && p.x < getWidth() - arrowWidth && onSlotClick != nullptr && onSlotClick())
        return;
    if (self != nullptr)
        showPopup();
}

void InsertSlotBox::showPopup()
{
    juce::Component::SafePointer<InsertSlotBox> self (this);
    if (onBeforePopup != nullptr)
        onBeforePopup();
    if (self == nullptr)
        return;
    if (openHook != nullptr && openHook())
        return;
    juce::ComboBox::showPopup();
}
