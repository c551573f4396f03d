#pragma once

// Face::NeedleMeter: the analogue needle meter every layout editor carries. It
// is a child of the editor only once a meter part places it; until then it is
// kept unseen. This is the meter's frame: its bezel (black or grey, as the
// layout's window says), the reading it was last given and a plain needle.
// Message thread.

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

    /** One step towards the reading (dB; 0 is the top of the scale). */
    void setValue (float reading);

    void paint (juce::Graphics& g) override;

    bool blackBezel = false;
    Face face = Face::gainReduction;
    float reading = 0.0f;
};
} // namespace Face
