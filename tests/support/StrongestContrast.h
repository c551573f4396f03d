#pragma once

// How well a text drawn in an area of a picture stands out: the strongest contrast any pixel of
// the area has against the ground taken beside it. A text that reads has some pixels of its own
// full colour; one that does not has none.

#include "ui/look/LookVariables.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace testkit
{
inline double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    double most = 1.0;
    for (int y = std::max (0, area.getY()); y < std::min (image.getHeight(), area.getBottom()); ++y)
        for (int x = std::max (0, area.getX()); x < std::min (image.getWidth(), area.getRight()); ++x)
            most = std::max (most, colourContrast (image.getPixelAt (x, y), ground));
    return most;
}
} // namespace testkit
