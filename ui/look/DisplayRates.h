#pragma once

// The refresh rate the framework paces a window's repaints by, for displays that report none.
//
// The framework dispatches each window's pending repaints from a timer at its display's refresh
// rate, and falls back to 100 Hz where the display reports no rate (virtual X servers, some
// remote desktops): the message thread then wakes a hundred times a second even while nothing
// moves. The program's views tick at 30 Hz at most, so such displays are given 60 Hz instead. The
// framework reads the rate when a window is configured (shown, moved or resized), and rebuilds its
// display list when the scale changes, so the rates are filled again after each rebuild.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace DisplayRates
{
/** The rate given to a display that reports none. */
constexpr double fallbackHz = 60.0;

/** Gives every display without a usable rate (none, zero, or not a finite number of at least
    1 Hz) the fallback rate; true when one was changed. */
bool fillMissing (juce::Array<juce::Displays::Display>& displays);

/** fillMissing on the desktop's own display list. */
bool fillMissingOnDesktop();
} // namespace DisplayRates
