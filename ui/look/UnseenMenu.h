#pragma once

// A menu the user asked for and never saw leaves the Escape that follows to that menu. A menu
// asked for by a press waits for the window manager's answer (WindowSettle) and can be dropped
// before it opens; an open menu closes at once when the program loses the focus it had, as it
// does when another program's window takes it. The user, seeing no menu, presses Escape to be rid of
// it, and the window behind, whose own key rules close it on Escape with nothing open in front,
// would close: the window the user was working in. So while such a menu is fresh (no click since,
// within escapeGraceMs of its asking or its end), the first Escape that reaches a window with no
// menu open is taken by the menu's record instead, and a menu still waiting to open is dropped.
// A menu the user saw and closed (by a choice, Escape or a click) leaves nothing behind. The
// windows that close on Escape (the Media, Lyrics and Key Commands windows) ask takesEscape
// first. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class UnseenMenu
{
public:
    /** How long after a menu was asked for, or went unseen, an Escape is still taken for it. */
    static constexpr int escapeGraceMs = 5000;

    /** A menu is asked for and waits to open (WindowSettle's wait started). */
    static void asked();
    /** The menu asked for will not open: its wait was dropped or replaced, or its component went. */
    static void dropped();
    /** The wait ran its action, which opened the menu or chose to open none. */
    static void ran();
    /** A menu window opened (the look-and-feel's preparation of every menu window). The first
        one while no menu is open is the menu followed; its submenus are not. */
    static void opened (juce::Component& menuWindow);

    /** Called by a window that closes on Escape, for an Escape that reached it with no menu
        open. True (once) when the Escape was meant for a menu the user never saw: the window
        then does nothing with it. A menu still waiting to open is then dropped. */
    static bool takesEscape();
};
