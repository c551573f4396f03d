#pragma once

// PitchCorrectorCore: a PitchShiftCore run on one mono voice in chunks of 256
// samples, with the stereo dry delay rings that keep the unprocessed signal
// aligned with the shifted voice. Owned by value by the pitch corrector and
// the voice changer.
//
// Threads: prepare() allocates (message thread); setRange, reset and the
// chunk operations run on the owner's audio thread and allocate nothing.

#include "effects/pitch/PitchShiftCore.h"

#include <cstdint>
#include <vector>

class PitchCorrectorCore
{
public:
    static constexpr int chunkSize = 256;

    /** Stores the rate, prepares the shifter, sizes the rings and buffers for
        the lowest range and selects range 1. Allocates. */
    void prepare (double sampleRate);

    /** Selects range index 0..4 (clamped), which resets the shifter and clears the dry rings. */
    void setRange (int index) noexcept;

    /** Resets the shifter and clears the dry rings. */
    void reset() noexcept;

    /** Runs one chunk (n <= chunkSize) of mono input in monoIn through the
        shifter's analysis, calling onFrame (Frame&) after every frame, then
        renders voice 0 into voiceOut[0 .. n). */
    template <typename OnFrame>
    void processChunk (int n, const PitchShiftCore::VoiceParams& params, OnFrame&& onFrame) noexcept
    {
        const int64_t start = core.getInputCount();
        core.analyseChunk (monoIn.data(), n, onFrame);
        float* outs[1] { voiceOut.data() };
        core.synthesiseChunk (start, 1, params, outs);
    }

    /** Writes one stereo input sample into the dry rings and returns, through
        dryOutL/R, the sample written latency samples earlier. */
    void delayDry (float inL, float inR, float& dryOutL, float& dryOutR) noexcept
    {
        const int64_t latency = core.getLatency();
        dryL[(size_t) (ringWrite & ringMask)] = inL;
        dryR[(size_t) (ringWrite & ringMask)] = inR;
        dryOutL = dryL[(size_t) ((ringWrite - latency) & ringMask)];
        dryOutR = dryR[(size_t) ((ringWrite - latency) & ringMask)];
        ++ringWrite;
    }

    bool isPrepared() const noexcept { return ! dryL.empty(); }
    int getLatency() const noexcept { return core.getLatency(); }

    int rangeIndex = 1;
    double sampleRate = 48000.0;
    PitchShiftCore core;
    std::vector<float> dryL, dryR;
    std::vector<float> monoIn, voiceOut;
    int64_t ringMask = 0;
    int64_t ringWrite = 0;
};
