#pragma once

// The main window's menu bar: the framework's, with a menu opened by a press shown once the
// window manager has answered that press (WindowSettle). A press on the bar while another of
// the program's windows has the focus moves the focus and raises this window, and the window
// manager's answer comes as a configure event of the window; the framework closes any menu
// open when it reads one (it takes it for a drag of the title bar), so a menu shown at once
// closed again whenever the answer came late. Keys and the moves from one open menu to the
// next are the framework's own. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class SettledMenuBar : public juce::MenuBarComponent
{
public:
    using juce::MenuBarComponent::MenuBarComponent;

    /** Gives the window a bar of this kind for the model, height pixels high (the window's
        own setMenuBar sets the height and the model it reports). */
    static void install (juce::DocumentWindow& window, juce::MenuBarModel* model, int height);

    /** The index of the bar's item at a point of the bar, or -1. */
    int itemAt (juce::Point<int> p) const;

    void mouseDown (const juce::MouseEvent& e) override;
};
