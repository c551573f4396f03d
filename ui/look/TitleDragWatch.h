#pragma once

// An open menu or popup closes on a drag of a window's title bar, and not on the window
// manager's other configure events. The framework closes the menu in front on every configure
// event of a titled window of the program it reads, taking each for a drag of the title bar.
// The window manager sends many more: for the raise and the focus a press asks for, for a
// change of stacking, in answer to the program's own resize, and after every rewrite of a
// window's size hints, which the framework itself makes on each configure event of a
// resizable window with size limits (so one configure brings the next). A menu opened by a
// click then closed again at once whenever one of these came after it opened.
//
// The watch sits between the framework and its X connection. A configure event of a titled
// window that an open menu blocks, with the window where the framework holds it (in the place
// and at the size it had), reaches the framework as a gravity event of the window: the
// framework reads the window's bounds again the same way and closes nothing, and the watch
// tells the window when it came to the front, as the framework would. A window that moved or
// changed its size on its own (a drag of its title bar, or a move the window manager made)
// still closes the menu in front. Every other event passes as it came. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class TitleDragWatch
{
public:
    /** Puts the watch between the framework and the X server for the rest of the run. Once
        is enough; later calls do nothing. Does nothing without a display. */
    static void install();

    /** Whether the watch stands between the framework and the X server. */
    static bool isInstalled();
};
