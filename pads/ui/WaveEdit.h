#pragma once

// WaveEdit: the pad panel's waveform trim view. It draws the sample of one
// pad from a cache of column peaks, shades what lies before the pad's start
// and after its end, and lets the user drag the start ("S") and end ("E")
// handles; two invisible value proxies give screen-reader users start and
// end in seconds. Every edit keeps start within 0..0.999 and end within
// start + 0.001..1, and is written by atomic exchange, since the audio thread
// reads both. The view reads the sample while the slot's owner keeps it alive.
// Message thread.

#include "engine/media/SamplePads.h"
#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

/** The flag file whose presence means the panel shows its waveform view: "padwave_shown" in the
    program's application data folder. */
juce::File padWaveShownFile();

namespace WaveTrim
{
/** The fraction of the sample under x in a view w pixels wide (2-pixel margins), 0..1. */
double fractionAt (double x, int w) noexcept;

/** The range after moving the start (moveEnd false) or the end to f, kept playable. */
std::pair<float, float> dragged (float start, float end, double f, bool moveEnd) noexcept;
} // namespace WaveTrim

class WaveEdit : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr uint64_t invalidSampleId = std::numeric_limits<uint64_t>::max();

    explicit WaveEdit (SamplePads& pads);
    ~WaveEdit() override;

    /** After every change of start or end made by a drag or a proxy. */
    std::function<void()> onEdited;

    SamplePads& pads;
    /** The pad shown, 0..63. */
    int index = 0;
    /** The running drag moves the end handle (else the start handle). */
    bool dragEnd = false;

    struct Peaks
    {
        uint64_t sampleId = invalidSampleId;
        int columns = 0;
        /** Minimum and maximum of each column; min <= 0 <= max. */
        std::vector<float> values;
        /** How often the values were rebuilt. */
        int builds = 0;
    };
    Peaks peaks;

    /** Brings the peak cache up to date for the sample drawn in so many columns. */
    void updatePeaks (const PadSample* sample, int columns);

    /** The shown pad's sample length in seconds, 0 without one. */
    double durationSeconds() const;
    /** Sets start (setEnd false) or end in seconds, as the proxies do. */
    void setSeconds (bool setEnd, double seconds);

    A11y::ValueProxy& startProxy() { return *proxies[0]; }
    A11y::ValueProxy& endProxy() { return *proxies[1]; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const PadSample* shownSample() const;
    void store (std::pair<float, float> range);

    std::vector<std::unique_ptr<A11y::ValueProxy>> proxies;
};
