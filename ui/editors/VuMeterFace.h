#pragma once

// VuMeterUi::Face: one analogue needle meter of the VU meter's editor: a
// cream, backlit dial with a VU scale from -20 to +3, a red zone above 0, a
// needle moved like a damped mechanical movement (stepped by the editor's
// 60 Hz timer), a peak lamp and the calibration caption. The spoken reading
// changes at most twice a second. Message thread.

#include "effects/metering/VuMeterEffect.h"

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace VuMeterUi
{
/** The scale law: a reading in VU to the needle's angle in degrees (0 straight up, clockwise). */
float vuToAngle (float vu);

/** The angle the needle moves towards for a reading: clamped to -24..+4 VU (nonsense reads -24). */
float needleTarget (float reading);

/** A dial colour with the backlight on, or dimmed to 72 % of its brightness with it off. */
juce::Colour dialTint (juce::uint32 argb, bool backlight);

/** The level in dBFS that reads 0 VU for a calibration index 0..3 (clamped). */
int calibrationLevel (int index);

/** The needle's rest angle, on the left stop. */
constexpr float restAngle = -55.92f;

class Face : public juce::Component
{
public:
    Face (VuMeterEffect& effect, int channel);

    /** One animation step of 1/60 s: the needle towards the reading, the lamp, the spoken reading. */
    void tick();
    void paint (juce::Graphics& g) override;
    /** A read-only value: the reading in VU the needle moves towards, spoken as the description is. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The needle's pivot, 16 pixels below the face's bottom edge. */
    juce::Point<float> pivot() const;

    bool backlight = true;
    int calibration = 1;
    VuMeterEffect& effect;
    int channel;
    float needleAngle = restAngle;
    float needleVelocity = 0.0f;
    bool peakLit = false;
    int tickCount = 0;
    int lastSpokenVu = -99;
};
} // namespace VuMeterUi
