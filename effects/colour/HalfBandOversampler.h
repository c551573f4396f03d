#pragma once

// HalfBandOversampler: 2^k-times oversampling with half-band polyphase IIR
// stages, sample for sample the arithmetic of juce::dsp::Oversampling<float>
// built with filterHalfBandPolyphaseIIR (the same designed coefficients, the
// same operations in the same order per channel, the same snap-to-zero of the
// filter states after every block and, optionally, the same fractional delay
// that rounds the latency to whole samples), so it renders bit-identically.
//
// What differs is the layout: every channel's direct and delayed allpass
// chains run as lanes of four-wide vectors (two channels fill one vector),
// where the framework runs them one channel and one path at a time.
//
// Threads: prepare on the message thread (allocates); reset, processUp and
// processDown on the audio thread (allocate nothing).

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace colour
{
class HalfBandOversampler
{
public:
    /** Message thread. numStages doubling stages for numChannels channels and blocks of
        at most maxBlock base-rate samples; the quality and latency choices are the
        framework's (isMaxQuality, useIntegerLatency). */
    void prepare (int numChannels, int numStages, bool maximumQuality, bool integerLatency, int maxBlock);

    /** Clears every filter state, buffer and the latency delay. Audio thread. */
    void reset() noexcept;

    /** Latency in base-rate samples, as the framework reports it. */
    float latencyInSamples() const noexcept { return latency; }
    int factor() const noexcept { return 1 << (int) stages.size(); }
    bool isPrepared() const noexcept { return ! stages.empty(); }

    /** Up-samples n <= maxBlock samples of every channel; channel c of the result is
        channel (c), factor() x n samples long, valid until the next processUp. Audio thread. */
    void processUp (const float* const* channels, int n) noexcept;
    float* channel (int c) noexcept { return stages.back().buffer[(size_t) c].data(); }

    /** Down-samples the up-sampled buffers (as processed in place since processUp) into
        channels[c][0..n). Audio thread. */
    void processDown (float* const* channels, int n) noexcept;

private:
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = int32_t __attribute__ ((vector_size (16)));

    /** One direction of one stage: lanes are (channel, path) pairs, four to a group;
        direct-path lanes run directSteps allpass sections, delayed-path lanes one fewer
        when the design has an odd count. */
    struct Chains
    {
        int directSteps = 0, delayedSteps = 0;
        int groups = 0;
        std::vector<Float4> alpha; // [group][step]
        std::vector<Float4> state; // [group][step]
        std::vector<Int4> lastStepActive; // [group]: lanes that run step directSteps - 1 when the paths differ
        void build (int numChannels, const std::vector<float>& direct, const std::vector<float>& delayed);
        void snapToZero() noexcept;
    };

    struct Stage
    {
        Chains up, down;
        std::vector<std::vector<float>> buffer; // [channel], twice the stage's input length
        std::vector<float> delayDown; // [channel]
    };

    void upStage (Stage& stage, const float* const* input, int n) noexcept;
    void downStage (Stage& stage, float* const* output, int n) noexcept;

    int channels = 0;
    std::vector<Stage> stages;
    std::vector<const float*> upInputs;
    std::vector<float*> downOutputs;
    float latency = 0.0f, fractionalDelay = 0.0f;
    bool useIntegerLatency = false;
    /** The framework's Thiran fractional delay line as its oversampler sets it up (room
        for 8 samples, so 9 slots), one per channel, inlined: the same values read and
        the same allpass recurrence without a call per sample. */
    struct ThiranDelay
    {
        static constexpr int slots = 9;
        float history[slots] {}; // the last slots inputs, oldest first
        float state = 0.0f;
    };
    std::vector<ThiranDelay> delays;
    std::vector<float> delayScratch; // a channel's history followed by its block
    int delayWhole = 0;
    float delayFraction = 0.0f, delayAlpha = 0.0f;
};
} // namespace colour
