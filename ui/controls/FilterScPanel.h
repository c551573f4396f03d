#pragma once

// The sidechain panel of a channel's high- or low-pass filter: where its
// cutoff follows the level of another channel. A source box, five knob rows
// (amount, range, threshold, attack, release) and a live part: the source
// level on a meter against the threshold, and ten seconds of source level and
// cutoff as a scrolling graph. Settings reach the strip only through onChange.
// Message thread; liveLevel reads what the audio side publishes.

#include "effects/core/InsertEffect.h"
#include "ui/controls/KeySearch.h"
#include "ui/controls/SteppedSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

/** How one of a strip's two filters follows its sidechain source. */
struct FilterScSettings
{
    /** Channel id of the source; 0 or less: no sidechain. */
    int32_t source = 0;
    double amount = 0.0; // percent of range, -100..100
    double range = 3.0; // octaves, 0.5..6
    double threshold = -34.0; // dB, -60..0
    double attack = 15.0; // ms, 1..200
    double release = 400.0; // ms, 10..3000
};

/** The panel's knob: its own drag with a fine mode, wheel and arrow steps, Option-click to default,
    double-click to type, right-click for the row menu. */
class ScKnob : public KnobSteps::SteppedSlider
{
public:
    ScKnob();

    /** A right-click on the knob. */
    std::function<void()> onMenu;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The text the typing editor starts with: one decimal, or two when one is not close enough. */
    static juce::String entryText (double value);

    /** Trackpad deltas add up to this before the knob moves a step. */
    static constexpr float smoothWheelThreshold = 0.12f;
};

/** One section box of the panel: a rounded box with its caption at the top left. */
void drawPanelSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& caption);

class FilterScPanel : public juce::Component, private juce::Timer
{
public:
    using Formatter = std::function<juce::String (double)>;

    struct KnobRow
    {
        juce::Label nameLabel;
        juce::Label valueLabel;
        ScKnob knob;
        Formatter formatter;

        ~KnobRow();
    };

    static constexpr int numRows = 5;
    static constexpr int historyLength = 150;
    static constexpr int timerHz = 15;
    static constexpr float silentDb = -120.0f;

    FilterScPanel (const juce::String& title, const FilterScSettings& settings,
                   std::function<void (const FilterScSettings&)> onChange, std::function<juce::String (int)> sourceName,
                   std::function<void (float&, float&)> liveLevel);
    ~FilterScPanel() override;

    /** A right-click on the knob of this row. */
    std::function<void (int)> onRowMenu;
    /** What the graph records while no live cutoff is reported (the filter's own cutoff). */
    float fallbackCutoff = 1000.0f;

    void setupKnobRow (int index, const juce::String& name, double min, double max, double defaultValue, double mid,
                       double value, Formatter formatter, const juce::String& help);

    /** Shows the current source in the box without reporting a change. */
    void syncSourceBox();

    /** Fills the source box: "None" as item 1, then option i as item 100 + i (enabled when it may be
        chosen; options without a name are left out), and shows the current source. */
    void setSourceOptions (std::vector<KeyOption> options);

    const FilterScSettings& getSettings() const { return settings; }
    KeySearch::Combo& getSourceBox() { return sourceBox; }
    KnobRow& getRow (int index) { return rows[(size_t) index]; }
    const juce::Label& getCaption() const { return caption; }
    juce::Rectangle<int> getMeterArea() const { return meterArea; }
    juce::Rectangle<int> getGraphArea() const { return graphArea; }
    juce::Rectangle<int> getSectionArea (int index) const { return sections[(size_t) index]; }
    float getCurrentLevel() const { return currentLevel; }

    /** One live sample (what the timer does 15 times a second). */
    void sampleLive();

    /** The graph's two paths, oldest sample first. */
    void buildGraphPaths (juce::Path& levelPath, juce::Path& cutoffPath) const;

    /** The caption for a level (dB) and a reported cutoff (Hz, 0 or less: not moved). */
    static juce::String captionText (float levelDb, float cutoffHz);

    /** Filled part of the meter for a level: 0 at -60 dB and below, 1 at 0 dB and above. */
    static float meterFraction (float levelDb);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void sourceBoxChanged();
    void knobChanged (int index);

    FilterScSettings settings;
    std::function<void (const FilterScSettings&)> onChange;
    std::function<juce::String (int)> sourceName;
    std::function<void (float&, float&)> liveLevel;

    juce::Label titleLabel;
    juce::Label caption;
    KeySearch::Combo sourceBox;
    std::vector<KeyOption> sourceOptions;
    bool syncing = false;
    std::array<KnobRow, numRows> rows;

    std::array<juce::Rectangle<int>, 4> sections;
    juce::Rectangle<int> meterArea, graphArea;

    float currentLevel = silentDb;
    std::array<float, historyLength> levelHistory;
    std::array<float, historyLength> cutoffHistory;
    int writePos = 0;
};
