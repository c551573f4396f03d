#pragma once

// LayoutFader: the straight slider of a face layout, bound to one parameter.
// It is an EffectKnob turned linear (vertical or horizontal) with its own
// look and feel, whose only change is the track region (13 pixels short of
// both ends, no text box). It paints a track with the value filled in the
// accent colour, optional tick marks with texts, and a cap drawn by the
// layout's skin or a built-in shaded cap. Message thread.

#include "ui/editors/FaceEditor.h"

#include <vector>

class LayoutFader : public EffectKnob
{
public:
    /** The slider layout of one fader: the track region along the axis, no text box. */
    class Laf : public juce::LookAndFeel_V4
    {
    public:
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
        bool vertical = true;
    };

    LayoutFader (const ParamInfo& info, bool vertical);
    ~LayoutFader() override;

    void paint (juce::Graphics& g) override;

    /** The centre line of the track across the axis, and the cap's rectangle at the current value. */
    float trackCentre() const;
    juce::Rectangle<float> capBounds() const;
    /** The position along the axis of a value (pixels, in the track region). */
    float positionOf (double value) const;
    /** True while a mouse button is down on the fader (the tick then leaves it alone). */
    bool held() const;

    juce::var skin;
    float capW = 0.0f, capH = 0.0f;
    float trackWidth = 7.0f;
    const bool vertical;
    juce::Colour trackColour { 0xff0a0b0d }, capColour { 0xffdcdfe4 }, tickColour { 0xfff3eee2 }, accent { 0xffffb347 };
    std::vector<FaceEditor::Mark> marks;
    Laf laf;
};
