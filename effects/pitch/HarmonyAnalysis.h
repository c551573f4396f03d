#pragma once

// Harmony analysis of the harmoniser and the pitch corrector: a 12-bin
// pitch-class profile (chroma) every 43 ms, chord detection from it with a
// harmonic template and non-negative factorisation updates, and a long-term
// key estimate against the Krumhansl-Kessler profiles.
//
// Threads: prepare() allocates (message thread); every other call runs on the
// owning effect's audio thread and allocates nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

struct ChordType
{
    const char* name;
    int numNotes;
    int intervals[4];
    float weights[4];
    float bias;
};

struct ScaleType
{
    const char* name;
    int numNotes;
    int intervals[7];
};

extern const std::array<ChordType, 7> chordTypes;
extern const std::array<ScaleType, 10> scaleTypes;

/** Short-time spectrum folded into 12 pitch classes, one frame per hop. The
    magnitudes are those of an unnormalised real forward transform of fftSize
    points. */
class ChromaAnalyser
{
public:
    /** Sizes the tables and the transform for the rate and clears all state. Allocates. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** Adds one sample; true when it completed a frame (chroma and level are new). */
    bool pushSample (float x) noexcept;

    std::array<float, 12> chroma {};
    float level = 0.0f;

    int getFftSize() const noexcept { return fftSize; }
    int getHop() const noexcept { return hop; }

private:
    void computeFrame() noexcept;

    double sampleRate = 48000.0;
    int fftSize = 8192;
    int hop = 2064;
    int writeIndex = 0;
    int hopCounter = 0;
    std::vector<float> ring, window, binWeight;
    int highestBin = 0; // the highest bin folded into a pitch class (0: none)
    std::vector<int32_t> binClass;
    // Our own radix-2 transform: it needs no scratch memory at any size, so a
    // frame never allocates on the audio thread (at 176.4 kHz and above the
    // frame is 32768 points).
    // The transform works on separate real and imaginary arrays, with each
    // stage's twiddles stored contiguously (stage `half` from index half - 1),
    // so a butterfly run is a plain loop the compiler turns into four-lane
    // operations; the arithmetic per butterfly is that of complex<float>.
    std::vector<float> spectrumRe, spectrumIm, stageTwiddleRe, stageTwiddleIm;
    std::vector<int32_t> bitReversed;
};

class ChordDetector
{
public:
    void reset() noexcept;
    /** True when root or quality changed. */
    bool update (const std::array<float, 12>& chroma, bool silent, int respFrames) noexcept;

    int root = -1;
    int quality = 0;
    float score = 0.0f;
    std::array<float, 12> activation {};
    int candRoot = -1;
    int candQuality = 0;
    float candScore = 0.0f;
    int candCount = 0;
    int silentRun = 0;

private:
    float scoreOf (int q, int r, float norm) const noexcept;
};

class KeyEstimator
{
public:
    void reset() noexcept;
    void addChroma (const std::array<float, 12>& chroma) noexcept;
    void addNote (int pitchClass) noexcept;
    void update() noexcept;

    int key = -1;
    bool minor = false;
    float confidence = 0.0f;
    std::array<float, 12> keyChroma {};
    int candKey = -1;
    int candCount = 0;
    bool candMinor = false;
};

/** The chunk-end steps shared by both owners, run once per processing chunk
    in which the analyser completed at least one frame. */
struct HarmonyTracker
{
    ChromaAnalyser chroma;
    ChordDetector chord;
    KeyEstimator key;
    int keyUpdateCounter = 0;

    void prepare (double sampleRate)
    {
        chroma.prepare (sampleRate);
        reset();
    }
    void reset() noexcept
    {
        chroma.reset();
        chord.reset();
        key.reset();
        keyUpdateCounter = 0;
    }

    /** Feeds samples; returns true when at least one frame completed. */
    bool push (const float* x, int n) noexcept
    {
        bool any = false;
        for (int i = 0; i < n; ++i)
            any = chroma.pushSample (x[i]) || any;
        return any;
    }

    /** Chord update, key histogram (when addToKey) and every sixth call the key
        update. Returns true when the chord changed. */
    bool endChunk (int respFrames, bool addToKey) noexcept
    {
        const bool silent = chroma.level < 0.0002f;
        const bool changed = chord.update (chroma.chroma, silent, respFrames);
        if (! silent && addToKey)
            key.addChroma (chroma.chroma);
        if (keyUpdateCounter++ >= 5)
        {
            keyUpdateCounter = 0;
            key.update();
        }
        return changed;
    }
};

/** "Chord Resp" in ms to frames of 43 ms, limited to 1..20. */
inline int chordResponseFrames (float ms) noexcept
{
    const long frames = std::isfinite (ms) ? std::lroundf (ms / 43.0f) : 1;
    return (int) std::clamp<long> (frames, 1, 20);
}
