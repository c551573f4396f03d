#pragma once

// SideDocks::FineSlider: a slider whose drag becomes 3.5 times finer while
// Command is held, and whose dragged values snap to tenths. Pressing or
// releasing Command mid-drag re-anchors at the current point, so the value
// never jumps. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace SideDocks
{
class FineSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    static constexpr double fineDivisor = 3.5;

    /** The pixels that cover the whole range: 1 below 12 px of width, else width - 10. */
    static int dragSpan (int widthPx) { return widthPx < 12 ? 1 : widthPx - 10; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void anchorAt (float x, bool commandHeld);

    bool fineActive = false;
    bool startedDuringDrag = false;
    bool commandAtAnchor = false;
    float anchorX = 0.0f;
    double anchorProportion = 0.0;
};
} // namespace SideDocks
