#pragma once

// Window bounds as the settings and the window sets keep them: the text form
// "x y w h" in both directions, and a rectangle kept on a display. Used by the
// main window, its window sets and the windows of the views (the Meter Strip,
// the Visualiser, the Channels list). Message thread (keepOnDisplay asks the
// desktop for its displays).

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowSets
{
/** Bounds text "x y w h": tokens split at each of ",; \t\r\n" after leading white space, each
    read as a C-style integer (missing or non-numeric: 0). */
juce::Rectangle<int> parseBounds (const juce::String& text);
/** The bounds text of a rectangle ("x y w h"). */
juce::String boundsText (juce::Rectangle<int> r);

/** Keeps a window's bounds on a display: inside the user area of the display nearest to them. */
juce::Rectangle<int> keepOnDisplay (juce::Rectangle<int> bounds);
} // namespace WindowSets
