#pragma once

// What the look paints on a key, for components that paint over one (a lamp on a pad, a
// chooser's arrow put back over a veil) and must know what their shapes lie on. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZantuLook
{
/** The colour a button's panel is filled with in a state (the middle of its soft gradient). */
juce::Colour buttonFace (const juce::Button& button, bool isHighlighted, bool isDown);

/** Paints a chooser's drop arrow where the look puts it in a box of w x h, in colour. */
void fillComboArrow (juce::Graphics& g, int w, int h, juce::Colour colour);
} // namespace ZantuLook
