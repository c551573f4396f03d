#pragma once

// The keyboard focus line: the control that the keyboard reaches (through Tab, or a key that
// moved the focus) is outlined, so that a user working without the mouse sees where the next
// Return, Space or arrow key goes. A control that took the focus from a mouse press is not
// outlined: the user knows where they clicked. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZantuLook
{
/** A focus change this soon after a mouse press counts as made by that press. */
constexpr int focusByMouseMs = 400;

/** True while the component holds the keyboard focus and got it without a mouse press (the
    focus watcher starts on the first call; it follows every focus change after it). */
bool showsFocusLine (const juce::Component& c);

/** Draws the focus line just inside `area` (a button's or a box's rounded outline). */
void drawFocusLine (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour);
} // namespace ZantuLook
