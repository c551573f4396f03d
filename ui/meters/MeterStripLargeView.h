#pragma once

// MeterStripUi::LargeView: the Meter Strip's wide analyser, a spectrum of 320
// logarithmic bands from 20 Hz to 20 kHz with a falling peak-hold line, over
// a spectrogram of the last 10 seconds (newest row on top). It analyses the
// suite's own 8192-sample mono ring (one 8192-point transform per 30 Hz
// tick, only while it is on screen) rather than the compact view's bands.
// Its two title keys fold the halves; a split grab shares the height.
//
// Message thread only. The ring and its count are written by the audio
// thread; the count is read once per tick and the copy may mix two blocks.

#include "effects/core/RealMagnitudes.h"
#include "effects/core/SharedSamples.h"
#include "ui/meters/MeterStripGrabs.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MeterSuiteEffect;

namespace MeterStripUi
{
class LargeView : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    /** A section title that folds the half under it. */
    class TitleKey : public juce::Button
    {
    public:
        explicit TitleKey (const juce::String& caption);
        const juce::String caption;
        bool folded = false;
        void setFolded (bool isFolded);
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    static constexpr int size = 8192, numBands = 320, historyRows = 300;
    static constexpr float peakFallPerTick = 0.2f, riseFactor = 0.6f, fallFactor = 0.25f;

    explicit LargeView (std::function<MeterSuiteEffect*()> source);
    ~LargeView() override;

    /** Called when a drag, key step or reset of the split grab ended, with the new split. */
    std::function<void (float)> onSplitChanged;
    /** Called after a title key was clicked, with (spectrum folded, spectrogram folded). */
    std::function<void (bool, bool)> onFoldsChanged;
    TitleKey spectrumKey, spectrogramKey;
    std::function<MeterSuiteEffect*()> source;
    dsp::RealMagnitudes fft;
    std::vector<float> window, input, work;
    std::array<float, numBands> smoothed, peakHold;
    juce::Image spectrogram;
    SplitGrab splitGrab;
    float split = 0.45f, plotsHeight = 100.0f, dragStartHeight = 0.0f;
    juce::Rectangle<float> cardArea, labelRow, spectrumArea, spectrogramArea;

    /** Applies a fold change made with one of the title keys. */
    void setFolds (TitleKey& clicked, bool spectrumFolded, bool spectrogramFolded);
    /** One analysis step, when the view is on screen and there is a prepared suite to measure. */
    void updateAnalysis();
    /** The step itself on that suite: the copy, the transform, the bands, a spectrogram row.
        It repaints the spectrum only when a curve moved by a pixel, and scrolls (and repaints)
        the spectrogram only while its history is not one colour throughout: silence that has
        filled the picture costs no paint, and once nothing is left to fall or scroll, a
        check of the samples written since the last analysis and nothing else. */
    void analyse (MeterSuiteEffect& suite);
    /** The area the last analysis asked to repaint (empty when nothing changed). */
    juce::Rectangle<int> lastRepaintArea;
    /** How many analyses ran: a settled view skips silence it would show unchanged. */
    int analyses = 0;

    /** The FFT bins [lo, hi) band i reads at that rate (8000 Hz for anything lower); never empty. */
    static std::pair<int, int> bandBins (int band, double sampleRate);
    /** The spectrogram's colour of a level in dB. */
    static juce::Colour spectrogramColour (float db);
    /** The frequency labels that fit a label row of that left edge and width: each label's
        index (0 = "20") and centre x. A row narrower than 30 px has none. */
    static std::vector<std::pair<int, float>> labelPlaces (float left, float width);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override { updateAnalysis(); }

private:
    void applySplitFrom (float startHeight, int distance);
    /** The card behind everything, drawn once per size: its gradient fill costs more than the
        rest of a paint but the spectrogram. */
    juce::Image cardPicture;
    /** The curves' pixel rows at the last repaint, and how many newest rows of the history are
        the same as the one above them (a history all of one colour scrolls unchanged). The
        history starts all in silence's colour. */
    std::array<int, numBands> shownCurve {}, shownPeak {};
    juce::Rectangle<float> shownSpectrumArea;
    int sameRows = historyRows;
    SharedSamples::SettledOnSilence settled;
    /** The history scaled to the spectrogram's area (bilinear, as a medium-quality transformed
        draw would scale it), made again when the history scrolled or the area changed. */
    juce::Image spectrogramShown;
    bool spectrogramShownStale = true;
    void refreshSpectrogramShown (juce::Rectangle<int> area);
    /** The history's rows already scaled to the shown width (RGB bytes, a ring whose newest row
        is at wideNewest), and the rows scrolled into the history since the ring last caught up. */
    std::vector<juce::uint8> wideRows;
    int wideWidth = 0, wideNewest = 0, rowsBehind = historyRows;
    void pushWideRow (int historyRow);
};
} // namespace MeterStripUi
