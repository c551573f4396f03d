#pragma once

// RecorderUi::StereoMeter: the Media window's output meter: a left and a right
// bar of the Media input's level with the highest peak as a number above
// them (red after a clip, reset by a click). The window's timer feeds it the
// engine's block peaks; it falls 1.5 dB per tick and repaints only when a bar
// moved half a decibel or the peak a tenth. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace RecorderUi
{
class StereoMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    StereoMeter();
    ~StereoMeter() override;

    /** The fall of a bar per tick of the window's 20 Hz timer, in dB. */
    static constexpr float fallPerTickDb = 1.5f;

    /** One tick with the absolute block peaks of both channels; true when it repainted. */
    bool pushPeaks (float peakLeft, float peakRight);
    /** The lit fraction of a bar at levelDb: -60 dB and below empty, 0 dB full, -30 dB 35 %. */
    static float litFraction (float levelDb);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    float levelLeft = -100.0f, levelRight = -100.0f, peakHold = -100.0f;
    int shownLeft = 0, shownRight = 0, shownPeak = 0;
};
} // namespace RecorderUi
