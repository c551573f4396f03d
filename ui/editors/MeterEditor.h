#pragma once

// MeterEditor: the loudness meter's editor (819 x 278): the loudness, peak and
// correlation panels (with the stereo scope and correlation bar) and a column
// with the Target and Zoom knobs and RESET. A 30 Hz timer reads the effect's
// published readings into the six display values and the two histories and
// repaints. Message thread.

#include "effects/metering/MeterEffect.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MeterEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int historyLength = 240;

    explicit MeterEditor (MeterEffect& effect);
    ~MeterEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** What RESET does: asks the effect to clear its statistics and clears the display's. */
    void resetStatistics();

    MeterEffect& effect;
    juce::OwnedArray<KnobBank::Cell> knobCells;
    juce::TextButton resetButton;
    juce::Rectangle<int> loudnessArea { 4, 4, 262, 270 };
    juce::Rectangle<int> peakArea { 269, 4, 150, 270 };
    juce::Rectangle<int> correlationArea { 422, 4, 250, 270 };
    juce::Rectangle<int> controlArea { 675, 4, 140, 270 };
    juce::Rectangle<int> scopeSquare;
    juce::Rectangle<int> correlationBar;
    juce::Image scopeImage;
    /** Momentary, short-term, integrated, LRA, max momentary, true peak. */
    float display[6] = { -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f };
    std::vector<float> momentaryHistory;
    std::vector<float> shortTermHistory;
};
