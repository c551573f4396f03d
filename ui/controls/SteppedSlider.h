#pragma once

// KnobSteps::SteppedSlider: the stepping rules shared by effect knobs, the
// strip's filter knobs and the sidechain knob. A drag moves through the
// (skewed) range with a fine mode while Command is held, re-anchored whenever
// Command changes so the value never jumps; arrow keys step by the knob's
// step, by tenths with Command, by ten steps with Shift. Values snap to the
// step, or for continuous knobs to whole numbers (tenths on narrow ranges).
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace KnobSteps
{
class SteppedSlider : public juce::Slider
{
public:
    SteppedSlider();

    /** The snap of a value change: step when it is 1 or more, else 0.1 with fine, else 1.0 for a
        range of 10 or wider and 0.1 for a narrower one. */
    double snapInterval (bool fine) const;

    /** v rounded half away from zero to a multiple of q, then kept in the range. */
    double snapToInterval (double v, double q) const;

    /** Up and Right raise, Down and Left lower by one step (ten with Shift); Option, Command with
        Left or Right, and other keys are not handled. */
    bool arrowKey (int keyCode, juce::ModifierKeys mods);

    /** The drag of a press that started dragging; nothing otherwise. */
    void fineDrag (const juce::MouseEvent& e);

    juce::MouseCursor getMouseCursor() override;

    double step = 0.0;
    double fineFactor = 10.0;
    bool dragging = false;
    juce::Point<float> dragStart;
    double startProportion = 0.0;
    bool fineAtStart = false;
    float wheelAccumulator = 0.0f;
};
} // namespace KnobSteps
