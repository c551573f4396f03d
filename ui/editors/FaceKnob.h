#pragma once

// Face::Knob: the rotary control of a face layout. It is an EffectKnob, so it
// keeps all of that knob's mouse, wheel, keyboard, typing, tooltip and
// accessibility behaviour, and replaces only the painting: a skin from the
// layout, or one of four built-in looks. Its pointer angle is 300 x p - 150
// degrees from straight up, p the position of its value on the knob's
// (possibly skewed) range. Message thread.

#include "ui/controls/EffectKnob.h"

#include <functional>

namespace Face
{
class Knob : public EffectKnob
{
public:
    enum Kind
    {
        bakelite = 0,
        silver = 1,
        smooth = 2,
        black = 3
    };

    Knob (const ParamInfo& info, int kind);
    ~Knob() override;

    void paint (juce::Graphics& g) override;
    /** The screen reader's slider: the parameter's value, range and text; setting it is a user change. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The pointer angle in degrees for a value (-150 at the minimum, +150 at the maximum). */
    float angleOf (double value) const;

    /** Paints the knob from the layout's skin in place of the built-in look; empty unless set. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, float angleDegrees)> skinPainter;
    const int kind;
};

/** The kind number of a knob kind name, or -1 when the name is none of them. */
int knobKindOf (const juce::String& name);

/** Paints a built-in knob look of the kind into bounds with the pointer at angleDegrees. */
void paintBuiltInKnob (juce::Graphics& g, int kind, juce::Rectangle<float> bounds, float angleDegrees);
} // namespace Face
