#pragma once

// mainwindow: the watcher that ends a strip's preset mode, a mouse listener the
// main window registers with the desktop while it lives. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

/** Ends a strip's preset mode on any press outside the top 14 pixels of its preset row. */
class PresetModeWatcher : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
};
