#pragma once

// What the section views' help texts share: a chooser's tooltip, which its text label carries
// too (the label takes the hover), and the tooltip given again as the accessible description,
// so a screen reader says what the mouse shows. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace SectionHelp
{
/** Sets a chooser's tooltip on the box and on its text label. */
inline void setBoxTooltip (juce::ComboBox& box, const juce::String& tip)
{
    box.setTooltip (tip);
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tip);
}

/** The tooltip of a chooser's text label (where a chooser whose help follows its choice keeps
    it), else the box's own. */
inline juce::String labelTooltip (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getTooltip();
    return box.getTooltip();
}

/** Gives a control its tooltip as its accessible description. */
template <typename Control>
void describeByTooltip (Control& control)
{
    control.setDescription (control.getTooltip());
}
} // namespace SectionHelp
