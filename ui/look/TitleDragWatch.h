#pragma once

// An open menu or popup closes on a drag of a window's title bar, and not on the window
// manager's other configure events. The framework closes the menu in front on every configure
// event of a titled window of the program it reads, taking each for a drag of the title bar.
// The window manager sends many more: for the raise and the focus a press asks for, for a
// change of stacking, and in answer to every placing of the window by the program, among them
// the one the framework makes itself, at the place the window already has, whenever it renews a
// window's picture after the window went unpainted for three seconds. A menu opened by a click
// then closed again at once whenever one of these came after it opened.
//
// The framework also hears of every window under the root, and closes the menu in front on a
// configure event of a window that holds one of the program's windows (the window manager's
// frame of it, raised or restacked on a click), as for a drag of that frame.
//
// The watch sits between the framework and its X connection. While a menu or popup is open in
// a window of its own, a configure event of a titled window it blocks, or of a frame that holds
// such a window, is handed on as a gravity event when every such window stands where the
// framework holds it (in the place and at the size it had): the framework reads a window's
// bounds again for it as for a configure event, ignores it for a window not its own, and
// closes nothing; the watch tells a restacked window when it came to the front, as the
// framework would. A window that moved or changed its size on its own (a drag of its title
// bar, or a move the window manager made) still closes the menu. Every other event passes as
// it came. Message thread.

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
