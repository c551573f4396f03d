#include "plugins/ui/SwitchRow.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <cmath>

SwitchRow::SwitchRow (juce::String labelText, std::function<bool()> isOnFunction, std::function<void()> toggleFunction)
    : juce::PopupMenu::CustomComponent (false), // a click must not end the menu
      label (std::move (labelText)),
      isOn (std::move (isOnFunction)),
      toggle (std::move (toggleFunction))
{
    setTitle (label);
}

void SwitchRow::mouseUp (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (at.x < 0 || at.y < 0 || at.x > getWidth() - 1 || at.y > getHeight() - 1)
        return;
    if (! toggle)
        return;
    toggle();
    // Every row of the open menu reads the setting again.
    for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        c->repaint();
}

void SwitchRow::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const bool highlighted = isItemHighlighted();
    if (highlighted)
    {
        if (effectiveMenuStyle() == 2)
        {
            g.setColour (juce::Colour (textNormal).withAlpha ((juce::uint8) 0x29));
            g.fillRoundedRectangle (2.0f, 0.5f, (float) std::max (w - 4, 0), (float) std::max (h - 1, 0), 8.0f);
        }
        else
        {
            g.fillAll (juce::Colour (buttonHover));
        }
    }
    // The menu's own item colours, which the look keeps readable on its fill and hover.
    auto& lookAndFeel = getLookAndFeel();
    g.setColour (lookAndFeel.findColour (highlighted && effectiveMenuStyle() != 2 ? juce::PopupMenu::highlightedTextColourId
                                                                                  : juce::PopupMenu::textColourId));

    if (isOn())
    {
        auto tick = lookAndFeel.getTickShape (1.0f);
        const juce::Rectangle<float> box ((float) tickLeft, (float) h * 0.5f - (float) tickHeight * 0.5f, (float) tickWidth, (float) tickHeight);
        const auto shape = tick.getBounds();
        if (! shape.isEmpty() && ! box.isEmpty())
            tick.applyTransform (tick.getTransformToScaleToFit (box, true, juce::Justification::centred));
        g.fillPath (tick);
    }

    g.setFont (lookAndFeel.getPopupMenuFont());
    g.drawFittedText (label, labelLeft, 0, std::max (w - labelMargins, 0), h, juce::Justification::centredLeft, 1, 1.0f);
}

void SwitchRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Big-menu mode first: the row is measured in the font it is then drawn in, so
    // the first menu shown does not cut the labels it measured in the small font.
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    const auto font = getLookAndFeel().getPopupMenuFont();
    idealWidth = (int) std::ceil (font.getStringWidthFloat (label)) + extraWidth;
    idealHeight = rowHeight;
}
