#pragma once

// The fill of a key that keeps its own colours, chosen so that its text reads.

#include "ui/look/LookVariables.h"

#include <juce_graphics/juce_graphics.h>

/** The fill kept where text reads at minRatio on both ends of the key's soft gradient (the fill
    brightened by 0.06 at the top, darkened by 0.08 at the bottom, as the look paints a key);
    otherwise blended towards black or white, whichever stands further from the text, by the
    least step that reaches the ratio, so a lit key keeps its hue and its white text. Alpha is
    kept. */
juce::Colour keyFillUnder (juce::Colour fill, juce::Colour text, double minRatio = bodyTextContrast);
