#pragma once

// RecorderUi::VolumeKnob: the Media window's player volume in dB (-60 = silence
// .. +6): a stepped horizontal drag (3.5 times finer with Command), typing on
// a double-click and Shift + wheel in 1 dB (0.1 dB with Command) steps, the
// plain wheel going on to the window. parseDecibels is the typed-gain grammar.
// The dB-to-gain law the knob drives is volumeDbToGain. Message thread.

#include "ui/controls/ShiftWheelOnly.h"
#include "ui/controls/SteppedSlider.h"
#include "ui/controls/ValueEntry.h"

namespace RecorderUi
{
/** Trimmed, case ignored, a trailing "db" dropped: "-inf", "inf", "off" and "-oo" give -60; else a
    non-empty text of "+-0123456789.," (comma read as point) read as a number. False otherwise,
    value untouched. A result that is not finite is refused. */
bool parseDecibels (const juce::String& text, double& value);

/** The player gain of a knob value: 10^(dB / 20) above -60 dB, 0 (silence) at -60 and below. */
float volumeDbToGain (double db);
/** The knob value of a player gain: 20 log10, floored at -60 (-60 for 0 or less). */
double volumeGainToDb (float gain);
/** The knob's text: "-inf" at or below -59.95 dB, else one decimal place. */
juce::String volumeText (double db);

class VolumeKnob : public KnobSteps::SteppedSlider
{
public:
    VolumeKnob();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

using VolumeKnobControl = ShiftWheelOnly<ValueEntry::TypeInOnDoubleClick<VolumeKnob>>;
} // namespace RecorderUi
