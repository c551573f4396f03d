// The strip's own child classes: round toggles, send buttons, the fader and
// its readout, the slot boxes and the meter overlay.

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
ChannelStrip::RoundToggle::RoundToggle (const juce::String& text, juce::uint32 onColourIn) : juce::Button (text), onColour (onColourIn)
{
    setClickingTogglesState (true);
}

void ChannelStrip::RoundToggle::mouseDown (const juce::MouseEvent& e)
{
    paintDragActive = false;
    paintTarget = ! getToggleState();
    juce::Button::mouseDown (e);
}

void ChannelStrip::RoundToggle::mouseDrag (const juce::MouseEvent& e)
{
    juce::Button::mouseDrag (e);
    if (Mods::popupClick (e) || onPaintDrag == nullptr)
        return;
    if (! paintDragActive)
    {
        if (std::lround (std::abs (e.position.x - e.mouseDownPosition.x)) < paintDragThreshold)
            return;
        paintDragActive = true;
        if (getToggleState() != paintTarget)
        {
            setToggleState (paintTarget, juce::dontSendNotification);
            if (onClick != nullptr)
                onClick();
        }
    }
    onPaintDrag (e, paintTarget);
}

void ChannelStrip::RoundToggle::mouseUp (const juce::MouseEvent& e)
{
    if (paintDragActive)
    {
        paintDragActive = false;
        setState (juce::Button::buttonNormal);
        repaint();
        return;
    }
    const bool modified = Mods::command (e.mods) || Mods::option (e.mods);
    if (! Mods::popupClick (e) && modified && onModifiedClick != nullptr && e.x >= 0 && e.x < getWidth() && e.y >= 0
        && e.y < getHeight() && onModifiedClick (e))
    {
        setState (juce::Button::buttonNormal);
        repaint();
        return;
    }
    juce::Button::mouseUp (e);
}

void ChannelStrip::RoundToggle::clicked()
{
    A11y::announce (getTitle() + (getToggleState() ? tr (" on") : tr (" off")));
}

void ChannelStrip::RoundToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto circle = getLocalBounds().toFloat().reduced (1.0f);
    juce::Colour fill;
    if (getToggleState())
    {
        fill = juce::Colour (onColour);
        if (down)
            fill = darkenBy (fill, 1.15f);
        else if (highlighted)
            fill = lightenBy (fill, 1.1f);
    }
    else
    {
        fill = darkenBy (juce::Colour (buttonBg), 1.15f);
        if (down)
            fill = lightenBy (fill, 1.15f);
        else if (highlighted)
            fill = lightenBy (fill, 1.1f);
    }
    if (circle.getWidth() > 0.0f && circle.getHeight() > 0.0f)
    {
        g.setColour (fill);
        g.fillEllipse (circle);
    }
    const auto outline = getLocalBounds().toFloat().reduced (1.5f);
    g.setColour (juce::Colour (sectionBorder));
    g.drawEllipse (outline, 1.0f);

    // A letter in a small key is set smaller until its figure clears the ring (a 13-point "M"
    // reaches into the ring of a 14-pixel key).
    auto font = juce::Font (juce::FontOptions (getButtonText().length() == 1 ? 13.0f : 9.0f, juce::Font::bold));
    const auto ringInside = 0.5f * std::min (outline.getWidth(), outline.getHeight()) - 1.0f;
    for (int step = 0; step < 8 && ringInside > 0.0f && getButtonText().length() == 1; ++step)
    {
        juce::GlyphArrangement figure;
        figure.addLineOfText (font, getButtonText(), 0.0f, 0.0f);
        const auto ink = figure.getBoundingBox (0, -1, true);
        if (std::hypot (0.5f * ink.getWidth(), 0.5f * ink.getHeight()) <= ringInside)
            break;
        font = font.withHeight (font.getHeight() - 0.5f);
    }
    g.setFont (font);
    g.setColour (getToggleState() ? juce::Colours::black : juce::Colour (textNormal));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);

    if ((bool) getProperties().getWithDefault ("safeMark", false))
    {
        g.setColour (juce::Colour (safeBlue));
        g.drawEllipse (outline, 2.2f);
    }
}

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
ChannelStrip::FaderSlider::FaderSlider()
{
    juce::NormalisableRange<double> law (
        -96.0, 6.0, [] (double, double, double p)
        { return faderPositionToDb (p); },
        [] (double, double, double db)
        { return faderDbToPosition (db); },
        [] (double, double, double db)
        { return std::clamp (std::round (db * 10.0) / 10.0, -96.0, 6.0); });
    law.interval = 0.1;
    setNormalisableRange (law);
    setDoubleClickReturnValue (false, 0.0);
}

ChannelStrip::FaderValueBox::FaderValueBox (FaderSlider& f) : fader (f)
{
    setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    lookAndFeelChanged();
    refresh();
}

void ChannelStrip::FaderValueBox::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    setColour (juce::Label::backgroundColourId, juce::Colour (topbarBg));
    setColour (juce::Label::textColourId, juce::Colour (textNormal));
}

juce::String ChannelStrip::FaderValueBox::displayText() const
{
    if (learnWaiting)
        return "CC?";
    const auto v = fader.getValue();
    return v <= -95.95 ? juce::String ("-inf") : juce::String (v, 1);
}

juce::String ChannelStrip::FaderValueBox::editText() const
{
    const auto v = fader.getValue();
    return v <= -95.95 ? juce::String ("-inf") : juce::String (v, 1);
}

void ChannelStrip::FaderValueBox::refresh()
{
    setText (displayText(), juce::dontSendNotification);
}

void ChannelStrip::FaderValueBox::paint (juce::Graphics& g)
{
    if (isBeingEdited())
        return;
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) std::max (getWidth() - 1, 0), (float) std::max (getHeight() - 1, 0));
    g.setColour (juce::Colour (sectionBg).darker (0.4f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (textDim).withMultipliedAlpha (0.5f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setColour (juce::Colour (textBright));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (displayText(), box, juce::Justification::centred, true);
}

void ChannelStrip::FaderValueBox::startEdit()
{
    setText (editText(), juce::dontSendNotification);
    if (onStartEdit != nullptr)
        onStartEdit();
    refresh();
    showEditor();
}

//==================================================================================================
void ChannelStrip::GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The glyph alone, one pixel higher than the bounds so that "+" and the minus sign sit on the
    // optical centre of the button.
    const auto alpha = down ? 1.0 : highlighted ? 0.95
                                                : 0.7;
    g.setColour (juce::Colour (textBright).withAlpha ((juce::uint8) std::lround (255.0 * alpha)));
    g.setFont (juce::Font (juce::FontOptions (15.0f, juce::Font::bold)));
    g.drawText (getName(), juce::Rectangle<int> (0, -1, getWidth(), getHeight()), juce::Justification::centred, false);
}

//==================================================================================================
ChannelStrip::InsertSlotBox::InsertSlotBox() = default;

ChannelStrip::InsertSlotBox::~InsertSlotBox() = default;

void ChannelStrip::InsertSlotBox::mouseDown (const juce::MouseEvent& e)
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

void ChannelStrip::InsertSlotBox::mouseDrag (const juce::MouseEvent& e)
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

void ChannelStrip::InsertSlotBox::mouseUp (const juce::MouseEvent& e)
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

void ChannelStrip::InsertSlotBox::showPopup()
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

//==================================================================================================
ChannelStrip::MeterOverlay::MeterOverlay (ChannelStrip* s) : owner (s)
{
    setInterceptsMouseClicks (false, false);
}

void ChannelStrip::MeterOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto peakH = std::min (h, 14);
    // The peak figure sits near the top of the fader section's glass panel, which lies under this
    // overlay: its clip red (or bright text) is made to read on that band of the panel's shading.
    const auto panel = owner->faderArea - owner->meterColumn().getPosition();
    const auto peakColour = owner->peakHold >= 0.0f ? juce::Colour (0xffff2a2a) : juce::Colour (textBright);
    g.setColour (readableOnGlassIn (peakColour, captionTextContrast, panel, { 0, 0, w, peakH }));
    g.setFont (juce::Font (juce::FontOptions (9.0f, juce::Font::bold)));
    g.drawFittedText (owner->peakLabel.getText(), 0, 0, w, peakH, juce::Justification::centred, 1, 0.5f);

    const auto bw = std::max (0, w - 4);
    const auto half = (bw - 2) / 2;
    const auto mh = std::max (0, h - peakH - 8);
    const auto top = peakH + 4;
    const auto bottom = top + mh;
    auto bar = [&] (float levelDb, int x)
    {
        const auto barH = (int) (dbToMeterPosition (levelDb) * mh);
        if (barH <= 0 || half <= 0)
            return;
        juce::ColourGradient grad (juce::Colour (meterRed), (float) x, (float) top, juce::Colour (meterGreen), (float) x, (float) bottom,
                                   false);
        grad.addColour (0.15, juce::Colour (meterRed));
        grad.addColour (0.3, juce::Colour (meterYellow));
        g.setGradientFill (grad);
        g.fillRect (x, bottom - barH, half, barH);
    };
    bar (owner->meterLevelL, 2);
    bar (owner->meterLevelR, half + 4);
}
