#pragma once

// The application's tooltip window while help balloons are on: a control's own
// tooltip, or for buttons, sliders and combo boxes without one a short hint made
// from the control's accessible title and its kind. A desktop window of its own
// with a 500 ms delay. A tip is given only while the pointer is over the control
// and nothing covers it: the base window keeps the last component the pointer
// was seen over, which stays so when a dialog opens above it or the pointer
// leaves for another window. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace EffectUi
{
class FallbackTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 500;

    FallbackTooltipWindow() : juce::TooltipWindow (nullptr, delayMs) {}

    juce::String getTipFor (juce::Component& component) override;

    /** The hint for a control, wherever the pointer is. */
    static juce::String hintFor (juce::Component& component);

    /** True while the pointer at this screen position is over the component (or one of its
        children) in the front-most of the program's windows there, and no modal window
        blocks it. */
    bool pointerOver (juce::Component& component, juce::Point<int> screenPosition) const;

    /** Where the pointer is; the desktop's pointer by default, tests replace it. */
    std::function<juce::Point<int>()> pointerPosition = []
    { return juce::Desktop::getMousePosition(); };
};
} // namespace EffectUi
