#pragma once

// TapeStopEditor: the Tape Stop's editor (760 x 536). The SPEED section draws
// the effect's speed envelope (slow-down over Stop Time, standstill over
// Hold, spin-up over Start Time, shaped by Curve) with three squares that
// drag the times and two slopes that drag the curve, a dot on the effect's
// live position and read-outs of speed, pitch and state. Beside it: the STOP
// button (held in Hold mode, switching otherwise), the trigger and motor
// pills, knob cells for the rest, the output meter. A 30 Hz timer reads what
// the effect publishes and follows changes made elsewhere. Message thread.

#include "effects/colour/TapeStopEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBank.h"
#include "ui/editors/PillGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace TapeStopUi
{
/** The speed graph's geometry for the parameters Stop Time, Hold, Start Time (s) and Curve. */
struct SpeedGraph
{
    SpeedGraph (juce::Rectangle<float> graphArea, float stopTime, float hold, float startTime, float curve);

    float px, py, pw, ph;
    float s, h, r, c;
    float pad, total;
    float t0, t1, t2, t3;
    float exponent;

    float x (float seconds) const;
    float speedY (float speed) const { return py + ph * (1.0f - speed); }
    /** The centre of square k (0..3). */
    juce::Point<float> square (int k) const;
    /** The square under a point inside the graph (1..3), 0 for none. */
    int hitSquare (juce::Point<float> p) const;
    /** True when the point lies on the stop or the start slope (within 9 pixels). */
    bool onSlope (juce::Point<float> p) const;
    /** The open curve path from the plot's left to its right edge. */
    juce::Path curvePath() const;
};

/** The state's name as shown and announced: "Stopping", "Stopped", "Starting" or "Running". */
juce::String stateName (int state);

/** The pitch text of a speed: 12 log2(speed) with one decimal, "-inf" at 0.01 and below. */
juce::String pitchText (float speed);

/** The STOP button: in Hold mode the mouse holds Stop on while pressed; otherwise a click switches it. */
class StopButton : public juce::TextButton
{
public:
    explicit StopButton (InsertEffect& effect);

    void setStopped (bool on);
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onChange;
    InsertEffect& effect;
    bool held = false;
};
} // namespace TapeStopUi

class TapeStopEditor : public juce::Component, public juce::TooltipClient, public juce::Timer
{
public:
    explicit TapeStopEditor (TapeStopEffect& effect);
    ~TapeStopEditor() override;

    void addPills (int paramIndex, const juce::StringArray& items, juce::Rectangle<int> area, const juce::String& label);
    void refresh();
    void updateGraphDescription();

    /** The graph of the current parameter values. */
    TapeStopUi::SpeedGraph graph() const;
    /** Where the live dot is drawn, none while the effect runs at full speed. */
    std::optional<juce::Point<float>> liveDot() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;
    void timerCallback() override;

    TapeStopEffect& effect;
    EffectEditors::KnobBank knobs;
    juce::Colour accent;
    TapeStopUi::StopButton stopButton;
    juce::Component speedGraph;
    OutLevelMeter meter;
    FaderMidi::ParamClicker clicker;
    juce::OwnedArray<EffectEditors::PillGroup> pills;
    juce::Rectangle<int> speedArea { 10, 10, 520, 270 }, triggerArea { 540, 10, 210, 140 }, motorArea { 10, 290, 306, 128 },
        characterArea { 324, 290, 426, 128 }, tempoArea { 10, 428, 214, 100 }, graphArea { 20, 32, 500, 208 };
    int lastState = -1;
    int dragMode = 0;
    /** Where the drag was pressed and the values then: the drag is measured from them as a whole. */
    juce::Point<float> dragStart;
    float startValue = 0.0f, secondsPerPixel = 0.0f;
    float curveStart = 0.0f, midStart = 0.5f, curveSlope = 0.0f, yStart = 0.0f;
    int hoverSquare = 0;
    float lastSpeed = -1.0f;

private:
    juce::String statusText() const;
};

/** The factory's entry for code 46: null unless the effect is a TapeStopEffect. */
std::unique_ptr<juce::Component> makeTapeStopEditor (InsertEffect& effect);
