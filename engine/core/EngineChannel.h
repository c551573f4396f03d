#pragma once

// EngineChannel: one mixer channel as the engine sees it. The channel strip
// embeds it and owns the channel's insert effects; the engine only holds
// pointers, added and removed under the engine lock.
//
// Threads: the fields marked "UI" are written by the message thread (the
// strip's timer tick) with single atomic stores and read by the audio thread
// or a worker once per block; the others belong to the thread that runs the
// stage that owns them (input stage: audio thread or one worker; fader and
// output stage: audio thread only). Ring positions are unsigned and wrapped
// with masks, never with a signed modulo.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class InsertEffect;

/** The count TrackedAtomic fields share: one for every field of every channel. */
class TrackedAtomicCount
{
public:
    /** How many writes gave one of the fields a new value. */
    static uint64_t changes() noexcept { return writes.load(); }

protected:
    static inline std::atomic<uint64_t> writes { 0 };
};

/** An atomic field that the processing order or the delay compensation is computed from. A
    write that gives it a new value (a NaN always counts as new) also advances the count every
    such field of every channel shares, so the message thread can tell with one load that none
    of them moved since it last read them all. Reads cost what a std::atomic read costs; writes
    are an exchange and, on a change, one increment. */
template <typename T>
class TrackedAtomic : public TrackedAtomicCount
{
public:
    TrackedAtomic() noexcept = default;
    constexpr TrackedAtomic (T initial) noexcept : value (initial) {}
    TrackedAtomic (const TrackedAtomic&) = delete;
    TrackedAtomic& operator= (const TrackedAtomic&) = delete;

    T load (std::memory_order order = std::memory_order_seq_cst) const noexcept { return value.load (order); }
    operator T() const noexcept { return value.load(); }

    T exchange (T next, std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        const T previous = value.exchange (next, order);
        if (! (previous == next))
            writes.fetch_add (1);
        return previous;
    }
    void store (T next, std::memory_order order = std::memory_order_seq_cst) noexcept { (void) exchange (next, order); }
    TrackedAtomic& operator= (T next) noexcept
    {
        store (next);
        return *this;
    }

private:
    std::atomic<T> value {};
};

static_assert (sizeof (TrackedAtomic<int32_t>) == sizeof (std::atomic<int32_t>) && sizeof (TrackedAtomic<InsertEffect*>) == sizeof (std::atomic<InsertEffect*>));

/** A filter whose cutoff follows the level of a key source. */
struct FilterSidechain
{
    // UI
    TrackedAtomic<int32_t> src { 0 }; // channel code or Sum-bus code; 0 or less = none
    TrackedAtomic<float> amount { 0.0f }; // -1..1 of the range; positive opens while the key is loud
    std::atomic<float> range { 3.0f }; // octaves
    std::atomic<float> thresh { -34.0f }; // dB; the full move is reached 12 dB above
    std::atomic<float> attack { 15.0f }; // ms
    std::atomic<float> release { 400.0f }; // ms

    // Written by the input stage, read by the strip for display. On a cache line of their own:
    // the settings above are read with the channel's routing, often by another thread than
    // the one that ran the input stage in the last block.
    alignas (64) std::atomic<float> liveCutoff { 0.0f }; // Hz; 0 while inactive
    std::atomic<float> levelDb { -120.0f };
    std::atomic<float> envelope { 0.0f }; // 0..1
};

/** One section of a channel filter: normalised coefficients, transposed
    direct form II state, and the cutoff the coefficients were made for
    (-1 forces a recomputation). */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    float cutoff = -1.0f;

    void clear() noexcept
    {
        z1 = z2 = 0.0;
        cutoff = -1.0f;
    }
};

struct EngineChannel
{
    static constexpr int numInserts = 8;
    static constexpr int numSends = 8;
    static constexpr int numExtraOutputs = 7;
    static constexpr int numExtraAppSources = 7;
    static constexpr int numExtraInputs = 15;
    static constexpr int inputDelayRingLength = 32768;
    static constexpr int sendRingLength = 4096;
    static constexpr int pdcRingLength = 8192;

    /** Allocates the zero-filled delay rings (message thread, at strip creation). */
    EngineChannel();

    EngineChannel (const EngineChannel&) = delete;
    EngineChannel& operator= (const EngineChannel&) = delete;

    // The fields the processing order and the delay compensation read of the channel record
    // itself are TrackedAtomic: identity and routing, the inserts, the filter followers' keys,
    // mute and the sends' levels and mutes. What they read of the effects (keys, latencies) is
    // not counted and is read again on every update.

    // ---- identity and routing (UI) ---------------------------------------------------------
    TrackedAtomic<int32_t> type { 0 }; // 0 Audio, 1 Instrument, 2 Aux, 3 Group, 4 Master
    TrackedAtomic<int32_t> index { 1 };
    TrackedAtomic<int32_t> inputId { 17 };
    TrackedAtomic<int32_t> outputId { 1 };
    std::array<TrackedAtomic<int32_t>, numExtraOutputs> extraOutputs;
    std::array<TrackedAtomic<int32_t>, numExtraAppSources> extraAppHashes;
    std::array<TrackedAtomic<int32_t>, numExtraInputs> extraInputs;
    std::atomic<bool> appMono { false };
    std::atomic<bool> ready { false };

    // ---- input-stage timing (worker -> audio thread) ---------------------------------------
    // On a cache line of their own: the thread that runs the input stage writes them every
    // block, and the routing beside them is read by whichever thread reads this channel's
    // routing, the planner reads the average from the audio thread.
    alignas (64) std::atomic<float> stageAMicrosAvg { 1000.0f };
    std::atomic<float> stageAMicros { 0.0f };

    // ---- key-only cycle sets (processing order) --------------------------------------------
    /** Key-late set number (0 none); written by the order update, read by input stages. */
    alignas (64) std::atomic<int32_t> keyLateSet { 0 };
    /** hashRouting() of the values the current processing order was built from (0 before
        the first order): written by the order update after its exchange. In a block whose
        routing differs from it the channel runs on the audio thread after its wave. */
    std::atomic<uint64_t> orderedRouting { 0 };

    // ---- routing of the current block (audio thread; workers read it in stage A) -----------
    /** The key (sidechain) sources one insert effect reads, as channel or Sum-bus codes. */
    struct InsertKeys
    {
        static constexpr int numExtra = 7; // InsertEffect::numExtraKeySources
        static constexpr int maxInner = 8; // composite positions with keys of their own

        InsertEffect* effect = nullptr; // the slot's effect, bypassed or not; without one the rest is unused
        bool hasKeyParam = false;
        int32_t main = 0; // the key parameter's code; 0 or less: the effect's own signal or none
        std::array<int32_t, numExtra> extras {}; // -1 none; read only with a key parameter
        int32_t numInner = 0; // composite positions below, at most maxInner
        std::array<int32_t, maxInner> innerMain {}; // 0 none, else 2 or more
        std::array<std::array<int32_t, numExtra>, maxInner> innerExtras {}; // 0 none
    };

    /** The identity, routing and key values the processing order depends on, as plain
        numbers. */
    struct Routing
    {
        int32_t type = 0, index = 1;
        int32_t inputId = 17, outputId = 1;
        std::array<int32_t, numExtraInputs> extraInputs {};
        std::array<int32_t, numExtraOutputs> extraOutputs {};
        std::array<int32_t, numSends> sendTarget {};
        std::array<InsertKeys, numInserts> inserts {};
        int32_t hpfKey = 0, lpfKey = 0; // the filter followers' sources while they move; else 0
    };
    /** The routing atomics and key settings read once at the start of the block by
        takeBlockRouting(): every stage routes and finds its keys by these, so a change made
        while a block runs takes effect in the next one and never meets a wave planned
        without it. */
    Routing block;
    /** The effect each slot runs in this block (null when empty or bypassed). */
    std::array<InsertEffect*, numInserts> blockInserts {};
    /** The block routing is the one the processing order was built from. */
    bool blockRoutingInOrder = false;
    std::vector<float> keyDelayL, keyDelayR;
    int32_t workerSlot = -1;

    // ---- switches (UI) ---------------------------------------------------------------------
    std::atomic<bool> phaseInvert { false };
    TrackedAtomic<bool> muted { false };
    std::atomic<bool> solo { false };
    std::atomic<bool> soloSafe { false };
    std::atomic<bool> masterMono { false };
    std::atomic<bool> removing { false };

    std::atomic<float> loadGainTarget { 1.0f };
    float loadGain = 1.0f;
    int32_t lastOutputId = 0;

    // ---- input gain and filters (UI) -------------------------------------------------------
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> hpfFreq { 20.0f };
    std::atomic<float> lpfFreq { 20000.0f };
    FilterSidechain hpfSc, lpfSc;

    // ---- sends (UI) ------------------------------------------------------------------------
    std::array<TrackedAtomic<int32_t>, numSends> sendTarget;
    std::array<TrackedAtomic<float>, numSends> sendLevel;
    std::array<std::atomic<bool>, numSends> sendPre;
    std::array<TrackedAtomic<bool>, numSends> sendMute;

    // ---- fader and pan (UI) ----------------------------------------------------------------
    std::atomic<float> faderGain { 1.0f };
    /** [0] without an active insert, [1] with one; each {L->L, R->L, L->R, R->R}. */
    std::array<std::array<std::atomic<float>, 4>, 2> panMatrix;

    // ---- inserts (UI publishes pointers by exchange) ---------------------------------------
    std::array<TrackedAtomic<InsertEffect*>, numInserts> inserts;
    std::atomic<bool> generatorActive { false };
    std::array<std::atomic<bool>, numInserts> insertBypassed;

    // ---- meters: running maxima the UI takes with an exchange against 0 --------------------
    std::atomic<float> inputPeakL { 0.0f }, inputPeakR { 0.0f };
    std::atomic<float> preFaderPeakL { 0.0f }, preFaderPeakR { 0.0f };
    std::atomic<float> peakL { 0.0f }, peakR { 0.0f };

    // ---- block buffers (sized to blockMax at device start) ---------------------------------
    std::vector<float> keyTapL, keyTapR;
    std::vector<float> auxOutL, auxOutR;
    int64_t auxOutStamp = 0;
    /** The first slot's effect when it ran in the block numbered extraOutStamp: the Aux
        channels that take an instrument's extra outputs read them from it (stage A writes;
        the readers run in a later wave). */
    const InsertEffect* extraOutEffect = nullptr;
    int64_t extraOutStamp = 0;
    std::vector<float> bufL, bufR;
    /** The post-fader signal of this block (fader stage output, before delay compensation). */
    std::vector<float> postFaderL, postFaderR;

    // ---- input-stage results read by the fader stage ---------------------------------------
    bool noInput = true;
    uint8_t panMatrixIndex = 0;
    bool hasL = false, hasR = false, monoSource = false;

    // ---- fader-stage state (audio thread) --------------------------------------------------
    std::array<float, 4> panCurrent {};
    float faderGainCurrent = 0.0f;
    bool panInitialised = false;
    /** Written with the post-fader signal (by the thread that ran stage A), read by the summing. */
    bool postFaderReady = false, postFaderMuted = false;
    int postFaderSendMode = 0;
    /** The block's outputs are summed by the audio thread from the post-fader buffer, not
        through its job's partial sums (written with the post-fader signal). */
    bool summedDirect = false;
    /** A Master being removed has faded its bus input out (it then runs on silence). */
    bool busInputFadedOut = false;

    // ---- chain state (input-stage thread) --------------------------------------------------
    /** HPF L1, L2, R1, R2, LPF L1, L2, R1, R2. */
    std::array<Biquad, 8> filterBiquads;
    float inputGainCurrent = 1.0f;

    std::array<float, numSends> sendLevelCurrent {};
    std::array<int32_t, numSends> sendTargetLast {};

    std::array<InsertEffect*, numInserts> prevInserts {};
    int32_t prevInputId = -1;

    // ---- delays ----------------------------------------------------------------------------
    int32_t insertLatency = 0;
    std::atomic<int32_t> inputDelay { 0 }; // 0..32767
    std::vector<float> inputDelayRingL, inputDelayRingR;
    uint32_t inputDelayPos = 0;
    bool inputDelayPrimed = false;

    std::array<std::atomic<int32_t>, numSends> sendDelay; // 0..4095
    std::vector<float> sendRingL, sendRingR; // numSends regions of sendRingLength
    std::array<uint32_t, numSends> sendRingPos {};

    std::atomic<int32_t> pdcDelay { 0 }; // 0..8191 used
    std::vector<float> pdcRingL, pdcRingR;
    uint32_t pdcRingPos = 0;

    bool hpfWasOn = false, lpfWasOn = false;
    float hpfLastCutoff = 20.0f, lpfLastCutoff = 20000.0f;

    // ---- helpers for the strip and tests (message thread) ---------------------------------
    /** Sets both pan matrices to the same coefficients. */
    void setPanMatrix (float ll, float rl, float lr, float rr) noexcept;

    /** The routing atomics and the inserts' key settings, read now into `into` (the
        message thread, or the audio thread at the start of a block). Allocates nothing. */
    void readRouting (Routing& into) const noexcept;

    /** The key settings of one effect, read now. */
    static void readInsertKeys (const InsertEffect& effect, InsertKeys& into) noexcept;

    /** A hash of the values in use (never 0): equal for equal routing and keys. */
    static uint64_t hashRouting (const Routing& routing) noexcept;

    /** Whether two readings of one slot's keys agree in every value hashRouting takes. */
    static bool sameInsertKeys (const InsertKeys& a, const InsertKeys& b) noexcept;

    /** Whether two readings agree in every value hashRouting takes (and so in everything the
        processing order is built from); the effect pointers and the key fields a reading
        leaves unused are not compared. */
    static bool sameRouting (const Routing& a, const Routing& b) noexcept;

    /** Reads the routing into `block` and the slots into `blockInserts`, and returns the
        routing's hash (audio thread, at the start of each block). */
    uint64_t takeBlockRouting() noexcept;

    /** An effect of the previous block has left its slot: it runs once more (fading out)
        with keys of its own, which the order may no longer account for. */
    bool blockHasLeavingInsert() const noexcept
    {
        for (size_t k = 0; k < (size_t) numInserts; ++k)
            if (prevInserts[k] != nullptr && prevInserts[k] != block.inserts[k].effect)
                return true;
        return false;
    }
    /** Publishes an effect into a slot (exchange); returns the previous one. */
    InsertEffect* setInsert (int slot, InsertEffect* effect) noexcept;
};
