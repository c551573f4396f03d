#pragma once

// VinylNoiseEditor: the Vinyl Noise's editor (760 x 393): six titled
// sections of knob cells (crackle and pop, surface, hum, worn, output), the
// record speed and hum frequency pills, the "Noise only" switch, the output
// meter, and a turntable whose record turns at the chosen speed. A 30 Hz
// timer turns the record and twice a second brings in changes made
// elsewhere (presets, undo, remote control). Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBank.h"
#include "ui/editors/PillGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VinylNoiseEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int paramCount = 21;
    static constexpr float turntableRpm[] = { 33.3333f, 45.0f, 78.0f };

    explicit VinylNoiseEditor (InsertEffect& effect);
    ~VinylNoiseEditor() override;

    void addPills (int paramIndex, const juce::StringArray& choices, juce::Rectangle<int> area, const juce::String& caption);
    void refresh();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InsertEffect& effect;
    EffectEditors::KnobBank knobs;
    juce::Colour accent;
    OutLevelMeter meter;
    FaderMidi::ParamClicker clicker;
    juce::OwnedArray<EffectEditors::PillGroup> pills;
    EffectEditors::PillButton noiseOnlyButton;
    juce::Rectangle<int> recordArea { 10, 10, 230, 236 }, crackleArea { 250, 10, 500, 100 }, surfaceArea { 250, 118, 232, 128 },
        humArea { 490, 118, 260, 128 }, wornArea { 10, 256, 266, 128 }, outputArea { 284, 256, 362, 128 };
    /** The record's angle in radians, clockwise from straight up. */
    float rotation = 0.0f;
    int tickCount = 0;
};

/** True for the Vinyl Noise: code 45 with its 21 parameters by name. */
bool isVinylNoise (const InsertEffect& effect);

/** The factory's entry for code 45: the generic editor for anything that is not the Vinyl Noise. */
std::unique_ptr<juce::Component> makeVinylNoiseEditor (InsertEffect& effect);
