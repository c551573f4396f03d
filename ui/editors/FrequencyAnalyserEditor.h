#pragma once

// SpectrumEditor: the Spectrum effect's editor (966 x 358). The effect only
// keeps the newest 16384 samples of each side; this editor analyses them 30
// times a second on the message thread (SpectrumAnalysis: a Hann-windowed
// transform of 4096, 8192 or 16384 points, smoothed bin levels, a
// logarithmic curve of 921 columns or 31 third-octave bands, held peaks) and
// paints the plot with its grids, one of four colour schemes and a read-out
// under the mouse. Six choice buttons step the view parameters (a right click
// steps back), HOLD keeps the peaks, CLEAR drops them. The colour scheme is
// one for the process, kept in "spectrum_colour" of the library folder.
// Message thread.

#include "effects/metering/FrequencyAnalyserEffect.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

/** The view parameters the analysis reads, as the effect's choice indexes. */
struct SpectrumSettings
{
    int source = 0; // 0 Mix, 1 Left, 2 Right, 3 Side
    int res = 1; // transform of 4096 << res points
    bool bands = false;
    int decay = 1; // Fast, Medium, Slow
    int slope = 1; // 0, 3 or 4.5 dB per octave around 1 kHz
    bool hold = true;

    /** The settings of the effect's current parameters (non-finite values read as the defaults). */
    static SpectrumSettings of (const InsertEffect& effect);
};

/** The analysis of the spectrum display: a pure function of the rings, the count of samples
    written, the settings and the rate, with the levels it keeps between ticks. */
class SpectrumAnalysis
{
public:
    static constexpr int plotWidth = 920;
    static constexpr int numBands = 31;
    static constexpr float nothing = -200.0f;

    /** The third-octave centres from 20 Hz to 20 kHz. */
    static const std::array<float, numBands> bandCentres;

    /** Every level and peak back to nothing; the transform is prepared again at the next step. */
    void reset();
    /** The held peaks back to nothing, the live levels kept. */
    void clearPeaks();

    /** One tick: prepares the transform when its size changes, then (when the rings hold
        ringLength samples each) copies the newest samples and updates the levels. False when
        there was nothing to analyse. */
    bool analyse (const float* ringL, const float* ringR, size_t ringSize, uint32_t count, const SpectrumSettings& settings, double rate);

    /** The n newest samples ending at count, mixed by source, into frame (unsigned positions
        masked to the ring, so any count reads inside it). */
    static void copyNewest (const float* ringL, const float* ringR, uint32_t count, int n, int source, float* frame);

    int fftSize = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, fftBuffer, frame, binLevels;
    std::vector<float> curve = std::vector<float> (plotWidth + 1, nothing);
    std::vector<float> curvePeaks = std::vector<float> (plotWidth + 1, nothing);
    std::array<float, numBands> bands {}, bandPeaks {};

    SpectrumAnalysis() { reset(); }

private:
    void prepare (int n, int order);
};

/** The process-wide colour scheme: 0 Classic, 1 Rainbow, 2 Heat, 3 Neon. */
namespace SpectrumColour
{
/** The file that keeps the scheme between runs. */
juce::File spectrumColourFile();
/** Reads the file once per process (later calls do nothing). */
void loadSpectrumColour();
int scheme();
/** Sets the scheme and writes it to the file (a failed write keeps the scheme in effect). */
void setScheme (int scheme);
juce::String schemeName (int scheme);
/** The scheme of a file's text: its leading number clamped to 0..3, 0 when there is none. */
int parseScheme (const juce::String& text);
/** Forgets the loaded scheme so that the next load reads the file again (tests). */
void forgetForTests();
} // namespace SpectrumColour

class SpectrumEditor : public juce::Component, public juce::Timer
{
public:
    /** A button that steps one choice parameter: a click forwards, a right click back. */
    class ChoiceButton : public juce::TextButton
    {
    public:
        ChoiceButton (InsertEffect& effect, int paramIndex);
        /** Shows "Name: choice" for the current value; repaints only when the text changes. */
        void refreshText();
        void mouseDown (const juce::MouseEvent& e) override;
        using juce::TextButton::clicked;
        void clicked (const juce::ModifierKeys& modifiers) override;

        InsertEffect& effect;
        int paramIndex;
        juce::StringArray choices;
        std::function<void()> onChange;
    };

    /** A button that reports +1 on a click and -1 on a right click. */
    class StepButton : public juce::TextButton
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override;
        using juce::TextButton::clicked;
        void clicked (const juce::ModifierKeys& modifiers) override;
        std::function<void (int)> onStep;
    };

    explicit SpectrumEditor (SpectrumEffect& effect);
    ~SpectrumEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The current scheme's gradient over the plot with every stop at alpha. */
    juce::ColourGradient schemeGradient (float alpha) const;
    /** The level range of the plot in dB (60, 90 or 120). */
    int rangeDb() const;
    /** y of a level and x of a frequency on the plot. */
    float levelY (float db) const;
    float frequencyX (float hz) const;
    /** The read-out text at a plot x (frequency, note and level). */
    juce::String readoutText (int x) const;
    /** The read-out box for a mouse x. */
    juce::Rectangle<int> readoutBox (int x) const;
    /** The level grid of a range: 0, -step, ... above the bottom edge. */
    static std::vector<int> levelGrid (int rangeDb);
    /** The note of a frequency: "A4 +0c". */
    static juce::String noteName (double hz);

    /** What every choice change does: the display restarts from nothing. */
    void resetDisplay();
    void stepScheme (int step);

    SpectrumEffect& effect;
    juce::OwnedArray<ChoiceButton> choiceButtons;
    juce::TextButton holdButton, clearButton;
    StepButton colourButton;
    juce::Rectangle<int> plotArea { 42, 6, 920, 300 };
    int hoverX = -1;
    bool bandsMode = false;
    SpectrumAnalysis analysis;
};

/** The factory's entry for code 14: the generic editor for any other class of effect. */
std::unique_ptr<juce::Component> makeSpectrumEditor (InsertEffect& effect);
