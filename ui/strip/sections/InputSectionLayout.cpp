// What the input band's layout does beyond placing its controls: hiding them when the band is
// not shown or has no room for them, and telling a heading where its buttons are. Message thread.

#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/SectionLayout.h"

void InputSection::hideControls()
{
    for (auto* c : std::initializer_list<juce::Component*> { &inputBox, &gainKnob, &invButton, &appButton, &midiPortBox, &midiChannelBox })
        c->setVisible (false);
}

void InputSection::hideOverflowing()
{
    SectionLayout::hideOverflowing (bandArea, { &inputBox, &gainKnob, &invButton, &appButton, &midiPortBox, &midiChannelBox, &monoButton });
}

std::array<juce::Rectangle<int>, 2> InputSection::headingButtons() const
{
    std::array<juce::Rectangle<int>, 2> placed;
    const juce::Component* buttons[] = { &appButton, &invButton };
    for (size_t i = 0; i < placed.size(); ++i)
        if (buttons[i]->isVisible())
            placed[i] = buttons[i]->getBounds() + getPosition();
    return placed;
}
