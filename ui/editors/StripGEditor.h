#pragma once

// StripGEditor: the Channel Strip's editor (720 x 946): a header with the
// title and the current processing chain, seven titled sections of cap knobs,
// lamps and choice pills, the EQ response curve and five horizontal meters.
// The layout is computed once from the sections' own heights. A 30 Hz timer
// sets every control from the effect without notification (so presets, undo
// and remote changes show within a tick), announces the end of the
// denoiser's noise learning and steps the meters. Message thread.

#include "effects/fxchain/StripGEffect.h"
#include "ui/editors/StripGParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class StripGEditor : public juce::Component, public juce::Timer
{
public:
    struct Item
    {
        juce::Component* component;
        int x, y, width, height;
    };

    struct Section
    {
        juce::String title;
        juce::Rectangle<int> bounds;
        std::vector<Item> items;
        int minHeight = 100;
        int stage = -1;
    };

    struct PillBinding
    {
        juce::Button* button;
        int paramIndex;
        int choiceIndex;
    };

    struct LampBinding
    {
        juce::Button* button;
        int paramIndex;
    };

    /** Section indexes (identities; the layout decides where they stand). */
    enum SectionIndex
    {
        inputSection,
        expanderSection,
        compressorSection,
        eqSection,
        limiterSection,
        denoiseSection,
        deEsserSection
    };

    explicit StripGEditor (StripGEffect& effect);
    ~StripGEditor() override;

    void addKnob (Section& section, int paramIndex, juce::Point<int> origin);
    void addLamp (Section* section, int paramIndex, juce::Rectangle<int> area, const juce::String& label, juce::Colour lampColour);
    void addPills (Section& section, int paramIndex, juce::Rectangle<int> area, const juce::StringArray& texts, bool vertical);

    /** Sets every control from the effect's parameters, without notification. */
    void refresh();

    /** The processing order of the stages (0 denoise .. 5 limiter) for the current EQ Position. */
    std::array<int, 6> stageOrder() const;
    /** The place 1..6 of a stage in the current order. */
    int stagePosition (int stage) const;
    /** The texts of the chain row's chips, in order. */
    juce::StringArray chainChipTexts() const;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    StripGEffect& effect;
    StripGUi::Curve curve;
    std::vector<std::unique_ptr<StripGUi::HMeter>> meters;
    std::vector<Section> sections;
    juce::OwnedArray<StripGUi::CapKnob> knobs;
    juce::OwnedArray<StripGUi::PanelPill> pills;
    juce::OwnedArray<StripGUi::LampButton> lamps;
    juce::OwnedArray<juce::Label> bandLabels;
    std::vector<PillBinding> pillBindings;
    std::vector<LampBinding> lampBindings;
    juce::Rectangle<int> meterPanel;
    int curveItem = -1;
    bool wasLearning = false;

private:
    void buildSections();
    void layOut();
    void writeParam (int paramIndex, float value);
    juce::uint8 releaseAlpha = 255;
};

/** The factory's entry for code 42: null for any other class of effect. */
std::unique_ptr<juce::Component> makeStripGEditor (InsertEffect& effect);
