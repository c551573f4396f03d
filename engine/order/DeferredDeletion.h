#pragma once

// Deferred deletion and ring-outs of objects the audio thread may still use.
//
// An object taken out of the engine (an insert effect removed from a slot, a
// removed channel's effects) is never destroyed where it is removed: the
// message thread hands it over, and it is destroyed later on the message
// thread once at least 501 ms and 8 callbacks have passed. Reverbs and delays
// can be handed over for a ring-out instead: the audio thread feeds them
// silence and adds their tail to every device output until it has died away
// (quiet for 0.5 s, or 20 s at most), then passes them back for destruction.
//
// A removed channel's ringing effects become a channel tail instead: the
// channel is taken out of the engine and its tail put in its place under the
// engine lock, so the block after the channel's last one renders the tail.
// The tail runs the effects in their slot order on silence and goes out
// through the route and the fader-and-pan gains the channel had (the engine
// mixes it in: a non-Master's before the channel waves, a Master's with the
// Masters), then ends the same way as a ring-out.
//
// Threads: deferDelete, deferDeleteAfterFade, maintain and prepare on the
// message thread; processRingOuts on the audio thread. removalListLock guards
// the fade queue and pendingRemovals: the message thread waits for it, the
// audio thread only tries it. ringOuts and ringOutBuffer belong to the audio
// thread, graveyard to the message thread. channelTails belong to the audio
// thread too; the message thread adds to them only while it holds the engine
// lock, when no block runs. Objects are destroyed on the message thread only,
// never under a lock.

#include <array>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class InsertEffect;

class DeferredDeletion
{
public:
    static constexpr int fadeQueueLimit = 256;
    static constexpr int ringOutLimit = 16;
    static constexpr uint64_t ringOutStartCallbacks = 3;
    static constexpr float quietLevel = 0.0005f;
    static constexpr double quietSeconds = 0.5;
    static constexpr double longestRingOutSeconds = 20.0;
    static constexpr int fadeQueueKept = 16;
    static constexpr uint32_t destructionDelayMs = 501;
    static constexpr uint64_t destructionDelayCallbacks = 8;
    static constexpr int channelTailLimit = 16;
    static constexpr int tailEffectLimit = 8;

    /** Anything with a virtual destructor can wait in the graveyard. */
    struct Disposable
    {
        virtual ~Disposable() = default;
    };

    struct GraveyardEntry
    {
        std::unique_ptr<Disposable> object;
        uint32_t stampMs = 0;
        uint64_t stampCallback = 0;
    };

    struct RingOut
    {
        std::unique_ptr<InsertEffect> effect;
        float gain = 0.0f;
        int blocks = 0;
        int quietBlocks = 0;
    };

    /** Where a removed channel's tail goes: the output the channel fed and the gains its
        fader and pan applied last, as {L->L, R->L, L->R, R->R}. */
    struct TailRoute
    {
        int32_t outputId = 0;
        bool busSource = false;
        int32_t ownGroup = 0;
        bool master = false;
        bool monoFold = false;
        std::array<float, 4> gains {};
    };

    struct ChannelTail
    {
        std::array<std::unique_ptr<InsertEffect>, tailEffectLimit> effects;
        int numEffects = 0;
        TailRoute route;
        int blocks = 0;
        int quietBlocks = 0;
        bool finished = false;
        /** The channel's delay-compensation ring, taken over so the tail keeps its timing. */
        std::vector<float> pdcL, pdcR;
        uint32_t pdcPos = 0;
        uint32_t pdcDelay = 0;
        /** A slot in use; a retired tail's slot keeps its ring until a new tail takes the
            slot, so the audio thread never frees memory. */
        bool active = false;
    };

    DeferredDeletion();
    ~DeferredDeletion();

    DeferredDeletion (const DeferredDeletion&) = delete;
    DeferredDeletion& operator= (const DeferredDeletion&) = delete;

    // ---- message thread ---------------------------------------------------------------------
    /** Takes ownership; destroyed at the first maintain() at least 501 ms and 8 callbacks later. */
    void deferDelete (std::unique_ptr<InsertEffect> effect, uint32_t nowMs, uint64_t callbackCount);
    void deferDelete (std::unique_ptr<Disposable> object, uint32_t nowMs, uint64_t callbackCount);

    /** Takes ownership for a ring-out heard at gain (non-finite or negative gains
        are heard at 0); with 256 effects already queued it is only deferred. */
    void deferDeleteAfterFade (std::unique_ptr<InsertEffect> effect, float gain, uint32_t nowMs, uint64_t callbackCount);

    /** Moves finished ring-outs to the graveyard, cuts the fade queue back to
        16 entries and destroys every graveyard object that is old enough. */
    void maintain (uint32_t nowMs, uint64_t callbackCount);

    /** Takes a removed channel's tail into a free slot; call only while no block runs
        (engine lock held). Returns false, leaving tail as it was, when 16 tails already
        ring; otherwise tail is left holding the slot's previous ring, to be freed by the
        caller. */
    bool addChannelTail (ChannelTail& tail);

    /** Sizes the silence buffers for blocks of up to blockMax samples. */
    void prepare (int blockMax);

    // ---- audio thread -----------------------------------------------------------------------
    /** Starts queued ring-outs that have waited 3 callbacks, renders every
        ring-out into the outputs (left into even, right into odd channels) and
        retires the finished ones. */
    void processRingOuts (float* const* outputs, int numOutputs, int n, double sampleRate, uint64_t callbackCount);

    /** Renders one block of a tail on silence (effects in slot order) into left and right;
        false when there is nothing to add (the tail has ended, is not finite, or the block
        is longer than the prepared buffers). Marks the tail finished once it has died away. */
    bool renderChannelTail (ChannelTail& tail, int n, double sampleRate, const float*& left, const float*& right) noexcept;

    /** Hands finished tails' effects over for destruction (tries removalListLock once). */
    void retireChannelTails() noexcept;

    /** Tails ringing, and the k-th of them (k below the count). */
    size_t channelTailCount() const noexcept;
    ChannelTail& channelTail (size_t k) noexcept;
    /** Slot k of the channelTailLimit slots, in use or not (audio thread). */
    ChannelTail& channelTailSlot (size_t k) noexcept { return channelTails[k]; }

    // ---- inspection (message thread; tests and diagnostics) ---------------------------------
    size_t graveyardSize() const noexcept { return graveyard.size(); }
    size_t fadeQueueSize() const;
    size_t pendingRemovalCount() const;
    /** Audio-thread state: read only while no callback runs. */
    size_t ringOutCount() const noexcept { return ringOuts.size(); }

    juce::SpinLock removalListLock;
    std::vector<std::unique_ptr<InsertEffect>> fadeQueue;
    std::vector<float> fadeQueueGain;
    std::vector<uint64_t> fadeQueueStamp;
    std::vector<std::unique_ptr<InsertEffect>> pendingRemovals;

private:
    void bury (std::unique_ptr<InsertEffect> effect, uint32_t nowMs, uint64_t callbackCount);

    std::vector<GraveyardEntry> graveyard;
    std::vector<RingOut> ringOuts;
    juce::AudioBuffer<float> ringOutBuffer;
    std::array<ChannelTail, channelTailLimit> channelTails;
    juce::AudioBuffer<float> tailBuffer;
};
