#pragma once

// The main window's content is mainwindow's MainComponent; the shell adds the
// window's first bounds here.

#include "mainwindow/MainComponent.h"

#include <vector>

/** The program-wide default strip width (pixels). */
inline constexpr int defaultStripWidth = 100;

/** The main window's first bounds in a display's user area: full height,
    centred, max (1472, the strips' width) wide up to the area's width; a strip
    of width 0 or less counts defaultWidth. */
juce::Rectangle<int> initialMainWindowBounds (juce::Rectangle<int> userArea, const std::vector<int>& stripWidths,
                                              int defaultWidth = defaultStripWidth);
