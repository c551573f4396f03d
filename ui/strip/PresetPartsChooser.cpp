#include "ui/strip/PresetPartsChooser.h"

#include "ui/strip/ChannelDocument.h"

namespace PresetParts
{
Chooser::Chooser (int copyModeIn, int mask) : copyMode (copyModeIn)
{
    int shown = 0;
    for (int i = 0; i < numParts; ++i)
    {
        const auto& part = list()[(size_t) i];
        boxes[(size_t) i] = std::make_unique<juce::ToggleButton> (part.label);
        boxes[(size_t) i]->setTooltip (part.description);
        boxes[(size_t) i]->setToggleState ((mask & (1 << i)) != 0, juce::dontSendNotification);
        if (offers (i))
        {
            addAndMakeVisible (*boxes[(size_t) i]);
            ++shown;
        }
    }
    setSize (240, shown * 24);
}

bool Chooser::isTicked (int part) const
{
    return part >= 0 && part < numParts && boxes[(size_t) part]->getToggleState();
}

bool Chooser::offers (int part) const
{
    return part >= 0 && part < numParts && (copyMode == 1 || ! list()[(size_t) part].copyOnly);
}

int Chooser::resultMask() const
{
    int mask = 0;
    for (int i = 0; i < numParts; ++i)
        if (isTicked (i) || ! offers (i))
            mask |= 1 << i;
    return mask;
}

void Chooser::resized()
{
    int row = 0;
    for (int i = 0; i < numParts; ++i)
        if (offers (i))
            boxes[(size_t) i]->setBounds (0, 24 * row++, getWidth(), 22);
}
} // namespace PresetParts
