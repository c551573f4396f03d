// Pitch Corrector (type code 56): pulls a solo voice to the nearest allowed
// note of the key, of the chord heard on the key input, or a blend of both.
// "Natural" glides with the retune time, "Hard Tune" snaps at once and
// "Robot" holds every voiced frame on one note. The corrected voice is mono
// and replaces both sides by "Mix" against the dry signal delayed by the
// shifter's latency.

#include "effects/core/VectorMath.h"
#include "effects/pitch/HarmonyAnalysis.h"
#include "effects/pitch/PitchCorrectorCore.h"
#include "effects/pitch/PitchEffects.h"
#include "effects/pitch/PitchParams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace
{
// The values index correctorParams and are passed to getParam, so an entry must keep the same
// place here as its row in that table.
enum Param
{
    pKey,
    pScale,
    pStyle,
    pRetune,
    pAmount,
    pFormant,
    pRange,
    pMix,
    pLatency,
    pSnapTo,
    pKeyMode,
    pChordResp,
    pKeySource,
    numCorrectorParams
};

// Rows without a centre carry their minimum there (no skew).
// clang-format off
const std::array<ParamInfo, numCorrectorParams> correctorParams { {
    { "Key", 0.0f, 11.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "C|C#|D|D#|E|F|F#|G|G#|A|A#|B", -1, 0 },
    { "Scale", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Major|Minor|Chromatic", -1, 0 },
    { "Style", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "CORRECTION", 1.0f, "Natural|Hard Tune|Robot", -1, 0 },
    { "Retune", 0.0f, 200.0f, 25.0f, "ms", 0.0f, 0, "CORRECTION", 0.0f, nullptr, -1, 0 },
    { "Amount", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "CORRECTION", 0.0f, nullptr, -1, 0 },
    { "Formant", -6.0f, 6.0f, 0.0f, "st", 0.0f, 1, "CORRECTION", 0.0f, nullptr, -1, 0 },
    { "Range", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "QUALITY", 1.0f, "Low (65 Hz)|Mid (90 Hz)|High (140 Hz)", -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 0.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Latency", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "QUALITY", 1.0f, "Quality|Low|Ultra Low", -1, 0 },
    { "Snap to", 0.0f, 2.0f, 2.0f, "", 0.0f, 0, "KEY", 1.0f, "Scale|Chord|Both", -1, 0 },
    { "Key Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "Manual|Auto", -1, 0 },
    { "Chord Resp", 80.0f, 800.0f, 250.0f, "ms", 250.0f, 1, "KEY", 0.1f, nullptr, -1, 0 },
    { "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 },
} };
// clang-format on

using pitchfx::roundedClamp;

// The second modulo brings negative notes into 0..11: -1 % 12 is -1, plus 12 gives 11. The note
// search in onFrame can step below zero for a very low pitch.
int pitchClass (int note) { return ((note % 12) + 12) % 12; }

class PitchCorrector final : public PitchCorrectorEffect
{
public:
    int typeCode() const override { return 56; }
    juce::String name() const override { return "Pitch Corrector"; }
    int numParams() const override { return numCorrectorParams; }
    const ParamInfo* paramInfo (int index) const override { return &correctorParams[(size_t) index]; }
    int keyParamIndex() const override { return pKeySource; }
    bool hasVisual() const override { return false; }

    /** Range index in use: "Latency" Low and Ultra Low select 200 and 280 Hz,
        "Quality" follows "Range". */
    int rangeInUse() const
    {
        // Choices 1 and 2 become range indices 3 and 4, beyond the three that "Range" can pick, so
        // "Range" has no effect while either is chosen.
        const int latencyChoice = roundedClamp (getParam (pLatency), 0, 2);
        return latencyChoice > 0 ? std::min (latencyChoice, 2) + 2 : roundedClamp (getParam (pRange), 0, 2);
    }

    int latencySamples() const override
    {
        // Worked out from the atomic rate and the parameters instead of the core's state, so a
        // changed setting shows here before the next block applies it.
        return PitchShiftCore::latencyFor (rate.load (std::memory_order_relaxed), rangeInUse());
    }

    void prepare (double newSampleRate, int) override
    {
        const double r = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
        rate.store (r);
        pcCore.prepare (r);
        harmony.prepare (r);
        keyMono.assign (PitchCorrectorCore::chunkSize, 0.0f);
        // pcCore.prepare has just selected range 1, so the range in use is set after it. Recording
        // it in cachedRange keeps the first block from switching, and so clearing, again.
        cachedRange = rangeInUse();
        pcCore.setRange (cachedRange);
        reset();
    }

    void reset() override
    {
        pcCore.reset();
        harmony.reset();
        correction = 0.0f;
        // A negative gain means "not set yet": the next block takes the "Mix" target directly
        // instead of fading up to it.
        mixGain = -1.0f;
        live.chordRoot.store (-1);
        live.chordQuality.store (0);
        live.keyRoot.store (-1);
        for (auto& r : readouts)
            r.exchange (0.0f);
    }

    void process (float* left, float* right, int n) override { processWithKey (left, right, nullptr, nullptr, n); }

    // Settings are read once per block, then the whole key input is analysed, then the voice.
    // Frames of this block therefore snap to the chord as it stands at the end of the block's key
    // input.
    void processWithKey (float* left, float* right, const float* keyL, const float* keyR, int n) override
    {
        if (! pcCore.isPrepared() || n <= 0)
            return;

        // Non-finite input would reach the shifter's rings and every later grain.
        dsp::zeroNonFinite (left, n);
        dsp::zeroNonFinite (right, n);

        const int range = rangeInUse();
        // setRange clears the shifter and the dry rings, so it may run only on a real change;
        // calling it for every block would keep wiping the signal in flight.
        if (range != cachedRange)
        {
            cachedRange = range;
            pcCore.setRange (range);
        }
        key = roundedClamp (getParam (pKey), 0, 11);
        scale = roundedClamp (getParam (pScale), 0, 2);
        style = roundedClamp (getParam (pStyle), 0, 2);
        snap = roundedClamp (getParam (pSnapTo), 0, 2);
        keyAuto = getParam (pKeyMode) > 0.5f;
        const int chordResp = chordResponseFrames (getParam (pChordResp));

        float glideMs = 2.0f;
        if (style == 1)
        {
            // Hard Tune ignores "Amount" and "Retune". Robot does not: it takes the other branch
            // and is scaled and smoothed like Natural.
            amount = 1.0f;
            retuneCoefficient = 1.0f;
        }
        else
        {
            const float a = getParam (pAmount);
            amount = std::isfinite (a) ? std::clamp (a * 0.01f, 0.0f, 1.0f) : 1.0f;
            // At 25 ms the coefficient is 1 - exp(-0.0027 / 0.025), about 0.10, so each frame
            // closes a tenth of the remaining distance. Half a millisecond or less counts as
            // instant, which also keeps zero out of the division.
            const float retuneMs = getParam (pRetune);
            if (! std::isfinite (retuneMs) || retuneMs <= 0.5f)
            {
                retuneCoefficient = 1.0f;
            }
            else
            {
                // 2.7 ms is the nominal analysis hop.
                retuneCoefficient = (float) (1.0 - std::exp (-0.0027 / (retuneMs * 0.001)));
                // A gradual retune gets the longer glide between grains; the instant settings keep
                // the 2 ms set above.
                glideMs = 20.0f;
            }
        }
        PitchShiftCore::VoiceParams params;
        const float formant = getParam (pFormant);
        params.formantSemitones = std::isfinite (formant) ? std::clamp (formant, -6.0f, 6.0f) : 0.0f;
        params.glideMs = glideMs;
        // Unvoiced grains are mixed in at 0.6 of their level, and fixedGrain keeps the grain
        // length at the input period even when the pitch is shifted down.
        params.unvoicedGain = 0.6f;
        params.fixedGrain = true;
        const float mixParam = getParam (pMix);
        const float mixTarget = std::isfinite (mixParam) ? std::clamp (mixParam * 0.01f, 0.0f, 1.0f) : 1.0f;
        if (mixGain < 0.0f)
            mixGain = mixTarget;

        live.keyInput.store (keyL != nullptr, std::memory_order_relaxed);
        if (keyL == nullptr)
        {
            // Losing the key input drops a held chord and publishes -1 for its root. The test
            // keeps later blocks without a key from repeating this.
            if (harmony.chord.root >= 0)
            {
                harmony.chord.reset();
                live.chordRoot.store (-1, std::memory_order_relaxed);
            }
        }
        else
        {
            for (int done = 0; done < n;)
            {
                const int k = std::min (PitchCorrectorCore::chunkSize, n - done);
                for (int i = 0; i < k; ++i)
                {
                    const float v = keyR != nullptr ? (keyL[done + i] + keyR[done + i]) * 0.5f : keyL[done + i];
                    keyMono[(size_t) i] = std::isfinite (v) ? v : 0.0f;
                }
                // endChunk runs only for a chunk where push returned true, and the chord is
                // published only when both did.
                if (harmony.push (keyMono.data(), k) && harmony.endChunk (chordResp, true))
                {
                    live.chordRoot.store (harmony.chord.root, std::memory_order_relaxed);
                    live.chordQuality.store (harmony.chord.quality, std::memory_order_relaxed);
                }
                done += k;
            }
        }

        for (int done = 0; done < n;)
        {
            // monoIn and voiceOut hold one chunk, so longer blocks are split: 600 samples run as
            // 256, 256 and 88.
            const int k = std::min (PitchCorrectorCore::chunkSize, n - done);
            float* l = left + done;
            float* r = right + done;
            for (int i = 0; i < k; ++i)
                pcCore.monoIn[(size_t) i] = (l[i] + r[i]) * 0.5f;
            // Must be set before processChunk, because the analysis compares each frame's level
            // with it and treats quieter frames as unvoiced.
            pcCore.core.gateDb = -50.0f;
            // onFrame runs during the analysis, before any grain of this chunk is rendered, so the
            // shift it writes is in place when the grains look it up.
            pcCore.processChunk (k, params, [this] (PitchShiftCore::Frame& f)
                                 { onFrame (f); });
            for (int i = 0; i < k; ++i)
            {
                float dl, dr;
                // Must run once for every sample, even at full "Mix", because it advances the dry
                // rings. It takes l[i] and r[i] before they are overwritten below.
                pcCore.delayDry (l[i], r[i], dl, dr);
                // Moves 0.2 % of the remaining way per sample, a time constant of about 500
                // samples, so "Mix" changes do not click.
                mixGain += (mixTarget - mixGain) * 0.002f;
                const float voice = pcCore.voiceOut[(size_t) i];
                l[i] = dl + (voice - dl) * mixGain;
                r[i] = dr + (voice - dr) * mixGain;
            }
            done += k;
        }
    }

    State getState() const override
    {
        State s;
        s.chordRoot = live.chordRoot.load();
        s.chordQuality = live.chordQuality.load();
        s.keyRoot = live.keyRoot.load();
        s.keyMinor = live.keyMinor.load();
        s.keyAuto = live.keyAuto.load();
        s.keyInput = live.keyInput.load();
        return s;
    }

private:
    // Written on the audio thread and copied out by getState, hence atomics and no lock.
    struct LiveState
    {
        std::atomic<int32_t> chordRoot { -1 };
        std::atomic<int32_t> chordQuality { 0 };
        std::atomic<int32_t> keyRoot { -1 };
        std::atomic<bool> keyMinor { false };
        std::atomic<bool> keyAuto { false };
        std::atomic<bool> keyInput { false };
    };

    // Turns one analysed frame into a shift: it feeds the key tracker, builds the set of allowed
    // pitch classes, picks a target note, smooths the distance to it and stores the result in
    // shift[0], which renderVoice reads for voice 0.
    void onFrame (PitchShiftCore::Frame& frame)
    {
        float desired = 0.0f;
        if (frame.voiced)
        {
            const float g = frame.note;
            // Frames that the shifter merely holds over a dropout carry confidence 0.3, so this
            // test keeps repeated notes out of the key estimate.
            if (frame.confidence > 0.6f)
                harmony.key.addNote (pitchClass ((int) std::lroundf (g)));

            bool allowed[12] {};
            int tonic = key;
            // Until the tracker has a key, Auto falls back to the manual "Key" and "Scale".
            const bool autoKey = keyAuto && harmony.key.key >= 0;
            if (autoKey)
            {
                tonic = harmony.key.key;
                const auto& type = scaleTypes[harmony.key.minor ? 1 : 0];
                for (int i = 0; i < type.numNotes; ++i)
                    allowed[pitchClass (tonic + type.intervals[i])] = true;
                live.keyRoot.store (tonic, std::memory_order_relaxed);
                live.keyMinor.store (harmony.key.minor, std::memory_order_relaxed);
            }
            else if (scale < 2)
            {
                const auto& type = scaleTypes[(size_t) scale];
                for (int i = 0; i < type.numNotes; ++i)
                    allowed[pitchClass (key + type.intervals[i])] = true;
                live.keyRoot.store (key, std::memory_order_relaxed);
                live.keyMinor.store (scale == 1, std::memory_order_relaxed);
            }
            else
            {
                // Chromatic allows all twelve classes and publishes no root, while tonic still
                // holds "Key" for the Robot style.
                std::fill (allowed, allowed + 12, true);
                live.keyRoot.store (-1, std::memory_order_relaxed);
                live.keyMinor.store (false, std::memory_order_relaxed);
            }
            live.keyAuto.store (autoKey, std::memory_order_relaxed);

            float target;
            if (style == 2)
            {
                // The tonic in one fixed octave: A (9) gives note 57, which is 220 Hz, whatever
                // was sung.
                target = (float) (tonic + 48);
            }
            else
            {
                bool chordTone[12] {};
                const bool haveChord = harmony.chord.root >= 0;
                if (haveChord)
                {
                    const auto& type = chordTypes[(size_t) harmony.chord.quality];
                    for (int i = 0; i < type.numNotes; ++i)
                        chordTone[pitchClass (harmony.chord.root + type.intervals[i])] = true;
                }
                // Stays the result when no note in the window is allowed, because a cost of 1e30
                // does not beat the starting bestCost.
                target = (float) std::lround (g);
                const int lowest = (int) std::floor (g) - 3;
                const int highest = (int) std::ceil (g) + 3;
                float bestCost = 1e30f;
                for (int i = lowest; i <= highest; ++i)
                {
                    const float distance = std::abs ((float) i - g);
                    float cost;
                    // "Both" picks only notes of the key but makes chord tones 0.7 semitones
                    // cheaper. In C major over a C major chord, 62.7 costs 0.7 to D and 1.3 - 0.7
                    // = 0.6 to E, so E wins although D is nearer. Without a chord, every mode uses
                    // the key alone.
                    if (snap == 0 || ! haveChord)
                        cost = allowed[pitchClass (i)] ? distance : 1e30f;
                    else if (snap == 1)
                        cost = chordTone[pitchClass (i)] ? distance : 1e30f;
                    else
                        cost = allowed[pitchClass (i)] ? distance - (chordTone[pitchClass (i)] ? 0.7f : 0.0f) : 1e30f;
                    // The strict comparison gives a tie to the lower note: 61.0 in C major goes to
                    // 60, not 62.
                    if (cost < bestCost)
                    {
                        bestCost = cost;
                        target = (float) i;
                    }
                }
            }
            desired = (target - g) * amount;
            readouts[0].store (g, std::memory_order_relaxed);
            readouts[1].store (target, std::memory_order_relaxed);
            readouts[2].store ((g - target) * 100.0f, std::memory_order_relaxed);
            readouts[3].store (1.0f, std::memory_order_relaxed);
        }
        else
        {
            // Only the voiced flag is cleared; the other readouts keep the values of the last
            // voiced frame.
            readouts[3].store (0.0f, std::memory_order_relaxed);
        }
        // Runs for unvoiced frames too, with desired at 0, so the correction relaxes during a gap
        // and the next note starts its glide from what is left.
        correction += (desired - correction) * retuneCoefficient;
        frame.shift[0] = frame.voiced ? correction : 0.0f;
    }

    std::atomic<double> rate { 48000.0 };
    PitchCorrectorCore pcCore;
    HarmonyTracker harmony;
    std::vector<float> keyMono;
    float correction = 0.0f;
    float mixGain = -1.0f;
    // Block settings derived in processWithKey and read by onFrame, both on the audio thread, so
    // they need no atomics.
    float amount = 1.0f;
    float retuneCoefficient = 1.0f;
    int cachedRange = 1, key = 0, scale = 0, style = 0, snap = 2;
    bool keyAuto = false;
    LiveState live;
};
} // namespace

int createPitchCorrector (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<PitchCorrector> (out);
}
