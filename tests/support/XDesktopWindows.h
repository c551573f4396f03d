#pragma once

// The framework's windows seen through the X server, for window tests that click and read the
// stacking order: where a window really is, whether it is up, and which is on top. Built on
// XDesktop, with JUCE's headers (XDesktop itself stays free of them).

#include "tests/support/XDesktop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace xdesktop
{
/** The component's X window id (what its peer's handle is). */
unsigned long windowOf (const juce::Component& c);

/** Whether the window is up as the user sees it: mapped, and framed when a window manager runs. */
bool isUp (const juce::Component& window, bool withManager);

/** A real click at the centre of the component, placed from where the X server has its window:
    the window manager moves a window it frames (below its title bar), and the framework may not
    hear of it, so the window's own idea of its place can be a title bar off. The pointer comes
    from outside the component first, as a user's does. */
bool clickAtCentre (const juce::Component& c);

/** Waits (up to 20 s, the message loop turning) until the window has stood where the X server
    has it for half a second and the framework knows that place (told once more when the window
    manager left it unsaid): a loaded window manager carries out a move the program asked for
    late, and a click placed from the window's position before then lands elsewhere. */
bool heldStill (juce::Component& window);

/** Whether upper is stacked above lower: the window manager's order under one (both managed),
    else the X server's order of the root's children. */
bool onTopOf (const juce::Component& upper, const juce::Component& lower, bool withManager);
} // namespace xdesktop
