#pragma once

// Texts put back over a veil. A dark veil laid over a component (a bypassed effect panel) dims
// its texts with it, below what can be read. Painting the
// component once more through a context that keeps only its glyphs puts them back on top, each
// in its colour as the veil dims it, moved no further than it must to read on its veiled ground:
// the component stays dark, its texts legible. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints component's glyphs again at at (its origin in g's coordinates), clipped to its bounds
    there, over a veil already laid over it, and the drop arrows of its choosers with them.
    Other fills, lines and images are left out; a child that
    paints through a cached image of its own is left out with them. Every ground counts as white
    under the veil, so the veil must be dark enough that light text reads on it: black at alpha
    0.55 or more (a lighter one leaves mid greys on which neither white nor black reaches the
    rule). */
void paintTextsOverVeil (juce::Graphics& g, juce::Component& component, juce::Point<int> at, juce::Colour veil);
