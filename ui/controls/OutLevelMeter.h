#pragma once

// OutLevelMeter: the small stereo output meter beside an effect's controls.
// Under a section box titled "OUT" it shows two bars for the effect's left and
// right output and the highest peak since the last reset (a click near the
// top resets it), and speaks that peak through its accessible description.
// It polls the effect's output peaks at 30 Hz, taking each with an atomic
// exchange against 0. The effect must outlive the meter. Message thread.

#include "effects/core/InsertEffect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace OutMeter
{
/** The bar fraction of a level: -60..0 dB through the meter's scale points (-20 dB 0.42, -6 dB 0.77). */
float fraction (float levelDb);

/** A linear peak in dB: 20 log10 (p) floored at -100, or -100 at or below 1e-5 (and for nonsense). */
float peakToDb (float peak);

/** The peak readout: "-inf" at or below -60 dB, else one decimal. */
juce::String peakText (float peakDb);

/** The falling display: at most 1.5 dB lower per tick, jumping up at once. */
inline float fallen (float shownDb, float newDb)
{
    return std::max (shownDb - 1.5f, newDb);
}

/** The colour of a readout that did not clip: white, or the theme's text in a light theme (where
    white would vanish into the panel). */
juce::uint32 readoutColour();

/** One scale label as painted: its text and the top of its row (10 px high, centred on its level). */
struct ScaleRow
{
    const char* text;
    int y;
};

/** The scale labels of bars filling fullHeight above bottom, from 0 dB down; a label whose row would
    overlap the one above it is left out (in a short meter -40 sits 7 px under -30). */
std::vector<ScaleRow> scaleRows (int bottom, int fullHeight);

/** Paints the bars of one level pair into their box, with the scale labels at the left (x, scale width). */
void paintBars (juce::Graphics& g, juce::Rectangle<int> box, float leftDb, float rightDb, int scaleX, int scaleWidth);
} // namespace OutMeter

class OutLevelMeter : public juce::Component, private juce::Timer
{
public:
    explicit OutLevelMeter (InsertEffect& effect);
    ~OutLevelMeter() override;

    float getPeakDb() const { return peakDb; }
    const juce::String& getPeakText() const { return peakText; }
    float getDisplayLeft() const { return displayLeft; }
    float getDisplayRight() const { return displayRight; }

    /** One poll of the effect (the timer's work; tests call it to tick). */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    InsertEffect& effect;
    float displayLeft = -100.0f, displayRight = -100.0f;
    float peakDb = -100.0f;
    juce::String peakText { "-inf" };
};
