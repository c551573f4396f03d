#pragma once

// PitchShiftCore: the monophonic time-domain pitch shifter shared by the
// harmoniser, the pitch corrector and the voice changer.
//
// Design: the input is pushed at the full rate; a low-passed, decimated copy
// (about 12 kHz) feeds a normalised-difference pitch detector that runs once
// per hop (about 2.7 ms) and writes one Frame record. Pitch marks are placed
// one period apart on voiced input (6 ms apart elsewhere), aligned to the
// waveform by cross-correlation. Up to four output voices are rebuilt by
// pitch-synchronous overlap-add: Hann grains centred on the marks are laid
// down at a spacing changed by each voice's pitch ratio. The output of every
// voice lags its input by getLatency() samples.
//
// Threads: prepare() allocates and runs on the message thread before
// processing; everything else runs on the owner's audio thread, allocates
// nothing and takes no lock.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class PitchShiftCore
{
public:
    static constexpr int numVoices = 4;
    static constexpr int numFrames = 1024;
    static constexpr int numMarks = 4096;
    static constexpr int decimatedSize = 4096;
    static constexpr int numRanges = 5;

    /** Lowest detectable pitch for each range index. */
    static constexpr std::array<double, numRanges> rangeLowestHz { 65.0, 90.0, 140.0, 200.0, 280.0 };

    /** One analysis frame. shift[] is written by the owner after the analysis. */
    struct Frame
    {
        int64_t index = -1;
        float period = 0.0f;
        float confidence = 0.0f;
        float note = 0.0f;
        float rms = 0.0f;
        bool voiced = false;
        float shift[numVoices] {};
    };

    struct Mark
    {
        int64_t position = 0;
        float spacing = 0.0f;
        bool voiced = false;
    };

    struct Voice
    {
        std::vector<float> accum, weight;
        bool active = false;
        double synthTime = 0.0;
        int64_t markHint = 0;
        int64_t readPos = 0;
        float lastShift = 0.0f;
        bool lastVoiced = false;
    };

    /** Rendering settings given to every renderVoice call. */
    struct VoiceParams
    {
        float formantSemitones = 0.0f;
        float glideMs = 0.0f;
        float unvoicedGain = 1.0f;
        bool fixedGrain = false;
    };

    /** Sizes every buffer for the rate, selects range index 1 and resets. Allocates. */
    void prepare (double sampleRate);

    /** Recomputes the range-dependent sizes (index clamped to 0..4) and resets. */
    void setRange (int index);

    /** Clears all history: rings, frames, marks, voices and the tracker. */
    void reset();

    /** Input stage. A call must not cross a hop boundary. Audio thread. */
    void pushInput (const float* samples, int n) noexcept;

    /** Analyses the frame ending at the newest input sample (inputCount must be
        a multiple of the hop) and returns its note. Audio thread. */
    float analyseFrame() noexcept;

    Frame& frameAt (int64_t number) noexcept { return frames[(size_t) (number & (numFrames - 1))]; }

    /** Extends the pitch marks as far as the input allows. Audio thread. */
    void placeGrains() noexcept;

    void startVoice (int v, int64_t from) noexcept;
    void renderVoice (int v, int64_t limit, const VoiceParams& p) noexcept;
    void readVoice (int v, int64_t from, int64_t to, float* output) noexcept;
    void stopVoice (int v) noexcept { voices[(size_t) v].active = false; }
    bool isVoiceActive (int v) const noexcept { return voices[(size_t) v].active; }

    /** The analysis half of the per-block cycle: pushes a chunk of mono input in pieces
        that end at hop boundaries and calls onFrame (Frame&) after each frame
        analysis, so the owner can write the frame's shifts. */
    template <typename OnFrame>
    void analyseChunk (const float* mono, int n, OnFrame&& onFrame) noexcept
    {
        int done = 0;
        while (done < n)
        {
            const int k = (int) std::min<int64_t> (hop - inputCount % hop, n - done);
            pushInput (mono + done, k);
            done += k;
            if (inputCount % hop == 0)
            {
                analyseFrame();
                onFrame (frameAt (inputCount / hop));
            }
        }
    }

    /** The synthesis half of the per-block cycle, after analyseChunk of a chunk whose
        first sample had input count chunkStart: places the marks, renders and
        reads voices 0 .. voicesInUse - 1 into outputs[v] (inputCount -
        chunkStart samples each) and stops the other voices. */
    void synthesiseChunk (int64_t chunkStart, int voicesInUse, const VoiceParams& p, float* const* outputs) noexcept;

    int getLatency() const noexcept { return latency; }
    int getHop() const noexcept { return hop; }
    int64_t getInputCount() const noexcept { return inputCount; }
    int getRange() const noexcept { return rangeIndex; }
    int getMaxPeriod() const noexcept { return maxPeriod; }
    int getMinPeriod() const noexcept { return minPeriod; }
    int getDecimation() const noexcept { return decimation; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return ! inputRing.empty(); }
    int64_t getMarkCount() const noexcept { return markCount; }
    const Mark& markAt (int64_t number) const noexcept { return marks[(size_t) (number & (numMarks - 1))]; }

    /** Level gate in dB; frames quieter than this are unvoiced. */
    float gateDb = -50.0f;

    /** Latency in samples of a range at a rate: ceil(ceil(rate / lowest) * 2.8) + 32. */
    static int latencyFor (double sampleRate, int rangeIndex) noexcept;

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
    };

    /** The frame that covers input position q, or null. */
    Frame* frameForPosition (int64_t q) noexcept;
    float inputAt (int64_t i) const noexcept { return inputRing[(size_t) (i & inputMask)]; }
    void computeAntiAlias() noexcept;
    /** decimatedRing[(start + j) mod its size] widened, for j < n (n at most the ring size). */
    void readDecimated (int64_t start, int n, double* out) const noexcept;
    void writeHeld (Frame& r) noexcept;
    void writeUnvoiced() noexcept;

    double sampleRate = 48000.0;
    double decimatedRate = 12000.0;
    int decimation = 4;
    int hop = 130;
    int rangeIndex = 1;
    int ringBase = 873;
    int maxPeriod = 534;
    int minPeriod = 48;
    int unvoicedSpacing = 288;
    int latency = 1528;
    int maxLag = 136;
    int window = 136;
    int frameLength = 272;
    int64_t frameDelay = 544;

    std::vector<float> inputRing;
    int64_t inputMask = 0;
    std::vector<float> decimatedRing, cmnd;
    std::vector<double> frameDouble; // the frame's decimated samples, widened for the difference function
    std::vector<double> differenceSums, extendedFrame; // the difference function, carried from frame to frame
    int64_t differenceSumsAt = -1; // decimatedCount of the frame differenceSums belongs to; -1: none
    int framesSinceExact = 0;
    int64_t inputCount = 0;
    int64_t decimatedCount = 0;
    int decimatedFill = 0;
    int decimationPhase = 0;
    Biquad antiAlias[2];

    std::vector<Frame> frames;
    std::vector<Mark> marks;
    int64_t markCount = 0;
    std::array<Voice, numVoices> voices;
    int64_t voiceMask = 0;
    std::array<float, 1025> grainWindow {};

    bool lastVoiced = false;
    int holdCount = 0;
    int jumpCount = 0;
    float trackNote = 0.0f;
    bool tracking = false;
    int trackMismatch = 0;
    float lastPeriod = 0.0f;
    float lastNote = 0.0f;
    float medianRing[5] {};
    int medianIndex = 0;
    int medianCount = 0;
    int unvoicedRun = 0;
};
