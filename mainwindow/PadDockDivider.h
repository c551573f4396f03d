#pragma once

// The thin vertical bar between the mixer and a side dock of the main window
// (the right sidebar, the docked Channels list). It knows nothing about docks:
// it turns drags, clicks, double-clicks and arrow keys into five callbacks and
// paints itself open or folded; the owner keeps `folded` and `panelOnLeft` in
// step and owns every size rule. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PadDockDivider : public juce::Component
{
public:
    /** The distance a press must move before it counts as a drag. */
    static constexpr int dragThreshold = 4;
    /** The arrow keys' step in pixels. */
    static constexpr int keyStep = 20;

    PadDockDivider();

    /** +20 for the Left arrow key, -20 for the Right arrow key. */
    std::function<void (int)> onKeyStep;
    /** Mouse-down x minus current x in screen pixels (positive to the left). */
    std::function<void (int)> onDrag;
    /** On mouse-down and before every arrow-key step. */
    std::function<void()> onDragStart;
    /** On every mouse-up. */
    std::function<void()> onDragEnd;
    /** Fold an open panel or open a folded one. */
    std::function<void()> onToggleFold;
    bool folded = false;
    /** The panel sized by this divider lies to its left. */
    bool panelOnLeft = false;
    int mouseDownX = 0;
    bool dragging = false;

    /** Whether a divider draws itself focused: it has the keyboard focus. Pictures replace it. */
    static std::function<bool (const PadDockDivider&)> focusQuery;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    static void call (const std::function<void()>& f)
    {
        if (f != nullptr)
            f();
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadDockDivider)
};
