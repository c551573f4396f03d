#include "ui/strip/PresetPartsChooser.h"

#include "ui/look/Translation.h"
#include "ui/strip/ChannelSettings.h"

namespace PresetParts
{
const char* partName (int part)
{
    static const char* const names[numParts] = { "Input and Output", "Filters", "Inserts", "Sends", "Fader and Pan",
                                                 "Mute, Solo and Safe" };
    return part >= 0 && part < numParts ? names[part] : "";
}

Chooser::Chooser (int, int mask)
{
    for (int i = 0; i < numParts; ++i)
    {
        boxes[(size_t) i] = std::make_unique<juce::ToggleButton> (tr (partName (i)));
        boxes[(size_t) i]->setToggleState ((mask & (1 << i)) != 0, juce::dontSendNotification);
        addAndMakeVisible (*boxes[(size_t) i]);
    }
    setSize (240, numParts * 24);
}

bool Chooser::isTicked (int part) const
{
    return part >= 0 && part < numParts && boxes[(size_t) part]->getToggleState();
}

bool Chooser::offers (int part) const
{
    return part >= 0 && part < numParts;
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
    for (int i = 0; i < numParts; ++i)
        boxes[(size_t) i]->setBounds (0, i * 24, getWidth(), 22);
}
} // namespace PresetParts
