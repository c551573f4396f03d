#pragma once

// The application's tooltip window while help balloons are on: a control's own
// tooltip, or for buttons, sliders and combo boxes without one a short hint made
// from the control's accessible title and its kind. A desktop window of its own
// with a 500 ms delay. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace EffectUi
{
class FallbackTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 500;

    FallbackTooltipWindow() : juce::TooltipWindow (nullptr, delayMs) {}

    juce::String getTipFor (juce::Component& component) override;
};
} // namespace EffectUi
