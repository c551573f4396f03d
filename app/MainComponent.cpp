/*
 * Fits the main window's first width to its strips.
 */
#include "app/MainComponent.h"

juce::Rectangle<int> initialMainWindowBounds (juce::Rectangle<int> userArea, const std::vector<int>& stripWidths, int defaultWidth)
{
    int sum = 0;
    for (int w : stripWidths)
        sum += w > 0 ? w : defaultWidth;
    // Twenty strips of 100 ask for 2000; a 1920 wide area caps that at 1920.
    const int width = std::min (userArea.getWidth(), std::max (1472, sum));
    return { userArea.getX() + (userArea.getWidth() - width) / 2, userArea.getY(), width, userArea.getHeight() };
}
