#pragma once

// TempoDetectEditor: the Tempo Detector's editor (715 x 123): the detected
// tempo in large figures with its state, a beat light and a confidence bar;
// knobs for the range and sensitivity; APPLY, FOLLOW / ONCE, the octave
// choice and RE-DETECT; the output level. A 30 Hz timer reads what the effect
// publishes (readouts[0..3]: tempo, confidence, beat count, locked) and sets
// the buttons and knobs from the parameters without notification, so
// presets, undo and learned controls show at the next tick. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/OutLevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TempoDetectEditor : public juce::Component, public juce::Timer
{
public:
    struct RangeKnob
    {
        RangeKnob (const ParamInfo& info, int index) : knob (info), paramIndex (index) {}
        EffectKnob knob;
        juce::Label valueLabel, nameLabel;
        int paramIndex;
    };

    /** The published values. */
    struct Reading
    {
        float tempo, confidence, beatCount;
        bool locked;
    };

    explicit TempoDetectEditor (InsertEffect& effect);
    ~TempoDetectEditor() override;

    /** Sets the buttons from the parameters. */
    void refreshButtons();
    /** Sets the knobs and their value labels from the parameters. */
    void refreshKnobs();
    /** What the effect publishes now, non-finite values read as none. */
    Reading reading() const;
    /** The state line's text: LOCKED, LISTENING or NO SIGNAL. */
    juce::String stateText() const;
    /** The tempo as shown: one decimal, or "--" without a tempo. */
    juce::String tempoText() const;
    /** The confidence bar's filled width and colour for an inner width. */
    float confidenceWidth (float innerWidth) const;
    juce::Colour confidenceColour() const;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InsertEffect& effect;
    int tickCount = 0;
    OutLevelMeter meter;
    juce::OwnedArray<RangeKnob> knobs;
    juce::TextButton applyButton, modeButton, redetectButton, halfButton, autoButton, doubleButton;
    juce::Rectangle<int> detectedArea { 4, 4, 190, 115 }, rangeArea { 197, 4, 236, 115 }, controlArea { 436, 4, 200, 115 }, meterArea { 639, 4, 72, 115 };
    float lastBeatCount = 0.0f;
    float beatFlash = 0.0f;

private:
    void write (int paramIndex, float value);
};

/** True for the Tempo Detector: code 12 with its seven parameters by name. */
bool isTempoDetector (const InsertEffect& effect);

/** The factory's entry for code 12: the generic editor for anything that is not the Tempo Detector. */
std::unique_ptr<juce::Component> makeTempoDetectEditor (InsertEffect& effect);
