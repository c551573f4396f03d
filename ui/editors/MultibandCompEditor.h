#pragma once

// MultibandCompEditor: the four-band compressor's editor (760 x 460). The
// band graph (MbGraph) drags the three crossovers and selects a band; the
// band panel under it shows the selected band's five faders and SOLO; on the
// right the Mix and Output knobs, the gain-reduction meter (GrMeter) and the
// output meter. Controls write their parameter at once; a 20 Hz timer brings
// them in line with changes made elsewhere, and repaints the graph when a
// crossover moved. The selected band is the editor's own (a new editor opens
// on Low). Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectFader.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/OutLevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace Multiband
{
extern const std::array<juce::uint32, 4> bandColours;
extern const std::array<const char*, 4> bandNames;

/** The band graph: four bands over 20 Hz .. 20 kHz, three crossover handles. */
class MbGraph : public juce::Component
{
public:
    explicit MbGraph (InsertEffect& effect) : effect (effect) {}

    /** The x of a frequency on the graph's axis. */
    float xOf (float frequency) const;
    /** The crossover whose line lies within 8 px of x (the first of close ones), or -1. */
    int handleAt (float x) const;
    /** The crossover frequency label: "120 Hz", "3.00 kHz". */
    static juce::String frequencyText (float frequency);
    /** A crossover label's box, centred on its line across the top of the bands (which start at
        y 20); the label stands on a plate labelPlatePad wider than its text each side. */
    static constexpr float labelTop = 18.0f, labelHeight = 12.0f, labelWidth = 68.0f, labelPlatePad = 3.0f;
    static juce::Rectangle<float> frequencyLabelBox (float lineX);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onChange;
    std::function<void (int)> onBandClick;
    int selectedBand = 0;
    InsertEffect& effect;
    int hoverHandle = -1;
    int dragHandle = -1;

private:
    float plotWidth() const { return std::max ((float) getWidth() - 12.0f, 0.0f); }
    float crossover (int k) const;
};

/** The effect's deepest band reduction: follows deeper at once, returns 1.5 dB a tick. */
class GrMeter : public juce::Component, public juce::Timer
{
public:
    explicit GrMeter (InsertEffect& effect);
    ~GrMeter() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InsertEffect& effect;
    float shownGr = 0.0f;
};

/** A band fader with its two labels (children of the editor) and the parameter it shows. */
class VBandSlider : public EffectFader
{
public:
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    juce::Label valueLabel, nameLabel;
    int paramIndex = -1;
};

class MultibandCompEditor : public juce::Component, public juce::Timer
{
public:
    struct KnobCell
    {
        explicit KnobCell (const ParamInfo& info) : knob (info) {}
        EffectKnob knob;
        juce::Label valueLabel, nameLabel;
        int paramIndex = 0;
    };

    explicit MultibandCompEditor (InsertEffect& effect);
    ~MultibandCompEditor() override;

    void addMixOutputKnobs();
    void selectBand (int band);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    InsertEffect& effect;
    MbGraph graph;
    GrMeter grMeter;
    OutLevelMeter outMeter;
    int currentBand = 0;
    juce::OwnedArray<VBandSlider> bandSliders;
    juce::TextButton prevButton, nextButton;
    juce::Label bandLabel;
    juce::TextButton soloButton;
    juce::OwnedArray<KnobCell> mixOutCells;
    juce::Rectangle<int> outputArea;

private:
    void store (int paramIndex, double value);
    std::array<float, 3> shownCrossovers {};
};
} // namespace Multiband

/** The factory's entry for code 28. */
std::unique_ptr<juce::Component> makeMultibandCompEditor (InsertEffect& effect);
