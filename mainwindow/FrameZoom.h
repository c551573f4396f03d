#pragma once

// The zoom rules of the main window, apart from the window so tests run them
// headless: the strip width and UI zoom steps, the focused strip's automatic
// width, the scroll animation's ease, and where the window goes on a display.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace FrameZoom
{
inline constexpr std::array<int, 9> stripWidthSteps { 52, 64, 76, 88, 100, 116, 134, 156, 180 };
inline constexpr std::array<int, 6> uiZoomSteps { 80, 90, 100, 110, 125, 150 };
constexpr int minStripWidth = 52, maxStripWidth = 180;
constexpr int minFocusWidth = 100, maxFocusWidth = 400, focusWidthStep = 20;
constexpr int minUiZoom = 80, maxUiZoom = 150;
constexpr double scrollMs = 260.0;
constexpr int minFitWidth = 1472;

/** The step dir (+1 or -1) from the largest step not above current (the first for a value
    below it), held at the ends. */
int stepFrom (const int* steps, int count, int current, int dir);
template <size_t N>
int stepFrom (const std::array<int, N>& steps, int current, int dir)
{
    return stepFrom (steps.data(), (int) N, current, dir);
}

/** The UI zoom step dir away from current; from a value between two steps, in goes to the next
    step above and out to the next below. */
int uiZoomStepFrom (int current, int dir);

/** The focused strip's width when none is chosen, from the common width. */
int automaticFocusWidth (int commonWidth);

/** The ease-out of the scroll animation at t (0..1): 1 - (1 - t)^3. */
double scrollEase (double t);

/** A display's whole and usable areas. */
struct Display
{
    juce::Rectangle<int> total, user;
    bool isMain = false;
};

/** The window moved and shrunk into the user area of the display it overlaps most (the later
    one on a tie); unchanged without displays. */
juce::Rectangle<int> keepOnDisplay (juce::Rectangle<int> window, const std::vector<Display>& displays);

/** The window that fits strips summing to stripsWidth: at least 1472 wide, at most the main
    display's user area, centred, its full height. */
juce::Rectangle<int> fitToStrips (int stripsWidth, juce::Rectangle<int> userArea);
} // namespace FrameZoom
