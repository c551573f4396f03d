#pragma once

// The wizard's window as its card lists lie in it: the strip area's colour with the left
// glass panel the cards are drawn on, at the wizard's size, for the cards' contrast tests.

#include "document/ui/WizardFrame.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"

namespace wizardtest
{
struct WizardGlass : juce::Component
{
    WizardGlass() { setSize (820, 560); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (stripAreaBg));
        fillGlassPanel (g, WizardFrame::cardPanel (getHeight()), 7.0f);
    }
};
} // namespace wizardtest
