#pragma once

// TempoAnalysis: onset-based tempo estimation of one signal.
//
// Per hop (256 samples below 88.2 kHz, 512 above) a Hann-windowed frame of the
// mono signal is transformed; the positive log-magnitude change from 40 Hz to
// 6 kHz (spectral flux) goes into a 2048-hop onset envelope and is counted as
// an onset when it stands out of its running mean. Every half second the
// detrended envelope is autocorrelated over the lags of a tempo range, spread
// over successive hops (at most 48 lags per hop, so no block carries the whole
// cost); a harmonic- and tempo-weighted peak pick gives a tempo and a
// confidence, and a tracker locks onto a tempo that several estimates agree
// on. Once locked it follows small moves and takes over a new tempo only after
// five agreeing disagreements.
//
// Threads: prepare on the message thread while nothing processes; process and
// resetState on the one thread that analyses (the audio thread or a worker).
// The caller owns the transform and its work buffer (see Transform) so that
// the engine can keep them beside its monitor analysis. Nothing allocates
// after prepare.

#include "effects/core/RadixTwoFft.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

class TempoAnalysis
{
public:
    /** What the caller chooses per analysis: the onset threshold multiplier k,
        the energy gate (mean square) below which no onset counts and no
        autocorrelation starts, and the tempo range searched. */
    struct Detection
    {
        float onsetMultiplier = 1.75f;
        float energyGate = 8.912505e-8f; // -70.5 dB of mean square
        float minBpm = 70.0f;
        float maxBpm = 180.0f;
    };

    /** The settings of the engine's monitor analysis. */
    static constexpr Detection monitorDetection() noexcept { return {}; }

    /** The transform and its work buffer (2 x frameSize floats) that process
        needs. prepareFor makes both for an analysis (message thread). */
    struct Transform
    {
        std::unique_ptr<dsp::RadixTwoFft> fft;
        std::vector<float> buffer;

        void prepareFor (const TempoAnalysis& analysis);
        bool isReadyFor (const TempoAnalysis& analysis) const noexcept;
    };

    TempoAnalysis();

    /** Chooses hop and frame for the rate (48000 when not positive), builds
        the window, sizes every buffer and clears all state. */
    void prepare (double sampleRate);

    /** Clears the signal state, the tracker and the result (unlocked, tempo
        0, no onsets) without reallocating. */
    void resetState() noexcept;

    /** Analyses n samples of (left + right) / 2 (right may be null: mono).
        transform must be ready for this analysis (Transform::isReadyFor). */
    void process (const float* left, const float* right, int n, const Detection& detection, Transform& transform) noexcept;

    /** Order of the transform for frameSize (log2 of the smallest power of
        two not below it). */
    int fftOrder() const noexcept;

    /** Tempo folded into 75..170 BPM (doubled while below 75, halved while at
        or above 170); 0 for values not above 1. */
    static float foldTempo (float bpm) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getHop() const noexcept { return hop; }
    int getFrameSize() const noexcept { return frameSize; }
    float getHopsPerSecond() const noexcept { return hopsPerSecond; }

    // The last result (written by process, read by the same thread or, as
    // plain single-word values, by a display that tolerates staleness).
    float tempo = 0.0f;
    float confidence = 0.0f;
    bool lockedOut = false;
    int onsetCount = 0;

private:
    static constexpr int envelopeLength = 2048;
    static constexpr int lagCapacity = 802;
    static constexpr int maxLagsPerHop = 48;

    void analyseHop (const Detection& detection, Transform& transform) noexcept;
    void computeAutocorrelation (float minBpmIn, float maxBpmIn) noexcept;
    void stepAutocorrelation() noexcept;
    void pickTempo() noexcept;
    void track (float bpm) noexcept;

    double sampleRate = 48000.0;
    int hop = 256;
    int frameSize = 1024;
    float hopsPerSecond = 187.5f;

    std::vector<float> window, ring, prevLogMag;
    int ringPos = 0;
    int hopCounter = 0;

    std::vector<float> onsetEnvelope, envelopeLinear, envelopeDetrended;
    int onsetPos = 0;
    std::vector<float> autocorr, scores;

    float fluxMean = 0.0f, fluxVar = 0.0f;
    float energy = 0.0f;
    int refractory = 0;
    int intervalCounter = 0;

    bool autocorrActive = false;
    int nextLag = 0, minLag = 0, maxLag = 0, lagLimit = 0;
    float minBpm = 0.0f;
    double acEnergy = 0.0;

    std::array<float, 8> candidates {};
    int candidateCount = 0;
    bool locked = false;
    float lockedBpm = 0.0f;
    std::array<float, 10> disagree {};
    int disagreeCount = 0;
};
