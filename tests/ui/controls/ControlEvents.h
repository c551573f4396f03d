/*
 * Builds the JUCE event values that the control tests pass straight to handlers such as mouseDown,
 * keyPressed and mouseWheelMove, together with the modifier sets those events carry.
 */
#pragma once

// Synthesised mouse, key and wheel events for driving controls in tests.

#include <juce_gui_basics/juce_gui_basics.h>

namespace controltest
{
// The press position and press time equal the current ones and mouseWasDragged is false, so an
// event made here reports a drag distance of zero. A drag is a row of such calls, and the control
// under test has to remember where the press was.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, clicks, false };
}

inline const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys leftCommand (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
inline const juce::ModifierKeys leftOption (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
inline const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

inline juce::KeyPress key (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

inline constexpr int shift = juce::ModifierKeys::shiftModifier;
inline constexpr int command = juce::ModifierKeys::commandModifier;
inline constexpr int option = juce::ModifierKeys::altModifier;

inline juce::MouseWheelDetails notch (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Differs from notch only in isSmooth, the flag JUCE sets for trackpad-like input with fine
// deltas.
inline juce::MouseWheelDetails smooth (float deltaY, float deltaX = 0.0f)
{
    auto w = notch (deltaY, deltaX);
    w.isSmooth = true;
    return w;
}
} // namespace controltest
