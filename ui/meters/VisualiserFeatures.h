#pragma once

// VisualiserFeatures: the Visualiser's sound and tempo analysis. Each tick
// takes the newest 2048 samples of the monitored effect's ring, turns them
// into 64 smoothed log-spaced band levels (30 Hz to 16 kHz) and from those the
// bass, middle and high levels and a heard-beat envelope; it also keeps the
// tempo in use and the time of a reference beat, from the console's tempo and
// beat position or from the engine's tempo analysis of the channel. A plain
// class: the caller hands it the clock and the readings, so it runs without a
// window. Every buffer is made in the constructor; a tick allocates nothing.
// One thread at a time (the Canvas's timer on the message thread).

#include "effects/core/RealMagnitudes.h"
#include "ui/meters/VisualiserHost.h"

#include <array>
#include <memory>
#include <optional>

class InsertEffect;

namespace VisualiserUi
{
class VisualiserFeatures
{
public:
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder, numBands = 64;

    VisualiserFeatures();
    ~VisualiserFeatures();

    struct Inputs
    {
        /** The monitored effect, or null when there is none. */
        const InsertEffect* effect = nullptr;
        /** A reading of the channel's tempo analysis; none means the console's tempo is used. */
        std::optional<MonitorTempo> sourceTempo;
        float programTempo = 120.0f;
        double beatPosition = 0.0;
        double nowMs = 0.0;
    };

    void tick (const Inputs& in) noexcept;

    float band (int index) const noexcept { return bandLevels[(size_t) index]; }

    // The published features.
    float bass = 0.0f, mid = 0.0f, high = 0.0f, beatEnvelope = 0.0f, tempoBpm = 120.0f;
    double beatTimeMs = 0.0;
    bool tempoLocked = false, hasInput = false;

private:
    void measureBands (const InsertEffect& effect) noexcept;
    void followTempo (const Inputs& in) noexcept;

    dsp::RealMagnitudes fft;
    std::array<float, fftSize> windowTable {}, sampleBlock {};
    std::array<float, 2 * fftSize> spectrumWork {};
    std::array<float, numBands> bandLevels {};
    float pulsePeak = 0.0f, bassAverage = 0.0f;
    int32_t lastOnsetCount = -1;
    double lastBeatPosition = -1.0;
};
} // namespace VisualiserUi
