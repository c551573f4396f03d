#pragma once

// EqEditor: the parametric EQ's editor (712 x 388): the response graph with
// the analyser, a row of eight band chips (high-pass, bands 1 to 6,
// low-pass), the value cells of the selected band and the output gain, the
// On, shape and RTA buttons and the output meter. Band numbers: 0 the
// high-pass, 1..6 the parametric bands, 7 the low-pass. Controls write
// parameters with clamped stores; a 30 Hz timer follows the values and runs
// the analyser. Message thread.

#include "effects/core/InsertEffect.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Parameter indices of an EQ band's values, -1 where the band has none. */
struct EqBandParams
{
    int on = -1, freq = -1, gain = -1, q = -1, slope = -1, shape = -1;
    static EqBandParams of (int band);
};

/** The response graph: its frame and the analyser curve it holds. */
class EqGraph : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit EqGraph (InsertEffect& e) : effect (e) {}

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void (int)> onBandSelected;
    std::function<void()> onChanged;
    int selectedBand = 1;
    /** Analyser points in graph coordinates; emptied when the analyser is switched off. */
    std::vector<juce::Point<float>> analyserCurve;

    /** x of a frequency on the graph's log axis (20 Hz .. 20 kHz). */
    float xOfFrequency (float hz) const;

private:
    InsertEffect& effect;
};

/** One band chip: a click selects the band, a double-click (or Return) switches it on or off. */
class EqBandChip : public juce::Component
{
public:
    EqBandChip (InsertEffect& e, int bandNumber) : band (bandNumber), effect (e) {}

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Switches the band's on/off parameter and reports it. */
    void toggle();

    std::function<void (int)> onSelect;
    std::function<void()> onToggled;
    bool selected = false;
    const int band;

private:
    InsertEffect& effect;
};

class EqEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;

    explicit EqEditor (InsertEffect& effect);
    ~EqEditor() override;

    void addCell (int band, int param, const juce::String& name, int x, int y);
    void selectBand (int band);
    void refresh();
    void timerCallback() override;
    void paint (juce::Graphics& g) override;

    /** The shape name a shape value shows. */
    static juce::String shapeName (int shape);

    InsertEffect& effect;
    EqGraph graph;
    OutLevelMeter outMeter;
    juce::OwnedArray<EqBandChip> chips;
    juce::OwnedArray<KnobBank::Cell> cells;
    juce::TextButton onButton, shapeButton, rtaButton;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> fftData;
    float fifo[fftSize] = {};
    std::vector<float> spectrumDb;
    juce::Rectangle<int> graphArea { 4, 4, 704, 280 };
    juce::Rectangle<int> chipArea { 4, 287, 264, 97 };
    juce::Rectangle<int> cellArea { 271, 287, 297, 97 };
    juce::Rectangle<int> outGainArea { 571, 287, 70, 97 };
    juce::Rectangle<int> meterArea { 644, 287, 64, 97 };
    int selectedBand = 1;

private:
    void write (int param, float value);
    void runAnalyser();
};
