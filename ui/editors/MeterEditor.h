#pragma once

// MeterEditor: the loudness meter's editor (819 x 278): LOUDNESS with the
// integrated reading against the target, the momentary, short-term, range,
// maxima and true peak rows and a two-minute history; LEVEL with peak and
// RMS bars per channel; PHASE SCOPE with a persistence goniometer and the
// correlation bar; CONTROL with the Target and Zoom knobs and RESET. A 30 Hz
// timer runs the peak ballistics, the histories, the scope image and the
// accessible description, and brings the knobs in line with parameters
// changed elsewhere. Message thread.

#include "effects/metering/MeterEffect.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MeterEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int historyLength = 480;
    static constexpr int maxScopePoints = 2048;

    explicit MeterEditor (MeterEffect& effect);
    ~MeterEditor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** What RESET does: asks the effect to clear its statistics and clears the held values and
        histories (the bars keep falling from where they are). */
    void resetStatistics();

    /** The accessible description of the current readings. */
    juce::String describe() const;
    /** The colour of the integrated reading against the target. */
    static juce::Colour integratedColour (float integrated, float target);

    MeterEffect& effect;
    juce::OwnedArray<KnobBank::Cell> knobs;
    juce::TextButton resetButton;
    juce::Rectangle<int> loudnessArea { 4, 4, 262, 270 };
    juce::Rectangle<int> levelArea { 269, 4, 150, 270 };
    juce::Rectangle<int> scopeArea { 422, 4, 250, 270 };
    juce::Rectangle<int> controlArea { 675, 4, 140, 270 };
    juce::Rectangle<int> scopeRect, correlationRect;
    juce::Image scopeImage;
    uint32_t scopeReadCount = 0;
    float peakBar[2] = { -100.0f, -100.0f };
    float peakHold[2] = { -100.0f, -100.0f };
    float peakMax[2] = { -100.0f, -100.0f };
    int holdTicks[2] = { 0, 0 };
    float correlation = 0.0f;
    int tickCount = 0;
    std::vector<float> momentaryHistory;
    std::vector<float> shortTermHistory;
    /** The scope samples of the last plot (reused, so a tick does not allocate). */
    std::vector<float> scopeL, scopeR;
    /** Points the last tick drew into the scope image. */
    int lastScopePoints = 0;

private:
    void paintLoudness (juce::Graphics& g);
    void paintLevels (juce::Graphics& g);
    void paintScope (juce::Graphics& g);
    void paintCorrelation (juce::Graphics& g);
    void plotScope();
};
