/*
 * Measures the label's text against the width inside its border and wraps it when it does not fit.
 * linesFor, meant for the owner's layout, and paint both hand that inner width to layoutFor, so at
 * the same label width they break the text at the same words. Text, font and colour are read
 * afresh on each call; nothing is cached.
 */
#include "media/ui/StatusText.h"

#include <algorithm>
#include <cmath>

namespace RecorderUi
{
juce::TextLayout StatusText::layoutFor (float textWidth) const
{
    juce::AttributedString text;
    text.setText (getText());
    text.setFont (getFont());
    text.setColour (findColour (juce::Label::textColourId));
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, std::max (1.0f, textWidth));
    return layout;
}

int StatusText::linesFor (int width) const
{
    const auto textWidth = (float) (width - getBorderSize().getLeftAndRight());
    if (getText().isEmpty() || textWidth <= 0.0f || getFont().getStringWidthFloat (getText()) <= textWidth)
        return 1;
    // A text that wraps to five lines still reports 3.
    return std::clamp (layoutFor (textWidth).getNumLines(), 1, maxLines);
}

void StatusText::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    if (area.isEmpty() || getText().isEmpty())
        return;
    // One line is drawn as every label draws it; more are laid out at words, centred as a block.
    if (getFont().getStringWidthFloat (getText()) <= area.getWidth() || area.getHeight() < 2.0f * getFont().getHeight())
    {
        juce::Label::paint (g);
        return;
    }
    // The layout itself is not capped at maxLines, so the clip bounds it; the saved state keeps
    // that clip from outlasting this draw.
    g.saveState();
    g.reduceClipRegion (getLocalBounds());
    layoutFor (area.getWidth()).draw (g, area);
    g.restoreState();
}
} // namespace RecorderUi
