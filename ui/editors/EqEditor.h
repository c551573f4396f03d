#pragma once

// EqEditor: the parametric EQ's editor (712 x 388): the response graph
// (EqGraph) with the analyser behind it, the row of eight band chips
// (high-pass, bands 1 to 6, low-pass), the value cells of the selected band
// and the output gain, the On, shape and RTA buttons and the output meter.
// Band numbers: 0 the high-pass, 1..6 the parametric bands, 7 the low-pass.
//
// The graph draws its curves from its own display model of the filters,
// designed at 48 kHz whatever the effect runs at; its nodes are dragged
// (Shift: fine), reset with Alt-click, take the wheel for Q and a double-click
// types their values in a NodeEntryBox. Every control writes the effect's
// parameters with clamped stores; a 30 Hz timer follows the values (every
// eighth tick, never while a mouse button is held) and runs the analyser over
// the effect's output ring. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/A11yProxy.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

/** Parameter indices of an EQ band's values, -1 where the band has none. */
struct EqBandParams
{
    int on = -1, freq = -1, gain = -1, q = -1, slope = -1, shape = -1;
    static EqBandParams of (int band);
    /** "HP", "1" .. "6" or "LP" (never translated). */
    static juce::String shortName (int band);
    /** The band's colour on the graph (curves, halos, the info box). */
    static juce::Colour colour (int band);
};

/** One second-order section of the graph's display model (a0 = 1). */
struct DisplayBiquad
{
    bool active = false;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** HP1..HP4 (0..3), bands 1..6 (4..9), LP1..LP4 (10..13). */
using EqDisplayModel = std::array<DisplayBiquad, 14>;

class EqGraph : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr double displayRate = 48000.0;

    explicit EqGraph (InsertEffect& effect);
    ~EqGraph() override;

    /** The 14 display sections from the effect's current parameters, designed at 48 kHz. */
    static EqDisplayModel designDisplayFilters (const InsertEffect& effect);
    /** Summed level in dB of the active sections first .. end - 1 at f Hz (48 kHz model). */
    static double responseDb (const EqDisplayModel& sections, int first, int end, double f);

    float plotWidth() const;
    float plotHeight() const;
    float half() const { return plotHeight() / 2.0f; }
    float xOfFrequency (double f) const;
    double frequencyAtX (float x) const;
    float yOfDb (double db) const;

    juce::Point<float> nodePosition (int band) const;
    int nodeAt (juce::Point<float> p) const;

    /** The commit of a node's entry box: stores what was typed and switches the band on. It
        holds the graph weakly, so a commit after the graph is gone does nothing. */
    std::function<void (double freq, double gain)> makeEntryCommit (int band);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onSelect;
    std::function<void()> onChange;
    int selectedBand = 1;
    InsertEffect* effect;
    /** Analyser trace: one level per 2 px of plot width, 0 bottom .. 1 top; empty when off. */
    std::vector<float> rtaLevels;
    int hoverNode = -1, dragNode = -1;
    bool dragMoved = false;
    juce::Point<float> dragStartNode, dragStartMouse;

private:
    void store (int param, double value);
    void changed();
    void drawNode (juce::Graphics& g, int band, const EqDisplayModel& model);
    juce::Path curvePath (const EqDisplayModel& model, int first, int end, juce::Path& fill) const;
};

/** The type-in box of a graph node: the frequency, and the gain for bands 1 to 6. Return
    confirms, Escape cancels; either way the popup around it closes. */
class NodeEntryBox : public juce::Component
{
public:
    explicit NodeEntryBox (bool withGain);
    ~NodeEntryBox() override;

    void setup (juce::Label& label, juce::TextEditor& editor, const juce::String& caption, const juce::String& text);
    void finish (bool confirm);
    void parentHierarchyChanged() override;
    void resized() override;

    /** A typed number: commas read as points, a final "k" multiplies by 1000, every character
        but "+-0123456789." is dropped; none without a digit. */
    static std::optional<double> parseNumber (const juce::String& text);

    const bool twoFields;
    juce::Label freqLabel, gainLabel;
    juce::TextEditor freqEditor, gainEditor;
    std::function<void (double, double)> onCommit;
};

/** One band chip: a click selects the band, a double-click or Space switches it, Return
    selects it; a toggle button for the screen reader. */
class EqBandChip : public juce::Component
{
public:
    EqBandChip (InsertEffect& e, int bandNumber) : effect (&e), band (bandNumber) {}

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Flips the band's on-parameter, then reports it. */
    void toggle();
    bool isOn() const;

    std::function<void (int)> onSelect;
    std::function<void()> onChange;
    bool selected = false;
    InsertEffect* effect;
    const int band;
    bool hovered = false;
};

class EqEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int rtaParam = 37;

    using Cell = KnobBank::Cell;

    explicit EqEditor (InsertEffect& effect);
    ~EqEditor() override;

    void addCell (int band, int param, const juce::String& name, int x, int y);
    void selectBand (int band);
    void refreshFromEffect();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** The value text of a cell of parameter p. */
    static juce::String formatValue (int p, double v);
    /** The shape name a shape value shows. */
    static juce::String shapeName (int shape);

    /** One analyser step: the newest 4096 output samples, transformed, smoothed and reduced to
        the graph's trace. Nothing while RTA is off or the ring is not prepared. */
    void runAnalyser();

    int tickCount = 0;
    InsertEffect& effect;
    EqGraph graph;
    OutLevelMeter outMeter;
    juce::OwnedArray<EqBandChip> chips;
    juce::OwnedArray<Cell> cells;
    /** The nodes' accessible values (frequency and gain), laid over the nodes. */
    juce::OwnedArray<A11y::ValueProxy> nodeProxies;
    juce::TextButton onButton, shapeButton, rtaButton;

    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> fftData;
    std::vector<float> frame;
    std::vector<float> smoothedDb;
    /** Transforms run since construction. */
    int analyserRuns = 0;

    juce::Rectangle<int> graphArea { 4, 4, 704, 280 };
    juce::Rectangle<int> bandsArea { 4, 287, 264, 97 };
    juce::Rectangle<int> bandArea { 271, 287, 297, 97 };
    juce::Rectangle<int> outputArea { 571, 287, 70, 97 };
    juce::Rectangle<int> meterArea { 644, 287, 64, 97 };
    int selectedBand = 1;

private:
    void write (int param, double value);
    void placeNodeProxies();
};
