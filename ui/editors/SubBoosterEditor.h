#pragma once

// SubBoosterEditor: the Sub Booster's editor (900 x 520): the large Amount
// knob with the mode pills and the sub knobs, the LOW END picture (what the
// effect does between 20 and 400 Hz: the band phones barely play, the
// infrasonic cut, the Boost bell or the Octave sub with its harmonics, the
// Mono Below frequency), the sub wave with its harmonics, and small sections
// for the phone speakers, the bass mono and the safety and output settings.
// Both pictures are computed from the parameters alone. A 4 Hz timer
// refreshes everything when any parameter changed. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBank.h"
#include "ui/editors/PillGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace SubBoosterUi
{
/** The LOW END picture's axes inside its plot rectangle: 20..400 Hz logarithmic, -3..+18 dB. */
struct PictureAxes
{
    explicit PictureAxes (juce::Rectangle<float> pictureArea);
    float x (double hz) const;
    float y (double db) const;
    float gx, gy, gw, gh, x0, pw, top, bottom;
};

/** The Boost bell's level in dB at f: the peaking biquad at 48 kHz (centre, Q, gain in dB). */
double boostResponseDb (double hz, double centreHz, double q, double gainDb);

/** The Octave sub bump's level in dB at f for the sub frequency and the bump's height. */
double subBumpDb (double hz, double subHz, double heightDb);

/** The bump's height in dB for an Amount: 1.4 x 0.12 x Amount, at least 0.4. */
double subBumpHeightDb (double amount);
} // namespace SubBoosterUi

class SubBoosterEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int paramCount = 14;

    explicit SubBoosterEditor (InsertEffect& effect);
    ~SubBoosterEditor() override;

    void addPills (int paramIndex, const juce::StringArray& items, juce::Rectangle<int> area, const juce::String& label, const juce::String& tooltip);
    void refresh();
    void updatePictureDescription();
    void drawPhonePicture (juce::Graphics& g);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InsertEffect& effect;
    EffectEditors::KnobBank knobs;
    juce::Colour accent;
    EffectKnob amountKnob;
    juce::Label amountValue, amountCaption;
    OutLevelMeter meter;
    FaderMidi::ParamClicker clicker;
    juce::Component lowEndPicture;
    juce::OwnedArray<EffectEditors::PillGroup> pills;
    juce::Rectangle<int> modeArea { 10, 10, 250, 500 }, lowEndArea { 270, 10, 440, 290 }, waveArea { 270, 310, 440, 200 },
        phoneArea { 720, 10, 170, 112 }, bassMonoArea { 720, 130, 170, 138 }, safetyArea { 720, 276, 170, 132 }, pictureArea, wavePlotArea;
    /** The parameter values seen at the last refresh: a change of any one of them refreshes. */
    std::array<float, paramCount> lastValues;

private:
    float param (int index) const { return effect.getParam (index); }
    void drawWave (juce::Graphics& g);
    void repaintPictures();
};

/** The factory's entry for code 68: null unless the effect has exactly 14 parameters. */
std::unique_ptr<juce::Component> makeSubBoosterEditor (InsertEffect& effect);
