// Harmonizer (type code 17): up to four pitch-shifted copies of a solo voice,
// each tuned to a target note chosen from the key, the chord heard on the key
// input, or a fixed interval, then delayed, level-set and panned against the
// dry voice delayed by the same latency.
//
// Per chunk of 512 samples: the chord analysis runs on the key input (or the
// voice), the pitch core analyses the voice every hop and the per-hop target
// steps write each voice's shift into the frame record, then the core renders
// the voices and the mixer adds them to the delayed dry signal.

#include "effects/core/VectorMath.h"
#include "effects/pitch/HarmonyAnalysis.h"
#include "effects/pitch/PitchEffects.h"
#include "effects/pitch/PitchParams.h"
#include "effects/pitch/PitchShiftCore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
// Compares unequal to everything, itself included, so a cached value that starts as this is
// recomputed on its first use.
constexpr float nanFloat = std::numeric_limits<float>::quiet_NaN();
// Length of the mono and voice scratch buffers, and so the largest n that processChunk may be
// given.
constexpr int chunkSize = 512;

// The order must match the rows of harmonizerParams, which is indexed by these values.
// readParameters also relies on the layout: interval, level and pan repeat every three entries per
// voice, so voice v is at pV1Level + 3 * v, while the mutes and the solos each run consecutively,
// as in pV1Mute + v.
enum Param
{
    pRange,
    pGate,
    pKeyMode,
    pKey,
    pScale,
    pMode,
    pChordResp,
    pVoices,
    pV1Interval,
    pV1Level,
    pV1Pan,
    pV2Interval,
    pV2Level,
    pV2Pan,
    pV3Interval,
    pV3Level,
    pV3Pan,
    pV4Interval,
    pV4Level,
    pV4Pan,
    pPitchLock,
    pGlide,
    pHumanize,
    pFormant,
    pConsonants,
    pDry,
    pHarmony,
    pKeySource,
    pV1Mute,
    pV2Mute,
    pV3Mute,
    pV4Mute,
    pV1Solo,
    pV2Solo,
    pV3Solo,
    pV4Solo,
    numHarmonizerParams
};

constexpr const char* keyNames = "C|C#|D|D#|E|F|F#|G|G#|A|A#|B";
// The position in this list is the Scale value that indexes scaleTypes in onFrame, and positions
// 1, 6 and 8 are treated there as minor. Reordering the names means changing those places too.
constexpr const char* scaleNames = "Major|Minor|Dorian|Mixolydian|Lydian|Phrygian|Harm Minor|Pent Major|Pent Minor|Blues";

// Rows without a centre carry their minimum there (no skew).
// clang-format off
const std::array<ParamInfo, numHarmonizerParams> harmonizerParams { {
    { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "INPUT", 1.0f, "Low|Mid|High", -1, 0 },
    { "Gate", -70.0f, -20.0f, -50.0f, "dB", -70.0f, 0, "INPUT", 0.0f, nullptr, -1, 0 },
    { "Key Mode", 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "HARMONY", 1.0f, "Manual|Auto", -1, 0 },
    { "Key", 0.0f, 11.0f, 0.0f, "", 0.0f, 0, "HARMONY", 1.0f, keyNames, -1, 0 },
    { "Scale", 0.0f, 9.0f, 0.0f, "", 0.0f, 0, "HARMONY", 1.0f, scaleNames, -1, 0 },
    { "Mode", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "HARMONY", 1.0f, "Scale|Chord|Fixed", -1, 0 },
    { "Chord Resp", 80.0f, 800.0f, 250.0f, "ms", 250.0f, 1, "HARMONY", 0.1f, nullptr, -1, 0 },
    { "Voices", 1.0f, 4.0f, 2.0f, "", 1.0f, 0, "VOICES", 1.0f, nullptr, -1, 0 },
    { "V1 Interval", -24.0f, 24.0f, 2.0f, "", 0.0f, 0, "VOICES", 1.0f, nullptr, -1, 0 },
    { "V1 Level", -60.0f, 6.0f, -4.0f, "dB", -60.0f, 1, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V1 Pan", -100.0f, 100.0f, -35.0f, "%", 0.0f, 0, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V2 Interval", -24.0f, 24.0f, 4.0f, "", 0.0f, 0, "VOICES", 1.0f, nullptr, -1, 0 },
    { "V2 Level", -60.0f, 6.0f, -4.0f, "dB", -60.0f, 1, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V2 Pan", -100.0f, 100.0f, 35.0f, "%", 0.0f, 0, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V3 Interval", -24.0f, 24.0f, -3.0f, "", 0.0f, 0, "VOICES", 1.0f, nullptr, -1, 0 },
    { "V3 Level", -60.0f, 6.0f, -6.0f, "dB", -60.0f, 1, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V3 Pan", -100.0f, 100.0f, -70.0f, "%", 0.0f, 0, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V4 Interval", -24.0f, 24.0f, 7.0f, "", 0.0f, 0, "VOICES", 1.0f, nullptr, -1, 0 },
    { "V4 Level", -60.0f, 6.0f, -9.0f, "dB", -60.0f, 1, "VOICES", 0.0f, nullptr, -1, 0 },
    { "V4 Pan", -100.0f, 100.0f, 70.0f, "%", 0.0f, 0, "VOICES", 0.0f, nullptr, -1, 0 },
    { "Pitch Lock", 0.0f, 100.0f, 30.0f, "%", 0.0f, 0, "TONE", 0.0f, nullptr, -1, 0 },
    { "Glide", 0.0f, 200.0f, 30.0f, "ms", 30.0f, 1, "TONE", 0.1f, nullptr, -1, 0 },
    { "Humanize", 0.0f, 100.0f, 35.0f, "%", 0.0f, 0, "TONE", 0.0f, nullptr, -1, 0 },
    { "Formant", -6.0f, 6.0f, 0.0f, "st", 0.0f, 1, "TONE", 0.0f, nullptr, -1, 0 },
    { "Consonants", 0.0f, 100.0f, 60.0f, "%", 0.0f, 0, "TONE", 0.0f, nullptr, -1, 0 },
    { "Dry", -60.0f, 6.0f, 0.0f, "dB", -60.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Harmony", -60.0f, 6.0f, 0.0f, "dB", -60.0f, 1, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
    { "V1 Mute", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Muted", -1, 0 },
    { "V2 Mute", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Muted", -1, 0 },
    { "V3 Mute", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Muted", -1, 0 },
    { "V4 Mute", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Muted", -1, 0 },
    { "V1 Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Solo", -1, 0 },
    { "V2 Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Solo", -1, 0 },
    { "V3 Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Solo", -1, 0 },
    { "V4 Solo", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "VOICES", 1.0f, "Off|Solo", -1, 0 },
} };
// clang-format on

using pitchfx::roundedClamp;

// The delay rings need power-of-two sizes because their positions are wrapped with a bit mask
// (size - 1) instead of a modulo.
int64_t nextPowerOfTwo (int64_t atLeast)
{
    int64_t size = 1;
    while (size < atLeast)
        size <<= 1;
    return size;
}

// The second modulo keeps negative notes in 0 to 11, since % keeps the sign in C++: -1 gives -1,
// then 11.
int pitchClass (int note) { return ((note % 12) + 12) % 12; }

/** Steps from start by one semitone in the direction of count until the
    |count|-th pitch class of mask is reached (at most 400 steps). */
int stepThroughMask (int start, int count, const bool* mask)
{
    if (count == 0)
        return start;
    const int direction = count > 0 ? 1 : -1;
    int remaining = std::abs (count);
    int note = start;
    // The start note itself is never counted. With the classes 0, 2, 4, 5, 7, 9, 11 set, start 60
    // and count 2 pass 61, count 62 and return 64. The limit ends the loop for an empty mask, yet
    // is enough for 24 steps on a mask with a single class (24 * 12 = 288).
    for (int step = 0; step < 400 && remaining > 0; ++step)
    {
        note += direction;
        if (mask[pitchClass (note)])
            --remaining;
    }
    return note;
}

// prepare sizes every buffer and must run before audio is processed. Each process call then reads
// the parameters once and works in chunks, using the note, key and delay state carried over from
// earlier calls. Results for display leave only through the atomics in live.
class Harmonizer final : public HarmonizerEffect
{
public:
    int typeCode() const override { return 17; }
    juce::String name() const override { return "Harmonizer"; }
    int numParams() const override { return numHarmonizerParams; }
    // The index is not checked, so callers must stay within 0 to numParams() - 1.
    const ParamInfo* paramInfo (int index) const override { return &harmonizerParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    bool hasVisual() const override { return false; }

    int latencySamples() const override
    {
        // Reads the Range parameter directly, not rangeIndex, so a new range is reflected here
        // even before the next process call has applied it to the core.
        return PitchShiftCore::latencyFor (rate.load (std::memory_order_relaxed), roundedClamp (getParam (pRange), 0, 2));
    }

    void prepare (double newSampleRate, int) override
    {
        // A zero, negative or non-finite rate falls back to 48000, as buffer sizes and hop times
        // are derived from it.
        const double r = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
        rate.store (r);
        core.prepare (r);
        harmony.prepare (r);
        // The ring has to be longer than the core's latency, because the dry signal is read that
        // far back. At 48000 Hz: 48000 / 65 rounds up to 739, times 2.8 rounds up to 2070, plus
        // 560 is 2630, which becomes a ring of 4096.
        const int64_t drySize = nextPowerOfTwo (std::max<int64_t> (1024, (int64_t) std::ceil (std::ceil (r / 65.0) * 2.8) + 560));
        dryL.assign ((size_t) drySize, 0.0f);
        dryR.assign ((size_t) drySize, 0.0f);
        dryMask = drySize - 1;
        // Has to hold the longest humanize delay plus one sample for interpolation. That delay is
        // 0.006 * 4 = 0.024 s, or 1152 samples at 48000 Hz, well inside the 0.05 s allowed for
        // here.
        const int64_t voiceSize = nextPowerOfTwo (std::max<int64_t> (256, (int64_t) std::ceil (0.05 * r) + 512));
        for (auto& ring : voiceRings)
            ring.assign ((size_t) voiceSize, 0.0f);
        voiceRingMask = voiceSize - 1;
        for (auto* b : { &mainMono, &keyMono })
            b->assign (chunkSize, 0.0f);
        for (auto& b : voiceOut)
            b.assign (chunkSize, 0.0f);
        // The range is set here because readParameters calls setRange only when the value differs
        // from rangeIndex.
        rangeIndex = roundedClamp (getParam (pRange), 0, 2);
        core.setRange (rangeIndex);
        reset();
    }

    void reset() override
    {
        core.reset();
        harmony.reset();
        clearDelays();
        heldNote = -1;
        candNote = -1;
        candNoteCount = 0;
        unvoicedHops = 0;
        // Staggered starting phases, in cycles, keep the voices' slow pitch wobble from moving in
        // step.
        wobblePhase = { 0.0, 0.21, 0.47, 0.72 };
        // Starting from zero makes every voice fade in after a reset. The level and pan caches are
        // left alone, since they depend only on parameter values.
        smoothedGain.fill (0.0f);
        smoothedDelay.fill (0.0f);
        live.voiced.store (false);
        live.note.store (0.0f);
        live.heldNote.store (-1);
        live.keyRoot.store (-1);
        live.keyMinor.store (false);
        live.keyAuto.store (false);
        live.keyConfidence.store (0.0f);
        live.chordRoot.store (-1);
        live.chordQuality.store (0);
        for (auto& t : live.targetNotes)
            t.store (-1);
        for (auto& c : live.chroma)
            c.store (0.0f);
    }

    void process (float* left, float* right, int n) override { processWithKey (left, right, nullptr, nullptr, n); }

    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        // An empty ring means prepare has not run. The buffers are then left as they are, so the
        // input passes through unchanged.
        if (dryL.empty() || n <= 0)
            return;

        // Done before anything else, because a NaN would otherwise enter the pitch analysis and
        // the delay rings.
        dsp::zeroNonFinite (left, n);
        dsp::zeroNonFinite (right, n);
        if (keyL != nullptr)
        {
            // The key input is const and can't be repaired in place, so one non-finite sample in
            // either channel drops it for the whole call. Setting keyL to null also ends the loop,
            // and the harmony analysis then uses the voice instead.
            for (int i = 0; i < n && keyL != nullptr; ++i)
                if (! std::isfinite (keyL[i]) || (keyR != nullptr && ! std::isfinite (keyR[i])))
                    keyL = nullptr;
        }
        if (keyL == nullptr)
            keyR = nullptr;
        keyInputPresent = keyL != nullptr;

        readParameters();

        for (int done = 0; done < n;)
        {
            // A block of 1200 samples, for instance, is handled as 512, 512 and 176.
            const int k = std::min (chunkSize, n - done);
            processChunk (left + done, right + done, keyL != nullptr ? keyL + done : nullptr,
                          keyR != nullptr ? keyR + done : nullptr, k);
            done += k;
        }
    }

    // Each value is loaded separately and without a lock, so a snapshot taken during processing
    // can combine values from neighbouring hops.
    State getState() const override
    {
        State s;
        s.voiced = live.voiced.load();
        s.note = live.note.load();
        s.heldNote = live.heldNote.load();
        s.keyRoot = live.keyRoot.load();
        s.keyMinor = live.keyMinor.load();
        s.keyAuto = live.keyAuto.load();
        s.keyConfidence = live.keyConfidence.load();
        s.chordRoot = live.chordRoot.load();
        s.chordQuality = live.chordQuality.load();
        for (size_t v = 0; v < 4; ++v)
            s.targetNotes[v] = live.targetNotes[v].load();
        for (size_t c = 0; c < 12; ++c)
            s.chroma[c] = live.chroma[c].load();
        s.sampleRate = rate.load();
        s.latency = latencySamples();
        return s;
    }

private:
    // Written by reset and the processing code, read by getState. In the note and root fields, -1
    // stands for none.
    struct LiveState
    {
        std::atomic<bool> voiced { false };
        std::atomic<float> note { 0.0f };
        std::atomic<int32_t> heldNote { -1 };
        std::atomic<int32_t> keyRoot { -1 };
        std::atomic<bool> keyMinor { false };
        std::atomic<bool> keyAuto { false };
        std::atomic<float> keyConfidence { 0.0f };
        std::atomic<int32_t> chordRoot { -1 };
        std::atomic<int32_t> chordQuality { 0 };
        std::array<std::atomic<int32_t>, 4> targetNotes { -1, -1, -1, -1 };
        std::array<std::atomic<float>, 12> chroma {};
    };

    void clearDelays()
    {
        std::fill (dryL.begin(), dryL.end(), 0.0f);
        std::fill (dryR.begin(), dryR.end(), 0.0f);
        dryWrite = 0;
        for (auto& ring : voiceRings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        voiceWrite = 0;
    }

    /** Level in dB (at most +6, the parameters' maximum) to gain; -59.9 dB and below is off. */
    static float dbGain (float db) { return std::isfinite (db) && db > -59.9f ? std::pow (10.0f, std::min (db, 6.0f) / 20.0f) : 0.0f; }

    /** dbGain of a level parameter, converted again only when the level moved. */
    struct LevelGain
    {
        float db = nanFloat, gain = 0.0f;

        float operator() (float newDb) noexcept
        {
            // Written as a negated equality so that NaN also counts as a change. This covers the
            // initial db, and a NaN level is converted to gain 0 by dbGain.
            if (! (newDb == db))
            {
                db = newDb;
                gain = dbGain (newDb);
            }
            return gain;
        }
    };

    void readParameters()
    {
        const int newRange = roundedClamp (getParam (pRange), 0, 2);
        if (newRange != rangeIndex)
        {
            rangeIndex = newRange;
            core.setRange (rangeIndex);
            // The latency depends on the range, so old audio would be read back at the wrong
            // distance. Both the dry and the voice rings start again from silence.
            clearDelays();
        }
        voices = roundedClamp (getParam (pVoices), 1, 4);
        mode = roundedClamp (getParam (pMode), 0, 2);
        keyAuto = getParam (pKeyMode) > 0.5f;
        key = roundedClamp (getParam (pKey), 0, 11);
        scale = roundedClamp (getParam (pScale), 0, 9);
        // Converts a percentage to 0 to 1. Non-finite values need the explicit fallback, because
        // std::clamp returns a NaN unchanged.
        const auto unit = [] (float percent, float fallback)
        { return std::isfinite (percent) ? std::clamp (percent * 0.01f, 0.0f, 1.0f) : fallback; };
        pitchLock = unit (getParam (pPitchLock), 0.3f);
        humanize = unit (getParam (pHumanize), 0.35f);
        chordResp = chordResponseFrames (getParam (pChordResp));
        for (int v = 0; v < 4; ++v)
            intervals[(size_t) v] = roundedClamp (getParam (pV1Interval + 3 * v), -24, 24);

        const float dryGainNow = dryLevel (getParam (pDry));
        const float harmonyGain = harmonyLevel (getParam (pHarmony));
        bool anySolo = false;
        // Only active voices count: a solo left on voice 4 while Voices is 2 must not silence the
        // two that sound.
        for (int v = 0; v < voices; ++v)
            anySolo = anySolo || getParam (pV1Solo + v) > 0.5f;
        const double r = rate.load (std::memory_order_relaxed);
        for (int v = 0; v < 4; ++v)
        {
            const bool muted = getParam (pV1Mute + v) > 0.5f;
            const bool soloedOut = anySolo && ! (getParam (pV1Solo + v) > 0.5f);
            const float level = getParam (pV1Level + 3 * v);
            // Mute wins over solo, so a voice with both set stays silent. This is only a target;
            // processChunk glides towards it.
            targetGain[(size_t) v] = (muted || soloedOut) ? 0.0f : voiceLevels[(size_t) v](level) * harmonyGain;
            const float pan = std::isfinite (getParam (pV1Pan + 3 * v)) ? std::clamp (getParam (pV1Pan + 3 * v), -100.0f, 100.0f) : 0.0f;
            if (pan != panFrom[(size_t) v]) // the pan law only when the pan moved
            {
                // Constant-power pan: -100 gives angle 0 (left 1, right 0), 0 gives pi / 4 (about
                // 0.707 each) and 100 gives pi / 2 (right only). The squares of the two gains add
                // up to 1 throughout.
                const double theta = (pan * 0.01 + 1.0) * pi / 4.0;
                panL[(size_t) v] = (float) std::cos (theta);
                panR[(size_t) v] = (float) std::sin (theta);
                panFrom[(size_t) v] = pan;
            }
            // Each voice lags a little more than the one before. At full humanize these are 6, 12,
            // 18 and 24 ms, at the default 0.35 they are 2.1 to 8.4 ms.
            targetDelay[(size_t) v] = (float) (humanize * 0.006 * (v + 1) * r);
        }
        dryGain = dryGainNow;

        const auto finiteOr = [] (float v, float fallback)
        { return std::isfinite (v) ? v : fallback; };
        params.formantSemitones = std::clamp (finiteOr (getParam (pFormant), 0.0f), -6.0f, 6.0f);
        params.glideMs = std::clamp (finiteOr (getParam (pGlide), 0.0f), 0.0f, 200.0f);
        params.unvoicedGain = std::clamp (finiteOr (getParam (pConsonants), 0.0f) * 0.01f, 0.0f, 1.0f);
        params.fixedGrain = false;
        core.gateDb = finiteOr (getParam (pGate), -50.0f);
    }

    // n must not exceed chunkSize. The mono mix has to be made first, because left and right are
    // overwritten with the output at the end.
    void processChunk (float* left, float* right, const float* keyL, const float* keyR, int n)
    {
        for (int i = 0; i < n; ++i)
            mainMono[(size_t) i] = (left[i] + right[i]) * 0.5f;

        const float* analysed = mainMono.data();
        if (keyL != nullptr)
        {
            for (int i = 0; i < n; ++i)
                keyMono[(size_t) i] = keyR != nullptr ? (keyL[i] + keyR[i]) * 0.5f : keyL[i];
            analysed = keyMono.data();
        }
        // Runs before the pitch analysis, so the targets chosen in onFrame use the chord as
        // updated by this chunk.
        if (harmony.push (analysed, n))
        {
            if (harmony.endChunk (chordResp, keyInputPresent))
            {
                live.chordRoot.store (harmony.chord.root, std::memory_order_relaxed);
                live.chordQuality.store (harmony.chord.quality, std::memory_order_relaxed);
            }
            for (size_t c = 0; c < 12; ++c)
                live.chroma[c].store (harmony.chroma.chroma[c], std::memory_order_relaxed);
        }

        // Read before analyseChunk takes in the chunk, so it marks the position of the chunk's
        // first sample for the synthesis.
        const int64_t chunkStart = core.getInputCount();
        // onFrame is called back from within this analysis and fills in the frame's shifts, so it
        // must come before synthesiseChunk.
        core.analyseChunk (mainMono.data(), n, [this] (PitchShiftCore::Frame& f)
                           { onFrame (f); });
        float* outs[4] { voiceOut[0].data(), voiceOut[1].data(), voiceOut[2].data(), voiceOut[3].data() };
        core.synthesiseChunk (chunkStart, voices, params, outs);

        for (int v = voices; v < 4; ++v)
        {
            // A voice that is switched on again later then fades in from silence instead of
            // jumping to its old gain.
            smoothedGain[(size_t) v] = 0.0f;
            live.targetNotes[(size_t) v].store (-1, std::memory_order_relaxed);
        }

        const int64_t latency = core.getLatency();
        for (int i = 0; i < n; ++i)
        {
            // The input is stored before the output overwrites left[i]. Early on, dryWrite -
            // latency is negative; the mask wraps it to the end of the ring, which was cleared to
            // zero.
            dryL[(size_t) (dryWrite & dryMask)] = left[i];
            dryR[(size_t) (dryWrite & dryMask)] = right[i];
            float outL = dryL[(size_t) ((dryWrite - latency) & dryMask)] * dryGain;
            float outR = dryR[(size_t) ((dryWrite - latency) & dryMask)] * dryGain;
            for (int v = 0; v < 4; ++v)
            {
                auto& ring = voiceRings[(size_t) v];
                if (v >= voices)
                {
                    // Inactive voices keep writing silence, so old audio can't come out of the
                    // delay when the voice returns.
                    ring[(size_t) (voiceWrite & voiceRingMask)] = 0.0f;
                    continue;
                }
                ring[(size_t) (voiceWrite & voiceRingMask)] = voiceOut[(size_t) v][(size_t) i];
                auto& g = smoothedGain[(size_t) v];
                auto& d = smoothedDelay[(size_t) v];
                // One-pole smoothing per sample: the gain has a time constant of about 500 samples
                // and the delay one of about 2000 (10 ms and 42 ms at 48000 Hz). The delay moves
                // more slowly because a changing read position also bends the pitch.
                g += (targetGain[(size_t) v] - g) * 0.002f;
                d += (targetDelay[(size_t) v] - d) * 0.0005f;
                int64_t whole = (int64_t) d; // floor (d), without the library call
                // The cast truncates towards zero, which differs from floor for negative
                // fractions: -0.25 gives 0 and is corrected to -1.
                if ((float) whole > d)
                    --whole;
                const float a = d - (float) whole;
                // Linear interpolation between two neighbouring samples. For d = 2.25, whole is 2
                // and a is 0.25, giving 0.75 of the sample 2 back plus 0.25 of the one 3 back.
                const float y = ((1.0f - a) * ring[(size_t) ((voiceWrite - whole) & voiceRingMask)]
                                 + a * ring[(size_t) ((voiceWrite - whole - 1) & voiceRingMask)])
                                * g;
                outL += panL[(size_t) v] * y;
                outR += panR[(size_t) v] * y;
            }
            left[i] = outL;
            right[i] = outR;
            ++dryWrite;
            ++voiceWrite;
        }
    }

    /** The per-hop target steps on the frame record just written. */
    void onFrame (PitchShiftCore::Frame& frame)
    {
        live.voiced.store (frame.voiced, std::memory_order_relaxed);
        if (! frame.voiced)
        {
            // The post-increment lets ten unvoiced hops pass with the held note intact, so a short
            // consonant doesn't lose it; the eleventh clears it.
            if (unvoicedHops++ >= 10)
            {
                heldNote = -1;
                candNote = -1;
                candNoteCount = 0;
                live.heldNote.store (-1, std::memory_order_relaxed);
            }
            for (auto& t : live.targetNotes)
                t.store (-1, std::memory_order_relaxed);
            return;
        }

        unvoicedHops = 0;
        live.note.store (frame.note, std::memory_order_relaxed);
        const int rounded = (int) std::lroundf (frame.note);
        if (heldNote < 0)
        {
            heldNote = rounded;
        }
        else if (std::abs (frame.note - (float) heldNote) <= 0.62f)
        {
            candNoteCount = 0;
        }
        else if (rounded == candNote)
        {
            // A new note has to be seen on three hops before it replaces the held one: the first
            // sets the count to 1, the second raises it to 2 and the third switches. A return to
            // within 0.62 semitones of the held note restarts the count. With 60 held, 60.6
            // therefore changes nothing although it rounds to 61, while 60.7 makes 61 a candidate.
            if (candNoteCount++ >= 2)
            {
                heldNote = rounded;
                candNoteCount = 0;
            }
        }
        else
        {
            candNote = rounded;
            candNoteCount = 1;
        }
        live.heldNote.store (heldNote, std::memory_order_relaxed);
        const int held = heldNote;

        // Uncertain pitches are kept out of the key estimate. The call repeats on every confident
        // hop, so a sustained note is reported many times.
        if (frame.confidence > 0.6f)
            harmony.key.addNote (pitchClass (held));

        int tonic = key;
        const ScaleType* scaleType = &scaleTypes[(size_t) scale];
        bool minor = scale == 1 || scale == 6 || scale == 8;
        // Until the tracker has a key (negative means none), Auto uses the manual key and scale.
        // Once it has one, the Scale parameter is ignored and only scale types 0 or 1 are used.
        const bool autoKey = keyAuto && harmony.key.key >= 0;
        if (autoKey)
        {
            tonic = harmony.key.key;
            minor = harmony.key.minor;
            scaleType = &scaleTypes[minor ? 1 : 0];
        }
        live.keyRoot.store (tonic, std::memory_order_relaxed);
        live.keyMinor.store (minor, std::memory_order_relaxed);
        live.keyAuto.store (autoKey, std::memory_order_relaxed);
        live.keyConfidence.store (harmony.key.confidence, std::memory_order_relaxed);

        bool scaleMask[12] {};
        for (int i = 0; i < scaleType->numNotes; ++i)
            scaleMask[pitchClass (tonic + scaleType->intervals[i])] = true;

        // Without a detected chord, Chord mode falls back to stepping through the scale.
        const bool chordMode = mode == 1 && harmony.chord.root >= 0;
        bool chordMask[12] {};
        if (chordMode)
        {
            const auto& type = chordTypes[(size_t) harmony.chord.quality];
            for (int i = 0; i < type.numNotes; ++i)
                chordMask[pitchClass (harmony.chord.root + type.intervals[i])] = true;
        }

        int nearest = held;
        if (! scaleMask[pitchClass (held)])
        {
            // Looks for the closest scale note, trying below before above at each distance, so a
            // tie goes down. A distance of 6 reaches all twelve classes. Starting from a scale
            // note keeps the step count right: in C major with 61 held, two steps down from 60
            // give 57, whereas from 61 the note 60 would already use up one step.
            for (int d = 1; d <= 6; ++d)
            {
                if (scaleMask[pitchClass (held - d)])
                {
                    nearest = held - d;
                    break;
                }
                if (scaleMask[pitchClass (held + d)])
                {
                    nearest = held + d;
                    break;
                }
            }
        }

        const double hopSeconds = core.getHop() / rate.load (std::memory_order_relaxed);
        for (int v = 0; v < voices; ++v)
        {
            const int interval = intervals[(size_t) v];
            int target;
            // The interval's unit depends on the mode: semitones in Fixed, chord tones in Chord,
            // scale steps otherwise. An interval of 0 in Scale mode gives the nearest scale note,
            // not the sung one.
            if (mode == 2)
                target = held + interval;
            else if (chordMode)
                target = stepThroughMask (held, interval, chordMask);
            else
                target = stepThroughMask (nearest, interval, scaleMask);

            // Blends shifting from the exact pitch, which lands on the target, with shifting from
            // the held note, which keeps the singer's deviation. For note 60.4, held 60, target 64
            // and lock 0.3: 3.6 * 0.3 + 4 * 0.7 = 3.88, so the voice sounds at 64.28.
            float shift = (float) (target - frame.note) * pitchLock + (float) (target - held) * (1.0f - pitchLock);
            if (humanize > 0.0f)
            {
                auto& phase = wobblePhase[(size_t) v];
                // Each voice wobbles at its own rate, from 0.27 to 0.42 cycles per second. The
                // depth is 0.1 semitone either way at full humanize. The phase advances only on
                // voiced hops.
                phase += (0.27 + 0.05 * v) * hopSeconds;
                if (phase > 1.0)
                    phase -= 1.0;
                shift += (float) std::sin (2.0 * pi * phase) * humanize * 0.1f;
            }
            // Scale and chord steps can span far more than 24 semitones: 24 steps up a seven-note
            // scale are over three octaves.
            frame.shift[v] = std::clamp (shift, -24.0f, 24.0f);
            live.targetNotes[(size_t) v].store (target, std::memory_order_relaxed);
        }
    }

    // Atomic because latencySamples and getState read it too; it holds a usable rate even before
    // prepare.
    std::atomic<double> rate { 48000.0 };
    PitchShiftCore core;
    HarmonyTracker harmony;
    std::vector<float> mainMono, keyMono;
    std::array<std::vector<float>, 4> voiceOut;
    std::vector<float> dryL, dryR;
    // The write positions count up without wrapping and are masked only when a ring is indexed.
    int64_t dryWrite = 0, dryMask = 0;
    std::array<std::vector<float>, 4> voiceRings;
    int64_t voiceWrite = 0, voiceRingMask = 0;
    // The smoothed values follow the targets sample by sample in processChunk; readParameters sets
    // the targets and pan gains once per call.
    std::array<float, 4> smoothedGain {}, smoothedDelay {}, targetGain {}, targetDelay {}, panL {}, panR {};
    LevelGain dryLevel, harmonyLevel;
    std::array<LevelGain, 4> voiceLevels;
    std::array<float, 4> panFrom { nanFloat, nanFloat, nanFloat, nanFloat }; // the pans panL and panR were made from
    float dryGain = 1.0f;
    PitchShiftCore::VoiceParams params;

    int rangeIndex = 1, voices = 2, mode = 0, key = 0, scale = 0, chordResp = 6;
    std::array<int, 4> intervals {};
    bool keyAuto = true, keyInputPresent = false;
    float pitchLock = 0.3f, humanize = 0.35f;

    // Note tracking state that onFrame carries from hop to hop; -1 means no note.
    int heldNote = -1, candNote = -1, candNoteCount = 0, unvoicedHops = 0;
    std::array<double, 4> wobblePhase {};
    LiveState live;
};
} // namespace

// The class is local to this source file, so other code creates it here and uses it through its
// base interfaces.
int createHarmonizer (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Harmonizer> (out);
}
