#pragma once

// EffectKnob: the rotary control of one effect parameter, built from its
// descriptor (range, skew centre, step, name, default, value texts). Option-
// click sets the default, double-click types a value in a glass popup, a right
// click offers learning through the enclosing effect owner; keys and the wheel
// step as KnobSteps::SteppedSlider does. It never writes the effect: its owner
// listens to the slider and writes the parameter. Every change it makes itself
// is notified synchronously. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/Defaultable.h"
#include "ui/controls/SteppedSlider.h"

#include <functional>

class EffectKnob : public KnobSteps::SteppedSlider, public Defaultable
{
public:
    explicit EffectKnob (const ParamInfo& info);
    ~EffectKnob() override;

    /** Replaces the drawing: the square area and the pointer angle in degrees (-150 .. 150). */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, float)> customPaint;
    /** The value of an Option-click; the descriptor's default when empty. */
    std::function<double()> defaultValueFn;
    /** The value text; EffectUi::formatParamValue when empty. */
    std::function<juce::String (double)> valueToText;

    const ParamInfo& getParamInfo() const { return param; }

    void setToDefault() override;

    /** What a typed value does: the ends for values beyond them, else snapped to the step (or 0.1). */
    void applyTypedValue (double typed);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;
    juce::String getTooltip() override;

private:
    ParamInfo param;
    bool suppressMouse = false;
    bool hovered = false;
};

/** True when the component and all its parents are enabled. */
bool enabledWithParents (const juce::Component& c);
