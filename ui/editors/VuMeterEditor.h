#pragma once

// VuMeterEditor: the VU Meter's editor (870 x 424): the left and right
// needle faces side by side and, below them, the calibration buttons (which
// level reads 0 VU), VU or PPM ballistics, the Backlight switch and the Peak
// Hold knob. A 60 Hz timer steps the needles and twice a second brings the
// controls in line with the parameters. REVODAD_SNAP, when set and not
// empty, starts the needles settled on the reading. Message thread.

#include "effects/metering/VuMeterEffect.h"
#include "ui/controls/EffectKnob.h"
#include "ui/editors/PillGroup.h"
#include "ui/editors/VuMeterFace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VuMeterEditor : public juce::Component, public juce::Timer
{
public:
    explicit VuMeterEditor (VuMeterEffect& effect);
    ~VuMeterEditor() override;

    void syncFromEffect();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    VuMeterEffect& effect;
    VuMeterUi::Face leftFace, rightFace;
    juce::OwnedArray<juce::TextButton> calibrationButtons;
    juce::OwnedArray<juce::TextButton> modeButtons;
    EffectEditors::PillButton backlightButton;
    std::unique_ptr<EffectKnob> peakHoldKnob;
    juce::Label peakHoldValue;
    juce::Rectangle<int> calibrationArea { 10, 282, 410, 132 }, modeArea { 428, 282, 200, 132 }, peakArea { 636, 282, 224, 132 };
    int tickCount = 0;
};

/** True when REVODAD_SNAP is set and not empty: needles start settled on their reading. */
bool snapNeedles();

/** The factory's entry for code 43: null unless the effect is a VuMeterEffect. */
std::unique_ptr<juce::Component> makeVuMeterEditor (InsertEffect& effect);
