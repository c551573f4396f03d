/*
 * Builds knob cells in a parent component and keeps them in step with the effect in both
 * directions. The add method creates and places a cell and wires its knob, whose callback clamps
 * the value, stores it and then reports the change. The refresh method goes the other way and sets
 * values without notification, so a pull does not return as a store. Set valueText before calling
 * add, because add decides there whether the knob gets the custom text.
 */
#include "ui/editors/KnobBank.h"

#include "ui/controls/EffectSection.h"
#include "ui/controls/EffectTexts.h"
#include "ui/look/LookVariables.h"

#include <cmath>

namespace EffectEditors
{
KnobBank::~KnobBank()
{
    while (! cells.isEmpty())
        cells.removeLast();
}

juce::String KnobBank::textFor (int paramIndex, double value) const
{
    if (valueText)
        return valueText (paramIndex, value);
    return EffectUi::formatParamValue (*effect.paramInfo (paramIndex), value);
}

void KnobBank::add (int paramIndex, juce::Rectangle<int> area)
{
    // The index must be one the effect knows, since the returned pointer is dereferenced without a
    // test.
    const ParamInfo& info = *effect.paramInfo (paramIndex);
    auto* cell = cells.add (new Cell (info));
    cell->paramIndex = paramIndex;
    const double v = effect.getParam (paramIndex);
    cell->knob.setValue (v, juce::dontSendNotification);
    cell->knob.setTitle (info.name);
    // The lambda looks valueText up at call time, so it may be replaced later but must not be
    // emptied while the cell lives.
    if (valueText)
        cell->knob.valueToText = [this, paramIndex] (double value)
        { return valueText (paramIndex, value); };
    cell->knob.onValueChange = [this, cell]
    {
        const double value = cell->knob.getValue();
        const auto* d = effect.paramInfo (cell->paramIndex);
        const float f = (float) value;
        // Clamps to the parameter's range: with 0 to 10, a value of 12 stores 10 and -3 stores 0.
        effect.params[(size_t) cell->paramIndex].store (f < d->min ? d->min : std::min (f, d->max), std::memory_order_relaxed);
        cell->valueLabel.setText (textFor (cell->paramIndex, value), juce::dontSendNotification);
        if (onChange)
            onChange (cell->paramIndex);
    };
    parent.addAndMakeVisible (cell->knob);
    for (auto* label : { &cell->valueLabel, &cell->nameLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setAccessible (false);
        parent.addAndMakeVisible (*label);
    }
    cell->valueLabel.setText (textFor (paramIndex, v), juce::dontSendNotification);
    cell->valueLabel.setFont (juce::Font (10.0f).withTypefaceStyle ("Semibold"));
    cell->valueLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    cell->nameLabel.setText (juce::String (info.name).toUpperCase(), juce::dontSendNotification);
    cell->nameLabel.setFont (juce::Font (9.0f, juce::Font::bold));
    cell->nameLabel.setColour (juce::Label::textColourId, EffectUi::readableOnSection (juce::Colour (textDim), bodyTextContrast));
    const int x = area.getX(), y = area.getY();
    // The 44 pixel knob is centred in the 62 pixel cell (9 + 44 + 9), and the name ends at 59 + 12
    // = 71, the cell height.
    cell->knob.setBounds (x + 9, y, 44, 44);
    cell->valueLabel.setBounds (x, y + 46, 62, 13);
    cell->nameLabel.setBounds (x, y + 59, 62, 12);
}

void KnobBank::refresh()
{
    for (auto* cell : cells)
    {
        const auto* d = effect.paramInfo (cell->paramIndex);
        bool enabled = true;
        if (d->enableIfParam >= 0)
        {
            const float s = effect.getParam (d->enableIfParam);
            // The switch is stored as a float, so it is rounded before the comparison: 1.9999
            // counts as position 2. A value that is not finite disables the cell.
            enabled = std::isfinite (s) && (int) std::lround (s) == d->enableIfValue;
        }
        const double v = effect.getParam (cell->paramIndex);
        cell->knob.setValue (v, juce::dontSendNotification);
        cell->valueLabel.setText (textFor (cell->paramIndex, v), juce::dontSendNotification);
        const float alpha = enabled ? 1.0f : 0.4f;
        // The captions of a knob that cannot be used now are disabled with it: they say so by
        // their dimming, and a value cannot be typed in for it either.
        for (juce::Component* c : { (juce::Component*) &cell->valueLabel, (juce::Component*) &cell->nameLabel, (juce::Component*) &cell->knob })
        {
            c->setEnabled (enabled);
            if (c->getAlpha() != alpha)
                c->setAlpha (alpha);
        }
    }
}
} // namespace EffectEditors
