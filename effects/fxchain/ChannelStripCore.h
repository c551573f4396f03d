#pragma once

// ChannelStrip::Core: the chain engine that the FX Chain and the Channel Strip
// effects share. It owns at most one inner effect per catalogue kind (made on
// demand by ensure through the EffectFactory it is given, then kept for the
// core's life; the factory must outlive the core), runs six positions over
// the audio with a per-kind bypass crossfade and a latency-aligned dry path,
// and applies the chain's trims and meters.
//
// Threads:
//  - message thread (or prepare): the constructor, ensure, setPendingInnerParam;
//    prepare is called while the owner is not processed.
//  - audio thread (one call at a time): process, reset, setOrder, setInnerParam,
//    applyLive and the published fields' writes.
// The audio thread reaches inner effects only through published pointers: an
// entry (and the dynamic EQ's) is stored with release order once the effect is
// fully made, prepared, reset and given its stored state, and is read with
// acquire order. ensure and prepare exclude each other with a mutex (neither
// runs on the audio thread).

#include "effects/core/EffectFactory.h"
#include "effects/core/InsertEffect.h"
#include "effects/fxchain/StripParamLayout.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ChannelStrip
{
class Core
{
public:
    static constexpr int ringLength = 4096; // per-kind dry delay ring, a power of two
    static constexpr int maxLatencySamples = ringLength - 1;

    /** Called by ensure with the new effect (and, for the EQ kind, the dynamic EQ
        or null) after prepare and reset and before the kind is published. */
    using BeforePublish = std::function<void (InsertEffect& effect, InsertEffect* dynamicEq)>;

    /** Makes its inner effects (and the dynamic EQ) through factory only; with
        createDefaults it makes the kinds of the initial order at once. */
    Core (EffectFactory& factory, bool createDefaults);
    ~Core();

    /** Makes the inner effect of kind if needed; true when it exists afterwards.
        Message thread. */
    bool ensure (int kind, const BeforePublish& beforePublish = nullptr);

    /** Cleans and publishes an order (a kind above 71 or repeated becomes -1). */
    std::array<int, numSlots> setOrder (const int requested[numSlots]);
    int orderAt (int position) const noexcept;

    /** Writes an inner parameter of a created kind (clamped; EQ values below 38 go to
        the EQ and the dynamic EQ; while Live is on, look-ahead edits are kept for
        later). Audio thread, or the message thread for model edits. */
    void setInnerParam (int kind, int innerIndex, float value);

    /** The same for a kind that ensure is about to publish (inside BeforePublish). */
    void setPendingInnerParam (int kind, int innerIndex, float value);

    /** Live switch: saves and zeroes, or restores, the look-ahead of the Gate,
        Expander and Limiter kinds, then publishes live. Audio thread. */
    void applyLive (bool on);

    void prepare (double sampleRate, int blockSize);
    /** Audio thread (or while not processed). */
    void reset();
    /** Audio thread. Any n; longer blocks run in chunks of maxBlock. keyRight may be null. */
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int n);

    /** Published inner effect of kind, or null. Any thread. */
    InsertEffect* createdEffect (int kind) const noexcept;
    /** Published dynamic EQ, or null. */
    InsertEffect* dynamicEq() const noexcept { return publishedDynEq.load (std::memory_order_acquire); }
    /** The dynamic EQ for kind 5 in dynamic mode (when it exists), else the kind's effect. */
    InsertEffect* activeEffect (int kind) const noexcept;
    bool isCreated (int kind) const noexcept { return createdEffect (kind) != nullptr; }

    /** Latency of kind's active effect clamped to 0..4095 (0 when not created). */
    int kindLatency (int kind) const noexcept;

    double getSampleRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    int getMaxBlock() const noexcept { return maxBlock.load (std::memory_order_relaxed); }
    float getCrossfadeStep() const noexcept { return crossfadeStep; }

    // ---- published fields, written by the owner ---------------------------------------
    std::array<std::atomic<bool>, numKinds> bypassed;
    std::atomic<bool> dynamicMode { false };
    std::atomic<bool> chainKey { false };
    std::atomic<bool> live { false };
    std::atomic<float> inputTrimDb { 0.0f }, outputTrimDb { 0.0f };
    /** Whether the inner effects keep their own meters and level histories (the insert
        run's metered processing). An owner that never shows them sets this false before
        prepare. */
    bool meterInnerEffects = true;
    /** Per-position key inputs for the current block (audio thread; cleared by the owner). */
    std::array<const float*, numSlots> slotKeyLeft {}, slotKeyRight {};

    // ---- read by the owner -------------------------------------------------------------
    std::atomic<float> inputPeakDb { -100.0f }, outputPeakDb { -100.0f };

private:
    struct KindState
    {
        std::vector<float> ringLeft, ringRight;
        uint32_t writePos = 0;
        float mix = 1.0f;
        std::vector<float> wetLeft, wetRight, dryLeft, dryRight;
    };

    void sizeKindState (int kind);
    void writeInner (int kind, int innerIndex, float value, InsertEffect* kindEffect, InsertEffect* dyn);
    void processChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int n, int offset);
    void processInner (InsertEffect& e, float* left, float* right, const float* keyLeft, const float* keyRight, int n);
    void runPosition (int position, int kind, float* left, float* right, const float* chainKeyLeft, const float* chainKeyRight, int n,
                      int offset);
    static int lookaheadSlot (int kind) noexcept;

    EffectFactory& factory; // message thread (ensure)
    std::mutex structureLock; // ensure against prepare; never taken on the audio thread

    std::array<std::unique_ptr<InsertEffect>, numKinds> inner; // owners; message thread
    std::unique_ptr<InsertEffect> dynEq;
    std::array<std::atomic<InsertEffect*>, numKinds> published;
    std::atomic<InsertEffect*> publishedDynEq { nullptr };

    std::array<std::atomic<int>, numSlots> order;

    /** Look-ahead parameter index of the Gate, Expander and Limiter kinds (-1 none),
        set before the kind is published; and the values Live keeps for them. */
    std::array<std::atomic<int>, 3> lookaheadIndex;
    std::array<std::atomic<float>, 3> savedLookahead;

    std::array<KindState, numKinds> kindState;
    std::vector<float> keyScratchLeft, keyScratchRight, silence;

    float crossfadeStep = 0.01f;
    float currentInputGain = 1.0f, currentOutputGain = 1.0f;
    std::atomic<int> maxBlock { 512 };
    std::atomic<double> rate { 0.0 };
};
} // namespace ChannelStrip
