#pragma once

// The application's tooltip window while help balloons are on: a control's own
// tooltip, or for buttons, sliders and combo boxes without one a short hint made
// from the control's accessible title and its kind. A desktop window of its own
// with a 500 ms delay. A tip is given only while the pointer is over the control
// and nothing covers it: the base window keeps the last component the pointer
// was seen over, which stays so when a dialog opens above it or the pointer
// leaves for another window. A tip also goes when a menu or another of the
// program's windows opens after the pointer came to the control, wherever it
// opens (the tip window stays above every window and would be drawn over it),
// and comes back only once that window has closed or the pointer has gone to
// another control. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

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

    /** The program's windows open now that take the pointer: menus and windows, not this one,
        drop shadows or focus outlines. */
    std::vector<juce::Component*> openWindows() const;

    /** Where the pointer is; the desktop's pointer by default, tests replace it. */
    std::function<juce::Point<int>()> pointerPosition = []
    { return juce::Desktop::getMousePosition(); };

private:
    /** The control the pointer came to, and the windows open then. */
    juce::Component::SafePointer<juce::Component> tipOwner;
    std::vector<juce::Component::SafePointer<juce::Component>> windowsAtOwner;
};
} // namespace EffectUi
