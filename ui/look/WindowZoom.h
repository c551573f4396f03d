#pragma once

// The UI zoom is the framework's global scale. A change of it keeps every window's size on the
// screen and so gives it a smaller or larger size in the interface's units: a pad window drawn
// at 125 % shrank back to what it showed at 100 %, and an effect window's panels were cut and
// scrolled. setUiScale sets the scale with the windows keeping their size in the interface's
// units instead, so what they show grows and shrinks with the zoom, as the main window's strips
// do. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace WindowZoom
{
/** Sets the global scale; every resizable window on the desktop but except keeps its size in
    the interface's units and its centre's place on the screen, moved and shrunk into the work
    area of the display it is on. except (the main window, which keeps its place on the screen
    and fits more or fewer strips) may be null. */
void setUiScale (float scale, const juce::Component* except);
} // namespace WindowZoom
