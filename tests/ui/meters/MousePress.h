#pragma once

// A mouse press delivered straight to a component's mouseDown.

#include <juce_gui_basics/juce_gui_basics.h>

namespace meterstest
{
inline void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at,
                              juce::Time::getCurrentTime(), 1, false);
    c.mouseDown (e);
}
} // namespace meterstest
