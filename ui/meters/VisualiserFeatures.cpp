/*
 * Turns audio and tempo readings into numbers a picture can be drawn from. Within a tick the band
 * levels are measured or faded first, then the bass mean is held against its own slow average to
 * fire a pulse, then the tempo is followed, and the broad levels come last because the bass mixes
 * in the pulse of the same tick. Levels, pulse, average and reference beat carry over between
 * ticks, and the smoothing factors count ticks, not seconds, so another tick rate changes how fast
 * everything moves.
 */
#include "ui/meters/VisualiserFeatures.h"

#include "effects/core/InsertEffect.h"
#include "effects/core/SharedSamples.h"

#include <cmath>

namespace VisualiserUi
{
namespace
{
constexpr double lowestHz = 30.0, highestHz = 16000.0, minimumRate = 8000.0;
// Levels rise fast and fall slowly: towards a target of 1 a level goes 0, 0.7, 0.91; towards 0 it
// goes 1, 0.82, 0.67.
constexpr float riseFactor = 0.7f, fallFactor = 0.18f, idleDecay = 0.85f;
constexpr float pulseDecay = 0.88f, pulseMargin = 0.06f, averageFactor = 0.05f;
constexpr double minTempo = 30.0, maxTempo = 300.0, nudgeLimit = 0.3, nudgeFactor = 0.35;

float meanOf (const std::array<float, VisualiserFeatures::numBands>& levels, int first, int last) noexcept
{
    float sum = 0.0f;
    for (int i = first; i <= last; ++i)
        sum += levels[(size_t) i];
    return sum / (float) (last - first + 1);
}

/** Round to the nearest whole number, halves away from zero. */
double nearestWhole (double x) noexcept { return x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5); }
} // namespace

VisualiserFeatures::VisualiserFeatures()
{
    fft.prepare (fftOrder);
    for (int i = 0; i < fftSize; ++i)
        windowTable[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (fftSize - 1)));
}

VisualiserFeatures::~VisualiserFeatures() = default;

void VisualiserFeatures::tick (const Inputs& in) noexcept
{
    hasInput = in.effect != nullptr;
    if (in.effect != nullptr && in.effect->analyserRing.size() == (size_t) InsertEffect::analyserRingLength)
        measureBands (*in.effect);
    else
        for (auto& level : bandLevels)
            level *= idleDecay;

    const float bassMean = meanOf (bandLevels, 0, 9);
    // Compared before the average takes in this tick, or a jump would partly hide itself. From an
    // average of 0.40 a steady mean of 0.50 fires for ten ticks, until the average has come within
    // the margin; then the pulse decays.
    const float trigger = bassMean > bassAverage + pulseMargin ? 1.0f : 0.0f;
    pulsePeak = std::max (trigger, pulsePeak * pulseDecay);
    bassAverage += (bassMean - bassAverage) * averageFactor;
    beatEnvelope = pulsePeak;

    followTempo (in);

    // Bands 18 to 41 cover about 175 to 1850 Hz, bands 46 to 63 about 2.7 to 16 kHz; the bands
    // between the groups feed none of the three levels.
    mid = juce::jlimit (0.0f, 1.0f, meanOf (bandLevels, 18, 41) * 1.3f);
    high = juce::jlimit (0.0f, 1.0f, meanOf (bandLevels, 46, 63) * 1.6f);
    bass = juce::jlimit (0.0f, 1.2f, 0.5f * bassMean + 0.5f * pulsePeak);
}

void VisualiserFeatures::measureBands (const InsertEffect& effect) noexcept
{
    // The write counter is a running count: as an unsigned number it wraps cleanly, and the
    // ring position is its low bits, also for the first samples and past 2^31.
    const auto written = (uint32_t) effect.analyserPos.load (std::memory_order_acquire);
    SharedSamples::copyNewest (effect.analyserRing, written, sampleBlock.data(), fftSize);

    std::fill (spectrumWork.begin(), spectrumWork.end(), 0.0f);
    for (int i = 0; i < fftSize; ++i)
        spectrumWork[(size_t) i] = sampleBlock[(size_t) i] * windowTable[(size_t) i];
    fft.magnitudes (spectrumWork.data());

    double rate = effect.sampleRate.load();
    // Written as a negated test so that NaN also takes the floor; the band edges are divided by
    // this rate.
    if (! (rate >= minimumRate))
        rate = minimumRate;
    const double ratio = highestHz / lowestHz;
    for (int i = 0; i < numBands; ++i)
    {
        const double fLo = lowestHz * std::pow (ratio, (double) i / numBands);
        const double fHi = lowestHz * std::pow (ratio, (double) (i + 1) / numBands);
        int lo = (int) (fLo / rate * fftSize);
        // Bin 0, the constant offset, is left out of the lowest bands.
        if (lo < 2)
            lo = 1;
        lo = std::min (lo, fftSize / 2 - 1);
        const int c = (int) std::ceil (fHi / rate * fftSize);
        // At least one bin is read for each band. At 96 kHz band 0 ends at bin 0.7, so c is 1,
        // equal to lo, and hi becomes 2; neighbouring low bands may then share a bin.
        const int hi = lo < c ? std::min (c, fftSize / 2) : lo + 1;
        float peak = 0.0f;
        for (int k = lo; k < hi; ++k)
            if (spectrumWork[(size_t) k] > peak)
                peak = spectrumWork[(size_t) k];
        const float v = peak * 4.0f / (float) fftSize;
        float target = 0.0f;
        // Maps -72 to -6 dB onto 0 to 1, so v = 0.1 (-20 dB) gives 52 / 66 = 0.79. Silence skips
        // the logarithm and keeps the target at 0.
        if (v > 0.0f)
            target = juce::jlimit (0.0f, 1.0f, (std::max (20.0f * std::log10 (v), -100.0f) + 72.0f) / 66.0f);
        auto& level = bandLevels[(size_t) i];
        level += (target - level) * (target > level ? riseFactor : fallFactor);
    }
}

void VisualiserFeatures::followTempo (const Inputs& in) noexcept
{
    const double programTempo = std::isfinite (in.programTempo) ? (double) in.programTempo : 120.0;
    const double consoleTempo = juce::jlimit (minTempo, maxTempo, programTempo);
    double tempo = consoleTempo;
    if (in.sourceTempo.has_value())
    {
        const auto& reading = *in.sourceTempo;
        tempoLocked = reading.locked;
        if (reading.bpm > 1.0f && std::isfinite (reading.bpm))
            tempo = reading.bpm;
        // The count is stored only along with a usable time, so an onset whose time is not usable
        // yet is looked at again on the next tick.
        if (reading.onsetCount != lastOnsetCount && reading.lastOnsetMs > 0.0 && std::isfinite (reading.lastOnsetMs))
        {
            lastOnsetCount = reading.onsetCount;
            if (! (beatTimeMs > 0.0))
                beatTimeMs = reading.lastOnsetMs;
            else
            {
                // Only the distance to the nearest beat counts. At 120 BPM (500 ms), an onset 1040
                // ms after the reference gives d = 2.08 and e = 0.08, moving the reference by 14
                // ms; one at 1200 ms gives e = 0.4 and is ignored as off the beat.
                const double period = 60000.0 / tempo;
                const double d = (reading.lastOnsetMs - beatTimeMs) / period;
                const double e = d - nearestWhole (d);
                if (std::abs (e) < nudgeLimit)
                    beatTimeMs += nudgeFactor * e * period;
            }
        }
    }
    else
    {
        tempoLocked = false;
        // An unchanged position, as when the console stands still, keeps the old reference instead
        // of dragging it along with the clock. At 120 BPM, position 5.25 puts the beat 125 ms
        // before now.
        if (in.beatPosition != lastBeatPosition && std::isfinite (in.beatPosition))
        {
            lastBeatPosition = in.beatPosition;
            beatTimeMs = in.nowMs - (in.beatPosition - std::floor (in.beatPosition)) * 60000.0 / tempo;
        }
    }
    tempoBpm = (float) tempo;
}
} // namespace VisualiserUi
