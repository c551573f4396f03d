#pragma once

// The 2x oversampling frame of the drive effects (distortion, saturator,
// analog warmer, megaphone, sub booster).
//
// OversampledStage owns the oversampler (one half-band polyphase IIR doubling
// stage at maximum quality, integer latency, rendering as the framework's
// would) and walks a block through it in chunks of at most the prepared block
// size.
//
// OversampledDriveEffect is the effect frame around it: the per-block choice
// between the base rate and twice it (only while ProgramFlags::processing64
// is set, re-read at every block and every latency query), the reset that
// follows a change of working rate, and the optional silence warm-up that
// settles the bias and DC paths of the saturator and the megaphone.
//
// The warm-up runs about a quarter second of silence through the renderer.
// prepare (message thread) runs it completely. A reset on the audio thread
// (after a non-finite block, or a change of working rate) only arms it: the
// following blocks each run a bounded share of it, about as much as the block
// itself, and pass their input through the oversampler unshaped until it is
// done, so no callback pays for the whole quarter second.

#include "effects/colour/HalfBandOversampler.h"
#include "effects/core/InsertEffect.h"

#include <array>
#include <memory>

namespace colour
{
class OversampledStage
{
public:
    /** Message thread: builds a new oversampler for blocks of at most maximumBlock samples. */
    void prepare (int maximumBlock);

    bool exists() const noexcept { return oversampler != nullptr; }
    /** True when an oversampler exists and the program-wide high-quality switch is on. */
    bool isActive() const noexcept;
    /** Rounded oversampler latency in base-rate samples (0 before prepare). */
    int latency() const noexcept { return latencySamples; }
    int blockSize() const noexcept { return maxChunk; }

    /** Resets the oversampler's filters (when one exists) and clears the was-reset flag. */
    void resetOversampler() noexcept;
    /** The base-rate path forgets that the oversampler was reset. */
    void clearWasReset() noexcept { wasReset = false; }

    /** Audio thread: up-samples left/right in chunks, calls render (ch0, ch1, 2m)
        at twice the rate on each chunk and down-samples the result in place. */
    template <typename Render>
    void process (float* left, float* right, int n, Render&& render) noexcept
    {
        if (oversampler == nullptr)
            return;
        if (! wasReset)
        {
            oversampler->reset();
            wasReset = true;
        }
        for (int offset = 0; offset < n;)
        {
            const int m = std::min (maxChunk, n - offset);
            float* channels[2] = { left + offset, right + offset };
            oversampler->processUp (channels, m);
            render (oversampler->channel (0), oversampler->channel (1), 2 * m);
            oversampler->processDown (channels, m);
            offset += m;
        }
    }

private:
    std::unique_ptr<HalfBandOversampler> oversampler;
    int latencySamples = 0;
    int maxChunk = 1;
    bool wasReset = false;
};

/** Base of the effects that render inside an OversampledStage. */
class OversampledDriveEffect : public InsertEffect
{
public:
    enum class WarmUp
    {
        none,
        silence
    };

    explicit OversampledDriveEffect (WarmUp warmUpKind) : warmUp (warmUpKind) {}

    /** Message thread. Sets the rates, builds the oversampler, resets, and runs any warm-up now. */
    void prepare (double sampleRate, int maximumBlock) override;
    /** Audio thread. Restarts the oversampler and the effect's state; arms the warm-up. */
    void reset() override;
    /** Audio thread: the frame described at the top of this file. */
    void process (float* left, float* right, int n) override;
    int latencySamples() const override { return stage.isActive() ? stage.latency() : 0; }
    bool hasVisual() const override { return false; }

    double baseRate = 48000.0;
    double workingRate = 48000.0;

protected:
    /** Audio thread: processes count samples of each channel in place at workingRate. */
    virtual void render (float* channel0, float* channel1, int count) noexcept = 0;
    /** Audio thread: clears the effect's own signal state (the oversampler is handled here). */
    virtual void clearState() noexcept = 0;
    /** Audio thread: runs after an oversampled block of n >= 1 base-rate samples. */
    virtual void afterOversampledBlock (float*, float*, int) noexcept {}

    OversampledStage stage;

private:
    static constexpr int scratchLength = 512; // one warm-up block at twice the rate

    double targetRate() const noexcept { return stage.isActive() ? 2.0 * baseRate : baseRate; }
    /** Runs at most maxIterations warm-up blocks of silence; returns true when the warm-up is done. */
    bool runWarmUp (int maxIterations) noexcept;

    const WarmUp warmUp;
    bool prime = true;
    int warmUpBlockLength = 256;
    int warmUpIterationsLeft = 0;
    /** True while the state is exactly the settled state after a completed warm-up. */
    bool settled = false;
    std::array<float, scratchLength> scratchLeft {}, scratchRight {};
};
} // namespace colour
