#pragma once

// Face::NeedleMeter: the analogue needle meter every layout editor carries. It
// is a child of the editor only once a meter part places it. Each editor tick
// hands it a reading (dB); the needle follows with a spring of 6 Hz and
// damping ratio 0.8 stepped at 60 Hz, over a cream face that shows either gain
// reduction (0 dB at the right, 20 dB at the left) or VU (-20 to +3). Every
// 30th reading refreshes the accessible description when the rounded reading
// changed. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Face
{
class NeedleMeter : public juce::Component
{
public:
    enum class Face
    {
        gainReduction,
        vu
    };

    /** One ballistics step towards the reading (dB) and the description's upkeep. A reading that
        is not a number counts as the bottom of the scale. */
    void setValue (float reading);

    /** The needle's target (0 .. 1) for a reading on a face. */
    static float targetOf (Face face, float reading);
    /** Where the scale number at position p (0..1 along the scale) is drawn in a meter w x h. */
    static juce::Rectangle<float> numberBox (float w, float h, float p);
    /** Where the face's legend ("VU", "GAIN REDUCTION"), textWidth wide, is drawn: under the numbers
        it would reach, so that none of them runs into it, and inside the face. */
    static juce::Rectangle<float> legendBox (float w, float h, float textWidth);

    void paint (juce::Graphics& g) override;

    bool blackBezel = false;
    Face face = Face::gainReduction;
    float position = 1.0f;
    float velocity = 0.0f;
    int readingTicks = 0;
    int lastReading = -99;
};
} // namespace Face
