#pragma once

// BusCompEditor: the bus compressor's editor (440 x 532): the gain-reduction
// needle (GrFace) at the top, nine knobs in two rows with scale labels round
// them, and the IN, ANALOG and FADE toggles with a lamp above each. A 60 Hz
// timer steps the needle; every 15th tick pulls knobs, toggles and the fade
// state from the effect, so a preset, undo or learned control shows within a
// quarter of a second. Message thread.

#include "effects/dynamics/BusCompEffect.h"
#include "ui/controls/FaderMidi.h"
#include "ui/editors/KnobBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The needle meter: gain reduction on a 0..20 dB arc, driven like a damped spring. */
class GrFace : public juce::Component
{
public:
    explicit GrFace (BusCompEffect& effect) : effect (effect) {}

    /** The scale angle in degrees of a reduction of gr dB (0 or more): -42 at 0, +42 at 20,
        at most 56.08 beyond 24. */
    static float angleFor (float gr);

    /** One 1/60 s step of the needle, with the accessible text checked every 30th step. */
    void tick();
    void paint (juce::Graphics& g) override;

    BusCompEffect& effect;
    float angle = -42.0f;
    float velocity = 0.0f;
    int tickCount = 0;
    int lastSpoken = -99;
};

class BusCompEditor : public juce::Component, public juce::Timer
{
public:
    explicit BusCompEditor (BusCompEffect& effect);
    ~BusCompEditor() override;

    void addToggle (juce::TextButton& button, int paramIndex, const juce::String& text, const juce::String& title,
                    const juce::String& help, juce::Rectangle<int> bounds);
    void refreshControls();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The knob text: SC Filter reads "Off" below 20 Hz, else the value with its unit. */
    static juce::String valueText (const InsertEffect& effect, int paramIndex, double value);

    /** The scale labels of a knob: angle in degrees and text. */
    static std::vector<std::pair<float, juce::String>> scaleLabels (const ParamInfo& info, int paramIndex);

    struct Anchor
    {
        int paramIndex, cx, cy;
    };

    BusCompEffect& effect;
    GrFace face;
    EffectEditors::KnobBank knobs;
    juce::Colour accent;
    FaderMidi::ParamClicker clicker;
    juce::TextButton inButton, analogButton, fadeButton;
    juce::Rectangle<int> knobArea { 10, 228, 420, 248 };
    std::vector<Anchor> anchors;
    int tickCount = 0;

private:
    void flip (int paramIndex);
};

/** The factory's entry for code 44: null for any other class of effect. */
std::unique_ptr<juce::Component> createBusCompEditor (InsertEffect& effect);
