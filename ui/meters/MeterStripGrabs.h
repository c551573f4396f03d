#pragma once

// Two small controls of the Meter Strip that hold no layout value of their
// own: SplitGrab, the thin bar between two areas (dragged, stepped with the
// arrow keys or double-clicked), and FoldBar, the "CHANNEL METERS" header
// that folds the meter columns away. Each reports the gesture through
// callbacks its owner installs; the owner changes its layout, stores it and
// lays itself out. Message thread only.

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace MeterStripUi
{
class SplitGrab : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** widthGrab: a vertical bar that changes a width; otherwise a horizontal bar for a height. */
    SplitGrab (const juce::String& title, bool widthGrab);

    /** A drag or a key step begins. */
    std::function<void()> onStart;
    /** A drag, a key step or a double-click reset ended. */
    std::function<void()> onEnd;
    /** Double-click: back to the size it had at first. */
    std::function<void()> onReset;
    /** The distance in pixels from the press point (positive to the right or downwards). */
    std::function<void (int)> onDrag;
    /** An arrow key: +20 or -20. */
    std::function<void (int)> onStep;
    bool widthGrab;
    /** Screen x (width grab) or y (height grab) of the last press. */
    int dragStart = 0;

    /** The bar's fixed colours: focused, hovered or dragged, idle. */
    static constexpr juce::uint32 focusColour = 0xffe8963a, hoverColour = 0xff8a8f98, idleColour = 0xff4a4e55;
    static constexpr int keyStep = 20;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    int axisOf (juce::Point<int> screenPoint) const { return widthGrab ? screenPoint.x : screenPoint.y; }
};

class FoldBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    FoldBar();

    /** The user asked to fold or unfold; the owner toggles its state and calls setFolded. */
    std::function<void()> onClick;
    bool folded = false;

    /** Stores the state, sets the title and tooltip that describe it, repaints. */
    void setFolded (bool isFolded);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace MeterStripUi
