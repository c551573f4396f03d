#pragma once

// GenericEffectEditor: the editor built for any insert effect from its own
// parameter table. Each parameter gets one control chosen from its descriptor
// (a knob, an on/off button, a button that steps through a few choices, a row
// of radio pills, or a key-source chooser with its "+" button for extra
// sources); consecutive parameters with the same section caption share a
// titled box, and the boxes flow into rows. The effect's visualisation, when
// it has one, stands on top or at the left; a gain-reduction area (dynamics
// effects) and an output meter with a peak hold stand at the right.
//
// Controls write parameters with single clamped stores and notify nobody; a
// 30 Hz timer keeps every control in step with the values, which presets,
// undo, learning and the remote change at any time, ticks the effect's
// message-thread housekeeping and runs the meters. The editor never owns the
// effect: whoever opens it keeps the effect alive longer. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/EffectKnob.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/KeySearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class GenericEffectEditor : public juce::Component, private juce::Timer
{
public:
    explicit GenericEffectEditor (InsertEffect& effect);
    ~GenericEffectEditor() override;

    /** The controls of one parameter; only those of its kind are children of the editor. */
    struct ParamKnob
    {
        enum class Kind
        {
            Knob = 0,
            Toggle = 1,
            Cycle = 2,
            KeySource = 3,
            Segments = 4
        };

        explicit ParamKnob (const ParamInfo& info) : knob (info) {}

        EffectKnob knob;
        juce::TextButton button;
        KeySearch::Combo keyCombo;
        std::vector<KeyOption> keyRows;
        juce::TextButton extraButton;
        juce::OwnedArray<juce::Button> pills;
        bool pictures = false;
        juce::Label valueLabel;
        juce::Label nameLabel;
        Kind kind = Kind::Knob;
        juce::String keySignature;
    };

    struct Section
    {
        juce::String name;
        int firstParam = 0;
        int paramCount = 0;
        juce::Rectangle<int> bounds;
        int minWidth = 0;
    };

    /** The section flow for an editor of a width: 100 px a row, 198 more with the visual on top. */
    struct Layout
    {
        std::vector<int> sectionRow, sectionX;
        int rowCount = 1;
        int sectionsWidth = 0;
        int sideVisualWidth = 0;
        bool visualOnTop = false;
    };

    Layout computeLayout (int width) const;

    /** The kind of control a parameter of the effect gets. */
    static ParamKnob::Kind kindFor (const InsertEffect& effect, int index, bool& pictures);

    /** The picture of a Non-Lin Reverb "Shape" choice, in a box 0.92 wide and 1 high. */
    static juce::Path shapePicture (int choice);

    /** The brushed-metal streaks behind every generic editor (256 x 256, made once). */
    static const juce::Image& streakTexture();

    /** Fills a key-source combo: the full source list (just before it opens) or the short one. */
    void fillKeyCombo (ParamKnob& cell, int index, bool fullList);

    int controlWidth (int index) const;

    int numCells() const { return cells.size(); }
    ParamKnob& getCell (int index) { return *cells[index]; }
    const juce::Array<Section>& getSections() const { return sections; }
    juce::Component* getVisual() const { return visual.get(); }
    juce::Rectangle<int> getGainReductionBounds() const { return grBounds; }
    juce::Rectangle<int> getOutBounds() const { return outBounds; }
    float getPeakHold() const { return peakHold; }
    const juce::String& getPeakText() const { return peakText; }
    float getOutLevel (int channel) const { return channel == 0 ? outLevelL : outLevelR; }
    float getShownReduction (int meter) const { return grShown[meter & 1]; }

    /** One 30 Hz tick (public so that tests and hosts can step it). */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void write (int index, double value);
    float valueOf (int index) const;
    void updateDependencies();
    void syncChoiceButton (ParamKnob& cell, int index);
    void syncPills (ParamKnob& cell, int index);
    void updateExtraKeyButton (ParamKnob& cell);
    void setUpKeySource (ParamKnob& cell, int index);
    void runMeters();
    void paintGainReduction (juce::Graphics& g);
    void paintOutput (juce::Graphics& g);

    std::unique_ptr<juce::Component> visual;
    InsertEffect& effect;
    FaderMidi::ParamClicker clicker;
    juce::OwnedArray<ParamKnob> cells;
    juce::Array<Section> sections;
    bool hasGainReduction = true;
    int gainReductionCount = 1;
    juce::Rectangle<int> grBounds, outBounds;
    float grShown[2] = { 0.0f, 0.0f };
    int tickCount = 0;
    float outLevelL = -100.0f, outLevelR = -100.0f, peakHold = -100.0f;
    juce::String peakText { "-inf" };
};
