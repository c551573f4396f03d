#pragma once

// MeterSuiteSpectrum (this file pair is named for the 96 bands it keeps): the
// band levels of a Meter Suite for one display. Each update copies the newest
// 4096 samples of the effect's analysis ring (read slot by slot as the audio
// thread writes it, so a copy may mix two blocks), windows them, transforms
// them and smooths the band maxima; bands settled on silence only check the
// samples written since for silence.
// A full-scale sine reads 0 dB in its band; silence reads -100. Message thread.

#include "effects/core/RealMagnitudes.h"
#include "effects/core/SharedSamples.h"

#include <array>
#include <vector>

class MeterSuiteEffect;

class MeterSuiteSpectrum
{
public:
    static constexpr int numBands = 96;
    static constexpr int order = 12, size = 1 << order;
    static constexpr float riseFactor = 0.6f, fallFactor = 0.45f, slowFallFactor = 0.12f;

    MeterSuiteSpectrum();

    /** Analyses the newest audio; the ring unsized leaves the bands unchanged. */
    const std::array<float, numBands>& update (MeterSuiteEffect& effect, bool slow);

    /** The bins [lo, hi) band i reads at that rate: from the bin under its lowest frequency to the
        bin over its highest (never empty, never bin 0). */
    static std::pair<int, int> bandBins (int band, double sampleRate);

    const std::array<float, numBands>& levels() const { return bands; }

    /** How many analyses ran: bands settled on silence skip silence that would leave them. */
    int analyses = 0;

private:
    dsp::RealMagnitudes fft;
    std::vector<float> window, input, work;
    std::array<float, numBands> bands;
    SharedSamples::SettledOnSilence settled;
    bool settledSlow = false;

    JUCE_DECLARE_NON_COPYABLE (MeterSuiteSpectrum)
};
