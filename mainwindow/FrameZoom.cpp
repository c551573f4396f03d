/*
 * Works out zoom steps, widths and window rectangles from the arguments and the header's tables
 * alone, keeping no state. The rectangle functions limit a window's size before placing it, so the
 * result lies inside the user area.
 */
#include "mainwindow/FrameZoom.h"

#include <cmath>

namespace FrameZoom
{
int stepFrom (const int* steps, int count, int current, int dir)
{
    // Needs ascending steps. Among the strip widths 90 counts as 88, so up gives 100 and down
    // gives 76.
    int i = 0;
    for (int k = 0; k < count; ++k)
        if (steps[k] <= current)
            i = k;
    return steps[juce::jlimit (0, count - 1, i + dir)];
}

int uiZoomStepFrom (int current, int dir)
{
    const int count = (int) uiZoomSteps.size();
    for (int k = 0; k < count; ++k)
        if (uiZoomSteps[(size_t) k] == current)
            return uiZoomSteps[(size_t) juce::jlimit (0, count - 1, k + dir)];
    // Between two steps: in goes to the next step above, out to the next below.
    if (dir > 0)
    {
        for (const int step : uiZoomSteps)
            if (step > current)
                return step;
        return uiZoomSteps.back();
    }
    for (int k = count; --k >= 0;)
        if (uiZoomSteps[(size_t) k] < current)
            return uiZoomSteps[(size_t) k];
    return uiZoomSteps.front();
}

int automaticFocusWidth (int commonWidth)
{
    // 88 gives 180, 134 gives 214, and 180 or more gives 260.
    if (commonWidth < 100)
        return 180;
    return commonWidth < maxStripWidth ? commonWidth + 80 : 260;
}

double scrollEase (double t)
{
    const double u = 1.0 - juce::jlimit (0.0, 1.0, t);
    return 1.0 - u * u * u;
}

juce::Rectangle<int> keepOnDisplay (juce::Rectangle<int> window, const std::vector<Display>& displays)
{
    const Display* best = nullptr;
    // Starts below zero so that a window overlapping no display, area 0, still gets one: the last
    // in the list.
    long long bestArea = -1;
    for (const auto& d : displays)
    {
        const auto overlap = d.total.getIntersection (window);
        const long long area = (long long) overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            bestArea = area;
            best = &d;
        }
    }
    if (best == nullptr)
        return window;
    const auto a = best->user;
    const int w = juce::jmin (window.getWidth(), a.getWidth()), h = juce::jmin (window.getHeight(), a.getHeight());
    // A 1000 wide window at x 900 on an area from 0 to 1440 moves to x 440.
    const int x = juce::jlimit (a.getX(), a.getX() + juce::jmax (0, a.getWidth() - w), window.getX());
    const int y = juce::jlimit (a.getY(), a.getY() + juce::jmax (0, a.getHeight() - h), window.getY());
    return { x, y, w, h };
}

juce::Rectangle<int> fitToStrips (int stripsWidth, juce::Rectangle<int> userArea)
{
    // The display's width wins over the minimum: strips of 1200 give 1472 on a 1920 wide area,
    // placed 224 from its left.
    const int w = juce::jmin (juce::jmax (stripsWidth, minFitWidth), userArea.getWidth());
    return { userArea.getX() + (userArea.getWidth() - w) / 2, userArea.getY(), w, userArea.getHeight() };
}
} // namespace FrameZoom
