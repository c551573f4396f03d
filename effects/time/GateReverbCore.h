#pragma once

// GateReverbCore: the stereo reverb engine of the "Reverb" and "Gate Reverb"
// effects and of the vocal reverb. A plain value object embedded in its
// owner, not an effect of its own: it makes only the wet signal; the owner
// mixes dry and wet and applies any gate.
//
// Structure: a smoothed pre-delay with five pairs of early reflections, two
// four-stage allpass diffusers (left, right), an eight-line feedback delay
// network with LFO-modulated lines, per-line damping and a Householder mix,
// then output high-cut and low-cut one-poles.
//
// Threads: construction and destruction on the message thread; prepare while
// the owner is not processed; reset, setParams and processSample on the audio
// thread. prepare is the only call that allocates.

#include <array>
#include <cstdint>
#include <vector>

class GateReverbCore
{
public:
    /** The owner fills one record per block. Field order and types are part of the interface. */
    struct Params
    {
        int32_t mode = 1; // 0 "Room", 1 "Hall", 2 "Plate" (clamped to 0..2)
        float preDelayMs = 20.0f; // 0..200
        float size = 0.5f; // 0..1 (clamped)
        float decaySeconds = 2.2f; // at least 0.1
        float damping = 0.4f; // 0..1; negative: none
        float diffusion = 0.7f; // 0..1
        float modulation = 0.3f; // 0..1, up to 1.2 ms of line excursion
        float width = 1.0f; // 0..1
        float loCutHz = 100.0f; // 20..1000
        float hiCutHz = 12000.0f; // 1000..20000 and at most 0.45 x rate
    };

    GateReverbCore();

    /** Sizes every line for the rate, then reset(). Allocates; never while processing. */
    void prepare (double sampleRate);

    /** Clears all lines and states; the next setParams jumps every smoothed value to its target. Audio thread. */
    void reset() noexcept;

    /** Once per block before its samples. Recomputes only when a field changed since the last
        call; non-finite fields act as the low end of their range. Audio thread. */
    void setParams (const Params& p) noexcept;

    /** One stereo sample in, one wet stereo sample out. Audio thread; allocates nothing. */
    void processSample (float inL, float inR, float& outL, float& outR) noexcept;

    /** n stereo samples in, n wet stereo samples out, exactly as n calls of processSample
        (the outputs must not overlap the inputs). Audio thread; allocates nothing. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** Sizes chosen by prepare (for tests and owners that report them). */
    int preDelayLineLength() const noexcept { return (int) preMask + 1; }
    int networkLineLength() const noexcept { return (int) lineMask + 1; }
    /** The per-line modulation depth at full excursion, in samples (for tests). */
    float modulationDepthSamples() const noexcept { return modulationSamples; }

    static constexpr int numLines = 8;
    static constexpr int numDiffuserStages = 4;

private:
    struct Diffuser
    {
        std::vector<float> buffer;
        int32_t index = 0;
        int32_t length = 1;
    };

    float readPreDelay (const std::vector<float>& line, float delaySamples) const noexcept;
    /** The body of processBlock; the smoothing of pre-delay, line lengths and gains runs
        only while not Settled, the early reflections only when Early. */
    template <bool Settled, bool Early>
    void runBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** A chunk's network writes (eight lines per sample, m samples) into the lines from
        ring index `from` on, and the lines' guard copies. */
    void writeNetworkChunk (float* const* lineData, const float* written, uint32_t from, int m) noexcept;

    double rate = 48000.0;
    bool force = true;

    std::vector<float> preL, preR;
    uint32_t preMask = 63;
    uint32_t preWrite = 0;
    float preTarget = 0.0f, preCurrent = 0.0f;

    std::array<std::vector<float>, numLines> lines;
    uint32_t lineMask = 63;
    uint32_t lineWrite = 0;

    std::array<float, numLines> lengthTarget {}, lengthCurrent {};
    std::array<float, numLines> gainTarget {}, gainCurrent {};
    std::array<float, numLines> lfoPhase {}, lfoIncrement {};
    std::array<float, numLines> lineDepth {};
    std::array<float, numLines> dampState {};

    std::array<Diffuser, numDiffuserStages * 2> diffusers;

    Params cached { 1, 20.0f, 0.5f, 2.2f, 0.4f, 0.7f, 0.3f, 1.0f, 100.0f, 12000.0f };
    bool cacheValid = false;
    bool settled = false;

    float dampCoefficient = 1.0f;
    float diffuserCoefficient = 0.5f;
    float earlyLevel = 0.3f;
    float modulationSamples = 0.0f;
    float width = 1.0f;
    float loCutCoefficient = 0.01f;
    float hiCutCoefficient = 0.9f;
    std::array<float, 2> loState {}, hiState {};

    // Early-reflection tap offsets in samples (from the fixed tap times), set by prepare:
    // the five right-channel taps, the five left-channel taps, two unused.
    alignas (16) std::array<float, 12> erOffsets {};
    /** Samples per chunk in processBlock: below the shortest early-reflection offset. */
    int earlyChunkLimit = 1;
    static constexpr int chunkLength = 64;
};
