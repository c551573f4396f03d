/*
 * Connects a knob with its two labels to a getter and a setter. User changes run from the knob
 * through onValueChange into the setter, while refresh carries the model's value back without
 * calling the setter. Both directions end by rewriting the value label.
 */
#include "effects/fxchain/ui/KnobCell.h"

#include "platform/A11y.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"

#include <cmath>

namespace ChannelStrip
{
KnobCell::KnobCell (Bind b, const juce::String& titleText, const juce::String& shortName)
    : bind (std::move (b)), knob (bind.info), title (titleText)
{
    addAndMakeVisible (knob);
    for (auto* label : { &nameLabel, &valueLabel })
    {
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
    }
    nameLabel.setText (shortName.isNotEmpty() ? shortName : juce::String (bind.info.name), juce::dontSendNotification);
    nameLabel.setFont (juce::Font (13.0f));
    valueLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    lookAndFeelChanged();
    knob.setTitle (title);
    // Set before onValueChange is installed, so construction writes nothing to the model.
    knob.setValue (bind.get(), juce::dontSendNotification);

    knob.onValueChange = [this]
    {
        if (! updating)
        {
            bind.set ((float) knob.getValue());
            // During a drag speech waits for onDragEnd; a change made without the mouse button
            // held is spoken at once.
            if (! knob.isMouseButtonDown())
                announce();
        }
        valueLabel.setText (formatted(), juce::dontSendNotification);
    };
    knob.onDragEnd = [this]
    { announce(); };

    setSize (cellWidth, cellHeight);
    valueLabel.setText (formatted(), juce::dontSendNotification);
}

KnobCell::~KnobCell() = default;

juce::String KnobCell::formatted() const
{
    const double v = knob.getValue();
    if (knob.valueToText)
        return knob.valueToText (v);
    return EffectUi::formatParamValue (knob.getParamInfo(), v);
}

void KnobCell::announce() const { A11y::announce (title + " " + formatted()); }

void KnobCell::refresh()
{
    const float v = bind.get();
    // The tolerance absorbs rounding between the knob's double and the model's float.
    if (std::abs ((float) knob.getValue() - v) > 0.0001f)
    {
        updating = true;
        knob.setValue (v, juce::dontSendNotification);
        updating = false;
        // No notification was sent, so the label has to be updated here.
        valueLabel.setText (formatted(), juce::dontSendNotification);
    }
}

void KnobCell::lookAndFeelChanged()
{
    // The cells sit on the section panels: their texts follow the theme.
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (textBright));
}

void KnobCell::resized()
{
    const int w = getWidth();
    nameLabel.setBounds (0, 0, w, 16);
    // In a 66 px cell the knob starts at x = 11 and ends at y = 61, where the value label begins.
    knob.setBounds ((w - 44) / 2, 17, 44, 44);
    valueLabel.setBounds (0, 61, w, 16);
}
} // namespace ChannelStrip
