#pragma once

// effects/core: the interface every insert effect implements (built-in
// effects, catalogue placeholders, the FX Chain and hosted plug-ins), its
// static parameter descriptor, and the helpers that create effects and
// restore stored parameter values. Depends only on JUCE's audio library and
// platform/; the engine builds on it.
//
// Threads:
//  - message thread: creation, messageThreadTick, state values, key-source
//    settings, every parameter write, every read of readouts/levels/histories.
//  - audio thread or one worker at a time: reset, process, processWithKey,
//    processMetered and the metering writes.
// Parameters are atomic floats; a block sees either the old or the new value
// of each. Readouts, levels and histories are single-writer values readers
// take without a lock (a stale display value is fine).

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** Static description of one effect parameter. The records live as long as the program. */
struct ParamInfo
{
    const char* name = "";
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    /** "dB", "ms", ":1", "%", "Hz", "s", "x", "deg", "LUFS", "dBTP" or "". */
    const char* unit = "";
    /** Skew centre: strictly inside (min, max) skews the control; anything else is linear. */
    float centre = 0.0f;
    /** 0: whole numbers when whole; 1 or 2: show decimals. */
    int32_t decimals = 0;
    /** Upper-case group label for the generic editor, e.g. "DYNAMICS". */
    const char* section = "";
    /** 1 for integer/choice parameters, 0.1 for fine controls, 0 for continuous. */
    float step = 0.0f;
    /** nullptr, "A|B|C" labels for min, min+1, ..., or "@key" for a key-source code. */
    const char* choices = nullptr;
    /** -1: always active; else the parameter deciding whether this one is active. */
    int32_t enableIfParam = -1;
    /** Active while round (param enableIfParam) equals this. */
    int32_t enableIfValue = 0;

    bool isKeySource() const noexcept { return choices != nullptr && std::strcmp (choices, "@key") == 0; }
};

/** One entry of a key-source picker's list. */
struct KeyOption
{
    int32_t code = 0; // 0 = internal (the effect's own input)
    juce::String label;
    bool flag = false;
};

class InsertEffect
{
public:
    static constexpr int maxParams = 1500;
    static constexpr int numExtraKeySources = 7;
    static constexpr int historyLength = 1024;
    static constexpr int historyDecimation = 480; // samples per history point
    static constexpr int dryRingLength = 32768;
    static constexpr int dryBlockMax = 8192;
    static constexpr int analyserRingLength = 8192;

    /** Two-word handle returned by spareQuery1. */
    struct SpareHandle
    {
        void* first = nullptr;
        void* second = nullptr;
    };

    /** Sets parameter index of an inner effect through its owner. */
    using ParamSetter = std::function<void (int index, float value)>;

    InsertEffect();

    // ---- virtual interface (order is part of the contract) -------------------------------

    virtual ~InsertEffect();

    /** Persistent type code (stored in channel state and presets). */
    virtual int typeCode() const = 0;
    virtual juce::String name() const = 0;
    /** At most maxParams. */
    virtual int numParams() const = 0;
    /** 0 <= index < numParams(). */
    virtual const ParamInfo* paramInfo (int index) const = 0;
    /** Called while the engine does not run the effect; sizes buffers and ends with reset(). */
    virtual void prepare (double sampleRate, int maxBlockSize) = 0;
    /** Clears all signal state, keeps parameters. Audio thread. */
    virtual void reset() = 0;
    /** One stereo block in place, 1 <= numSamples <= prepared maximum. Audio thread; never allocates. */
    virtual void process (float* left, float* right, int numSamples) = 0;
    /** Latency in samples; cheap and non-blocking (read from the audio thread). */
    virtual int latencySamples() const { return 0; }
    /** Message thread: allocate what a parameter change needs and publish it atomically. */
    virtual void messageThreadTick() {}
    virtual int stateValueCount() const { return 0; }
    virtual double stateValue (int) const { return 0.0; }
    virtual void setStateValue (int, double) {}
    /** Index of the "@key" parameter, or -1. */
    virtual int keyParamIndex() const { return -1; }
    virtual int innerKeyCount() const { return 0; }
    virtual int innerKeySource (int) const { return 0; }
    /** Key signal of one inner key input for the next process; null keyR means mono. */
    virtual void setInnerKeyBuffers (int, const float*, const float*) {}
    virtual void remapInnerKeySources (const std::function<int (int)>&) {}
    /** Extra key source k (0..6) of inner key input inner: a channel or Sum bus
        code; 0 or less means none (1 is the first Audio channel here, unlike
        innerKeySource, where 1 names the composite's own key). */
    virtual int innerExtraKeySource (int, int) const { return 0; }
    virtual void forEachInnerEffect (const std::function<void (InsertEffect&, const ParamSetter&)>&) {}
    /** How many stored values apply when a record carries no layout count. */
    virtual int storedParamCount (int) const { return numParams(); }
    /** Current parameter a stored value belongs to, or negative to drop it. */
    virtual int mapStoredParamIndex (int storedIndex) const { return storedIndex; }
    /** True for effects that make sound without input. */
    virtual bool isGenerator() const { return false; }
    virtual SpareHandle spareQuery1() const { return {}; }
    virtual int spareQuery2() const { return 0; }
    virtual int spareQuery3() const { return 0; }
    virtual int spareQuery4() const { return 0; }
    virtual int spareQuery5() const { return 0; }
    /** One block with a key signal (keyL may equal keyR; both null = use own input). */
    virtual void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int numSamples);
    virtual int extraKeySourceCount() const { return 2; }
    virtual float reductionRange() const { return 24.0f; }
    virtual bool hasVisual() const { return true; }
    /** 0 none, 1 standard gain-reduction panel, 2 the taller compander layout. */
    virtual int visualMode() const { return hasVisual() ? 1 : 0; }
    /** Dry/wet percentage parameter the insert run applies itself, or -1. */
    virtual int mixParamIndex() const { return -1; }
    /** Stereo output pairs beyond the main one (an instrument with several outputs): Aux
        channels can take their outputs. Cheap; any thread. */
    virtual int extraOutputPairs() const noexcept { return 0; }
    /** Extra output k (0 is the effect's output 3, up to 2 x extraOutputPairs() - 1) of the
        last processed block, which had numSamples samples; null when there is none or the
        effect kept fewer. Valid until the next process. Audio thread (or a stage that runs
        after it). */
    virtual const float* extraOutputChannel (int, int) const noexcept { return nullptr; }

    // ---- non-virtual operations ----------------------------------------------------------

    /** The insert run's entry: processWithKey, the mix path and the base's metering.
        Audio thread; implemented with the engine's insert run. */
    void processMetered (float* left, float* right, const float* keyL, const float* keyR, int numSamples);

    /** Stores value clamped to the parameter's range; a non-finite value stores the
        default. Out-of-range indices are ignored. Message thread. */
    void setParamClamped (int index, float value);

    /** Parameter value (relaxed load). Any thread. */
    float getParam (int index) const noexcept { return params[(size_t) index].load (std::memory_order_relaxed); }

    /** Stores every parameter's default (create functions call this). */
    void setParamsToDefaults();

    /** A stamp of what a channel capture reads of the effect: its type and serial, every
        parameter, every state value, the key sources and the preset name. It is worked out from
        those values rather than counted by their writers, so it moves with any write that
        changes one (an editor storing into params directly, learn, a restore, the effect's own
        message-thread work, an FX Chain's inner effects through its mirrored table and state
        values). Equal stamps mean, but for a 64-bit hash collision, equal values. Costs one pass
        over the values; no allocation. Message thread. */
    std::uint64_t changeStamp() const;

    /** Sizes the dry-path rings and history buffers the insert run uses (message thread). */
    void allocateMeteringBuffers();

    std::atomic<float>& reductionDb() noexcept { return readouts[0]; }
    float reductionDb() const noexcept { return readouts[0].load (std::memory_order_relaxed); }

    // ---- state held by the base (every effect carries it) --------------------------------

    /** A number no other effect of this run had: tells an effect apart from one made later
        where a deleted one lived (the first is 1). */
    const uint64_t serial = nextSerial();

    juce::String presetName;
    /** Written on the message thread, read by the engine's insert run. */
    std::array<std::atomic<int32_t>, numExtraKeySources> extraKeySources;
    std::function<std::vector<KeyOption>()> keyOptions;
    bool isInnerEffect = false;
    std::function<juce::String (int)> keyLabel;

    /** readouts[0] is reductionDb (0 or negative); the other three are effect-specific. */
    std::array<std::atomic<float>, 4> readouts;
    std::atomic<float> outPeakL { 0.0f }, outPeakR { 0.0f };
    std::atomic<float> inLevelDb { -100.0f }, outLevelDb { -100.0f };

    std::array<std::atomic<float>, historyLength> inHistory, outHistory, keyHistory;
    std::array<std::atomic<float>, historyLength> reductionHistory;
    /** Points written; the next point goes to historyCount & (historyLength - 1). */
    std::atomic<uint32_t> historyCount { 0 };

    std::vector<float> analyserRing;
    std::atomic<int32_t> analyserPos { 0 };

    std::atomic<double> sampleRate { 48000.0 };

    std::vector<float> dryRingL, dryRingR, dryDelayed;
    uint32_t dryRingPos = 0;
    float mixCurrent = 1.0f;

    std::array<std::atomic<float>, maxParams> params;

    float accIn = 0.0f, accOut = 0.0f, accKey = 0.0f, accGr = 0.0f;
    int32_t accSamples = 0;
    /** The last block's processing time, written by the thread that ran it. It lives with
        the other state written per block, not beside the object's start: the audio thread
        reads that line (the table pointer, the key sources) for every effect at the start
        of each block, and a worker writing it there would take the line away every time. */
    float processMicros = 0.0f;

protected:
    static uint64_t nextSerial() noexcept
    {
        static std::atomic<uint64_t> counter { 0 };
        return counter.fetch_add (1, std::memory_order_relaxed) + 1;
    }

    InsertEffect (const InsertEffect&) = delete;
    InsertEffect& operator= (const InsertEffect&) = delete;
};

/** The create-function pattern: constructs T, sets every parameter to its
    default, hands ownership to out and returns the parameter count. A throw
    during construction leaves out empty and propagates. */
template <typename T, typename... Args>
int createEffect (std::unique_ptr<InsertEffect>& out, Args&&... args)
{
    auto effect = std::make_unique<T> (std::forward<Args> (args)...);
    effect->setParamsToDefaults();
    const int count = effect->numParams();
    out = std::move (effect);
    return count;
}

/** Signature of every create function. */
using CreateFunction = int (*) (std::unique_ptr<InsertEffect>&);

/** Applies stored parameter values to an effect (channel state, presets,
    scenes): with a layout count storedLayoutCount > 0, the first
    min(storedLayoutCount, numParams) values go through mapStoredParamIndex;
    without one (0), the first storedParamCount(n) values do. Negative or too
    large targets are skipped; every value goes through setParamClamped. */
void restoreStoredParams (InsertEffect& effect, const float* values, int numValues, int storedLayoutCount);
