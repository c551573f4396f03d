// "Halo" (type 106): an ambient reverb. Per sample the input passes a
// pre-delay into an eight-line Hadamard tank with slowly modulated lines; a
// shimmer feeds the previous tank output back through Hann-windowed
// two-tap pitch shifters (octave and/or fifth); "Freeze" shuts the input out
// and holds the tail; "Bloom" ducks the wet signal while the input is loud.
// The output stage filters (low cut, high cut, tilt), sets the width, ducks,
// then applies an optional auto-pan and tremolo (free or beat-locked), the
// linear mix and the output gain.
//
// Every value written into the tank passes a soft clipper bounded to +-4
// (transparent below +-2), so the shimmer feedback cannot run away and a
// frozen tail is held; tiny alternating offsets keep the tank out of
// subnormal numbers.

#include "effects/core/Biquad.h"
#include "effects/core/InsertEffect.h"
#include "effects/core/VectorMath.h"
#include "effects/time/LfoWaves.h"
#include "effects/time/NoteDivisions.h"
#include "effects/time/TimeDsp.h"
#include "effects/time/TimeEffects.h"
#include "engine/core/ProgramFlags.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using dsp::any4;
using dsp::Float4;
using dsp::Int4;
using dsp::load4;
using dsp::load4i;
using dsp::store4;

using noteDivisions::choices;

const std::array<ParamInfo, 26> haloParams { {
    { "Size", 0, 100, 62, "%", 0, 0, "SPACE", 0 },
    { "Decay", 0.3f, 30, 3.2f, "s", 3, 1, "SPACE", 0.1f },
    { "Pre-Delay", 0, 250, 40, "ms", 0, 0, "SPACE", 0 },
    { "Shimmer", 0, 3, 1, "", 0, 0, "SHIMMER", 1, "Off|Octave|Fifth|Oct + 5th" },
    { "Shimmer Amount", 0, 100, 35, "%", 0, 0, "SHIMMER", 0 },
    { "Bloom", 0, 100, 62, "%", 0, 0, "BLOOM", 0 },
    { "Bloom Release", 0.1f, 4, 0.8f, "s", 1, 1, "BLOOM", 0.1f },
    { "Freeze", 0, 1, 0, "", 0, 0, "FREEZE", 1, "Off|On" },
    { "Fade", 0.5f, 20, 6, "s", 4, 1, "FREEZE", 0.1f },
    { "Low Cut", 20, 1000, 120, "Hz", 200, 0, "TONE", 0 },
    { "High Cut", 1000, 20000, 9000, "Hz", 6000, 0, "TONE", 0 },
    { "Tilt", -6, 6, 0, "dB", 0, 1, "TONE", 0.1f },
    { "Pan", 0, 1, 0, "", 0, 0, "MOTION", 1, "Off|On" },
    { "Pan Sync", 0, 1, 1, "", 0, 0, "MOTION", 1, "Free|Tempo" },
    { "Pan Rate", 0.05f, 10, 0.5f, "Hz", 1, 2, "MOTION", 0, nullptr, 13, 0 },
    { "Pan Note", 0, 21, 10, "", 0, 0, "MOTION", 1, choices, 13, 1 },
    { "Pan Depth", 0, 100, 45, "%", 0, 0, "MOTION", 0 },
    { "Pan Wave", 0, 5, 0, "", 0, 0, "MOTION", 1, lfoWaves::shapeChoices },
    { "Tremolo", 0, 1, 0, "", 0, 0, "MOTION", 1, "Off|On" },
    { "Tremolo Sync", 0, 1, 1, "", 0, 0, "MOTION", 1, "Free|Tempo" },
    { "Tremolo Rate", 0.05f, 10, 2, "Hz", 2, 2, "MOTION", 0, nullptr, 19, 0 },
    { "Tremolo Note", 0, 21, 7, "", 0, 0, "MOTION", 1, choices, 19, 1 },
    { "Tremolo Depth", 0, 100, 25, "%", 0, 0, "MOTION", 0 },
    { "Width", 0, 200, 100, "%", 0, 0, "OUTPUT", 0 },
    { "Mix", 0, 100, 30, "%", 0, 0, "OUTPUT", 0 },
    { "Out", -12, 12, 0, "dB", 0, 1, "OUTPUT", 0.1f },
} };

constexpr std::array<double, 8> tankBaseSeconds { 0.0237, 0.0293, 0.0341, 0.0397, 0.0449, 0.0503, 0.0569, 0.0629 };
constexpr std::array<double, 8> tankLfoHz { 0.071, 0.093, 0.117, 0.139, 0.083, 0.107, 0.127, 0.151 };
constexpr float octaveRatio = 2.0f;
constexpr float fifthRatio = 1.4983f;
constexpr float twoPiF = 2.0f * std::numbers::pi_v<float>;

/** Bounds a value written into the tank to +-4 so the shimmer feedback cannot run away.
    Transparent up to +-2, then a smooth knee (continuous in value and slope) toward +-4:
    a clipper that also compressed small values (s / (1 + 0.25 |s|)) would take a share
    of the level on every pass and make a frozen tail fade within seconds. */
inline float softClip (float s) noexcept
{
    const float a = std::abs (s);
    if (a <= 2.0f)
        return s;
    const float u = (a - 2.0f) * 0.5f;
    return std::copysign (2.0f + 2.0f * u / (1.0f + u), s);
}

/** The tank LFOs' sines over a run of samples in which no phase wraps: each is
    sin (x0 + d) = sin x0 + cos x0 sin d - sin x0 (1 - cos d) around the run's first
    argument x0, with |d| under 0.01 (sin d to d^3 and 1 - cos d to d^2 leave less
    than 1e-10), the anchors' sine and cosine by dsp::sin4. Within a unit or two in
    the last place of sinf, for a fraction of sin4's cost per sample. */
struct AnchoredSines
{
    static constexpr float maxSpan = 0.01f;

    std::array<Float4, 2> x0 {}, sin0 {}, cos0 {};

    /** Anchors the eight lanes (two quads) at their first arguments. */
    void anchor (const Float4& first, const Float4& second) noexcept
    {
        x0 = { first, second };
        for (size_t q = 0; q < 2; ++q)
        {
            sin0[q] = dsp::sin4 (x0[q]);
            cos0[q] = dsp::sin4 (x0[q] + 0.5f * std::numbers::pi_v<float>);
        }
    }

    /** The sines of quad q's arguments x (within maxSpan of the anchors). */
    Float4 sine (size_t q, Float4 x) const noexcept
    {
        const Float4 d = x - x0[q];
        const Float4 d2 = d * d;
        const Float4 sinD = d - d * d2 * (1.0f / 6.0f);
        return sin0[q] + (cos0[q] * sinD - sin0[q] * (d2 * 0.5f));
    }
};

/** timefx::hadamard8 on the eight values of two vectors: the same butterflies (sums
    and differences of the same pairs), so the same results. */
inline void hadamard8 (Float4& low, Float4& high) noexcept
{
    const auto stage = [] (Float4 x, auto swapped, auto merged)
    {
        const Float4 partner = swapped (x);
        return merged (x + partner, partner - x);
    };
    for (Float4* x : { &low, &high })
    {
        *x = stage (
            *x, [] (Float4 a)
            { return __builtin_shufflevector (a, a, 1, 0, 3, 2); },
            [] (Float4 sum, Float4 difference)
            { return __builtin_shufflevector (sum, difference, 0, 5, 2, 7); });
        *x = stage (
            *x, [] (Float4 a)
            { return __builtin_shufflevector (a, a, 2, 3, 0, 1); },
            [] (Float4 sum, Float4 difference)
            { return __builtin_shufflevector (sum, difference, 0, 1, 6, 7); });
    }
    const Float4 sum = low + high, difference = low - high;
    low = sum;
    high = difference;
}

/** Where a ring of `size` is read at a fractional delay (shorter than the ring) behind
    writeIndex: the index before the position and the fraction to the next (linear
    interpolation). The ring keeps a copy of its first sample after its last, so the
    next is always at i0 + 1. */
struct LinearTap
{
    int i0;
    float frac;

    LinearTap (int size, int writeIndex, float delay) noexcept
    {
        float pos = (float) writeIndex - delay;
        if (pos < 0.0f)
            pos += (float) size;
        // pos is at least 0 here, so truncation is the floor, and it is below size but
        // may round up to it (index 0).
        const int whole = (int) pos;
        frac = pos - (float) whole;
        i0 = whole >= size ? 0 : whole;
    }
};

class Halo final : public InsertEffect
{
public:
    /** A two-tap pitch shifter for both channels: the channels are written and read
        at the same places with the same window weights, so these are worked out once
        per sample for the pair, and the channels share one interleaved ring. */
    struct PitchShifter
    {
        std::vector<float> ring; // left and right interleaved, sample by sample
        int32_t size = 0;
        int32_t write = 0;
        float window = 1.0f;
        float phase = 0.0f;

        /** Before a chunk of m steps at ratio: the window's cosine is anchored at the
            phase of the first step unless the phase wraps within the chunk, and then
            cos (x0 + d) = cos x0 - (sin x0 sin d + cos x0 (1 - cos d)) with |d| under 0.2
            (series to d^5 and d^6, good to 1e-9), within a unit or two in the last place
            of cosf. */
        void anchorWindow (int m, float ratio) noexcept
        {
            const float phaseStep = (ratio - 1.0f) / window;
            const float span = phaseStep * (float) (m + 1);
            windowAnchored = phaseStep >= 0.0f && phase + span < 1.0f && twoPiF * span < 0.2f;
            if (windowAnchored)
            {
                anchorArgument = twoPiF * phase;
                anchorCos = std::cos (anchorArgument);
                anchorSin = std::sin (anchorArgument);
            }
        }

        float windowCosine (float x) const noexcept
        {
            if (! windowAnchored)
                return std::cos (x);
            const float d = x - anchorArgument, d2 = d * d;
            const float sinD = d * (1.0f - d2 * (1.0f / 6.0f - d2 * (1.0f / 120.0f)));
            const float oneMinusCosD = d2 * (0.5f - d2 * (1.0f / 24.0f - d2 * (1.0f / 720.0f)));
            return anchorCos - (anchorSin * sinD + anchorCos * oneMinusCosD);
        }

        std::array<float, 2> step (float xL, float xR, float ratio) noexcept
        {
            ring[2 * (size_t) write] = xL;
            ring[2 * (size_t) write + 1] = xR;
            if (write == 0) // the copy after the last sample
            {
                ring[2 * (size_t) size] = xL;
                ring[2 * (size_t) size + 1] = xR;
            }
            float phase2 = phase + 0.5f;
            if (phase2 >= 1.0f)
                phase2 -= 1.0f;
            const LinearTap a (size, write, (1.0f - phase) * window + 2.0f);
            const LinearTap b (size, write, (1.0f - phase2) * window + 2.0f);
            // Hann windows half a period apart: cos (2 pi phase2) is -cos (2 pi phase).
            const float c = 0.5f * windowCosine (twoPiF * phase);
            const float wa = 0.5f - c, wb = 0.5f + c;
            // Both channels' neighbours in one load: left and right at i0, then at i0 + 1.
            const Float4 pa = load4 (ring.data() + 2 * a.i0), pb = load4 (ring.data() + 2 * b.i0);
            const Float4 ya = pa + (__builtin_shufflevector (pa, pa, 2, 3, 2, 3) - pa) * a.frac;
            const Float4 yb = pb + (__builtin_shufflevector (pb, pb, 2, 3, 2, 3) - pb) * b.frac;
            const Float4 out = wa * ya + wb * yb;
            phase += (ratio - 1.0f) / window;
            phase -= (float) timefx::floorToInt (phase);
            if (phase >= 1.0f)
                phase = 0.0f;
            write = write + 1 >= size ? 0 : write + 1;
            return { out[0], out[1] };
        }

        void clear() noexcept
        {
            std::fill (ring.begin(), ring.end(), 0.0f);
            write = 0;
            phase = 0.0f;
            windowAnchored = false;
        }

        bool windowAnchored = false;
        float anchorArgument = 0.0f, anchorCos = 1.0f, anchorSin = 0.0f;
    };

    ~Halo() override = default;

    int typeCode() const override { return 106; }
    juce::String name() const override { return "Halo"; }
    int numParams() const override { return (int) haloParams.size(); }
    const ParamInfo* paramInfo (int index) const override { return index >= 0 && index < numParams() ? &haloParams[(size_t) index] : nullptr; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn;
        envRise = (float) timefx::timeCoefficient (0.004, rate);
        envFall = (float) timefx::timeCoefficient (0.12, rate);
        bloomRise = (float) timefx::timeCoefficient (0.015, rate);
        c30 = (float) (1.0 - timefx::timeCoefficient (0.03, rate));
        cD = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * 7000.0 / rate));
        cT = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * 1000.0 / rate));
        for (size_t j = 0; j < 8; ++j)
            lfoStep[j] = (float) (tankLfoHz[j] / rate);
        cachedSizeFactor = cachedDecay = std::numeric_limits<float>::quiet_NaN();
        bloomFallMemo = fadeMemo = {};
        preLength = (int32_t) (0.26 * rate) + 4;
        preL.assign ((size_t) preLength, 0.0f);
        preR.assign ((size_t) preLength, 0.0f);
        for (size_t j = 0; j < tank.size(); ++j)
        {
            const int length = (int) (tankBaseSeconds[j] * rate * 2.0 * 1.15) + 8;
            // and a copy of the first sample after the last, then room for a four-sample load there
            tank[j].assign ((size_t) length + 4, 0.0f);
            tankSize[j] = (float) length;
            tankLength[j] = (int32_t) length;
            tankData[j] = tank[j].data();
        }
        for (auto& s : shifters)
        {
            s.window = (float) (0.06 * rate);
            s.size = (int32_t) (2.0f * s.window) + 8;
            s.ring.assign (2 * ((size_t) s.size + 1), 0.0f); // and the copy of the first sample
            s.write = 0;
            s.phase = 0.0f;
        }
        reset();
    }

    void reset() override
    {
        std::fill (preL.begin(), preL.end(), 0.0f);
        std::fill (preR.begin(), preR.end(), 0.0f);
        preWrite = 0;
        for (size_t j = 0; j < tank.size(); ++j)
        {
            std::fill (tank[j].begin(), tank[j].end(), 0.0f);
            tankWrite[j] = 0;
            damp[j] = 0.0f;
            lfoPhase[j] = (float) j / 8.0f;
        }
        for (auto& s : shifters)
            s.clear();
        for (auto& f : lowCut)
            f.reset();
        for (auto& f : highCut)
            f.reset();
        tiltState.fill (0.0f);
        inputEnv = bloomEnv = freezeSwitch = freezeAmount = smoothedPan = 0.0f;
        panAccumulator = tremoloAccumulator = 0.0;
        cachedLowCut = cachedHighCut = -1.0f;
        previousOut = { 0.0f, 0.0f };
        readouts[0].exchange (0.0f);
        readouts[1].exchange (0.0f);
        readouts[2].exchange (0.0f);
    }

    void process (float* left, float* right, int n) override
    {
        if (preL.empty())
            return;

        // ---- tank values for the block
        const float size = std::clamp (timefx::finiteOr (getParam (0), 62.0f), 0.0f, 100.0f);
        const float sf = 0.4f + 1.6f * size / 100.0f;
        const float decay = std::max (0.3f, timefx::finiteOr (getParam (1), 3.2f));
        if (! (sf == cachedSizeFactor) || ! (decay == cachedDecay))
        {
            cachedSizeFactor = sf;
            cachedDecay = decay;
            for (size_t j = 0; j < 8; ++j)
            {
                len[j] = (float) (tankBaseSeconds[j] * rate) * sf;
                gain[j] = std::pow (10.0f, -3.0f * len[j] / (decay * (float) rate));
            }
        }
        const int pd = std::clamp ((int) std::clamp (timefx::finiteOr (getParam (2), 40.0f) * 0.001 * rate, 0.0, 1.0e9), 0, preLength - 2);

        const int shimmerChoice = timefx::roundHalfAway (timefx::finiteOr (getParam (3), 1.0f));
        const int voices = std::clamp (shimmerChoice, 0, 3);
        const bool octaveOn = voices % 2 == 1;
        const bool fifthOn = shimmerChoice >= 2;
        const float voiceScale = shimmerChoice >= 3 ? 0.5f : 1.0f;
        const float shimmerGain = std::clamp (timefx::finiteOr (getParam (4), 0.0f), 0.0f, 100.0f) * 0.01f * 0.5f;
        const bool shimmerRuns = shimmerChoice > 0 && shimmerGain > 0.0f;

        const float bloomFall = bloomFallMemo (std::max (0.1f, timefx::finiteOr (getParam (6), 0.8f)),
                                               [this] (float seconds)
                                               { return (float) timefx::timeCoefficient (seconds, rate); });
        const float bloomAmount = std::clamp (timefx::finiteOr (getParam (5), 0.0f), 0.0f, 100.0f) / 100.0f;
        const float cFade = fadeMemo (std::max (0.5f, timefx::finiteOr (getParam (8), 6.0f)),
                                      [this] (float seconds)
                                      { return (float) (1.0 - timefx::timeCoefficient (seconds, rate)); });
        const float freezeTarget = getParam (7) > 0.5f ? 1.0f : 0.0f;
        const float lfoDepth = (float) (0.0004 * rate) * sf;

        // ---- output-stage values for the block
        const float lowCutHz = getParam (9), highCutHz = getParam (10);
        if (! (lowCutHz == cachedLowCut) || ! (highCutHz == cachedHighCut))
        {
            cachedLowCut = lowCutHz;
            cachedHighCut = highCutHz;
            const auto hp = dsp::rbj::highPass (lowCutHz, rate, 0.7071);
            const auto lp = dsp::rbj::lowPass (std::min ((double) (0.45f * (float) rate), (double) highCutHz), rate, 0.7071);
            for (auto& f : lowCut)
                f.setCoefficients (hp);
            for (auto& f : highCut)
                f.setCoefficients (lp);
        }
        const float tilt = std::clamp (timefx::finiteOr (getParam (11), 0.0f), -6.0f, 6.0f);
        const float tiltLow = tiltLowMemo (tilt, [] (float dB)
                                           { return std::pow (10.0f, -dB / 40.0f); });
        const float tiltHigh = tiltHighMemo (tilt, [] (float dB)
                                             { return std::pow (10.0f, dB / 40.0f); });
        const float width = timefx::finiteOr (getParam (23), 100.0f) * 0.01f;
        const float mix = timefx::finiteOr (getParam (24), 30.0f) * 0.01f;
        const float outGain = outGainMemo (std::clamp (timefx::finiteOr (getParam (25), 0.0f), -12.0f, 12.0f),
                                           [] (float dB)
                                           { return std::pow (10.0f, dB / 20.0f); });

        const bool clockRunning = ProgramFlags::beatClockRunning.load (std::memory_order_relaxed);
        const double beatPosition = ProgramFlags::beatPosition.load (std::memory_order_relaxed);
        const float tempo = ProgramFlags::programTempo.load (std::memory_order_relaxed);
        const double beatStep = std::isfinite (tempo) ? (double) tempo / 60.0 / rate : 0.0;

        const bool panSynced = getParam (13) > 0.5f, tremoloSynced = getParam (19) > 0.5f;
        const bool panRuns = getParam (12) > 0.5f && (! panSynced || clockRunning);
        const bool tremoloRuns = getParam (18) > 0.5f && (! tremoloSynced || clockRunning);
        const auto panWave = lfoWaves::shapeFromParam (getParam (17));
        const float panSmoothing = (panWave == lfoWaves::Shape::square || panWave == lfoWaves::Shape::random) ? 0.002f : 0.1f;
        const float panDepth = timefx::finiteOr (getParam (16), 0.0f) * 0.01f;
        const float tremoloDepth = timefx::finiteOr (getParam (22), 0.0f) * 0.01f;
        const float panBeats = noteDivisions::beatsFromParam (getParam (15));
        const float tremoloBeats = noteDivisions::beatsFromParam (getParam (21));
        const double panIncrement = (double) timefx::finiteOr (getParam (14), 0.5f) / rate;
        const double tremoloIncrement = (double) timefx::finiteOr (getParam (20), 2.0f) / rate;

        // The tank runs a chunk at a time (its LFO sines anchored at the chunk's start
        // unless a phase wraps inside it), then the output stage over the chunk. A chunk
        // is shorter than the shortest line's delay, so its reads find only samples
        // written before it, and its writes wait for the chunk's end, line by line.
        const float lfoSpan = (float) chunkLength * 1.01f;
        const int tankChunk = std::clamp ((int) (len[0] - lfoDepth) - 2, 1, chunkLength);
        const float oneMinusEnvRise = 1.0f - envRise, oneMinusEnvFall = 1.0f - envFall;
        const float oneMinusBloomRise = 1.0f - bloomRise, oneMinusBloomFall = 1.0f - bloomFall;
        for (int c0 = 0; c0 < n; c0 += tankChunk)
        {
            const int m = std::min (tankChunk, n - c0);
            alignas (16) std::array<float, chunkLength> wetL, wetR, duck, xLs, xRs;
            alignas (16) std::array<float, 8 * chunkLength> written; // the chunk's tank writes, sample by sample

            bool anchored = true;
            for (size_t q = 0; q < 8; q += 4)
            {
                const Float4 last = load4 (lfoPhase.data() + q) + load4 (lfoStep.data() + q) * lfoSpan;
                anchored = anchored && ! any4 (last >= 1.0f) && ! any4 (twoPiF * lfoSpan * load4 (lfoStep.data() + q) > AnchoredSines::maxSpan);
            }
            if (anchored)
            {
                Float4 first[2];
                for (size_t q = 0; q < 8; q += 4)
                {
                    Float4 phase = load4 (lfoPhase.data() + q) + load4 (lfoStep.data() + q);
                    phase = phase >= 1.0f ? phase - 1.0f : phase;
                    first[q / 4] = twoPiF * phase;
                }
                sines.anchor (first[0], first[1]);
            }

            // Not frozen and not fading: the freeze terms stay exactly 0 over the chunk, and
            // the line value is its gain times its damped read (the tank never holds -0).
            const bool thawed = freezeTarget == 0.0f && freezeAmount == 0.0f && freezeSwitch == 0.0f;

            if (shimmerRuns)
            {
                if (octaveOn)
                    shifters[0].anchorWindow (m, octaveRatio);
                if (fifthOn)
                    shifters[1].anchorWindow (m, fifthRatio);
            }

            // Pre-delay, the chunk written first (the ring is longer than the longest
            // pre-delay by more than a chunk, so no read of the chunk is overwritten)
            preDelayChunk (left + c0, right + c0, m, pd, xLs.data(), xRs.data());

            const Float4 gains[2] { load4 (gain.data()), load4 (gain.data() + 4) };
            const Int4 lengths[2] { load4i (tankLength.data()), load4i (tankLength.data() + 4) };
            Int4 at[2] { load4i (tankWrite.data()), load4i (tankWrite.data() + 4) };
            Float4 phases[2] { load4 (lfoPhase.data()), load4 (lfoPhase.data() + 4) };
            Float4 damps[2] { load4 (damp.data()), load4 (damp.data() + 4) };
            for (int k = 0; k < m; ++k)
            {
                const float inL = left[c0 + k], inR = right[c0 + k];

                // Envelopes and freeze
                const float level = std::max (std::abs (inR), std::abs (inL));
                inputEnv += (level - inputEnv) * (level > inputEnv ? oneMinusEnvRise : oneMinusEnvFall);
                const float bloomTarget = std::clamp (4.0f * inputEnv, 0.0f, 1.0f) * bloomAmount;
                bloomEnv += (bloomTarget - bloomEnv) * (bloomTarget > bloomEnv ? oneMinusBloomRise : oneMinusBloomFall);
                if (! thawed)
                {
                    freezeSwitch += (freezeTarget - freezeSwitch) * c30;
                    freezeAmount += (freezeTarget - freezeAmount) * (freezeAmount < freezeTarget ? c30 : cFade);
                }
                const float xL = xLs[(size_t) k], xR = xRs[(size_t) k];

                // Shimmer from the previous tank output
                float eL = 0.0f, eR = 0.0f;
                if (shimmerRuns)
                {
                    if (octaveOn)
                    {
                        const auto o = shifters[0].step (previousOut[0], previousOut[1], octaveRatio);
                        eL += o[0] * voiceScale;
                        eR += o[1] * voiceScale;
                    }
                    if (fifthOn)
                    {
                        const auto f = shifters[1].step (previousOut[0], previousOut[1], fifthRatio);
                        eL += f[0] * voiceScale;
                        eR += f[1] * voiceScale;
                    }
                    eL *= shimmerGain;
                    eR *= shimmerGain;
                }

                // Tank reads, the eight lines as two four-lane vectors (LinearTap's
                // arithmetic lane by lane; the reads themselves are scalar)
                Float4 t[2];
                for (size_t q = 0; q < 2; ++q)
                {
                    Float4 phase = phases[q] + load4 (lfoStep.data() + 4 * q);
                    if (! anchored) // an anchored chunk has no phase reaching 1
                        phase = phase >= 1.0f ? phase - 1.0f : phase;
                    phases[q] = phase;
                    const Float4 sine = anchored ? sines.sine (q, twoPiF * phase) : dsp::sin4 (twoPiF * phase);
                    const Float4 delay = load4 (len.data() + 4 * q) + sine * lfoDepth;
                    Float4 pos = __builtin_convertvector(at[q], Float4) - delay;
                    // Every delay is shorter than its line, so one turn back is enough.
                    pos = pos < 0.0f ? pos + load4 (tankSize.data() + 4 * q) : pos;
                    const Int4 whole = __builtin_convertvector(pos, Int4); // pos is at least 0: the floor
                    const Float4 frac = pos - __builtin_convertvector(whole, Float4);
                    // A non-finite position converts to a negative index: read from 0 instead.
                    // pos is below the length but may round up to it, which is index 0.
                    Int4 i0 = whole < 0 ? Int4 {} : whole;
                    i0 = i0 >= lengths[q] ? Int4 {} : i0;
                    // Each line keeps a copy of its first sample after its last, so the two
                    // neighbours are always next to each other and come in one load (with two
                    // more samples, unused).
                    Float4 pairs[4];
                    for (size_t l = 0; l < 4; ++l)
                        pairs[l] = load4 (tankData[4 * q + l] + i0[l]);
                    const Float4 low = __builtin_shufflevector (pairs[0], pairs[1], 0, 4, 1, 5);
                    const Float4 high = __builtin_shufflevector (pairs[2], pairs[3], 0, 4, 1, 5);
                    const Float4 y0 = __builtin_shufflevector (low, high, 0, 1, 4, 5);
                    const Float4 y1 = __builtin_shufflevector (low, high, 2, 3, 6, 7);
                    const Float4 y = y0 + (y1 - y0) * frac;
                    damps[q] += (y - damps[q]) * cD;
                    if (thawed)
                        t[q] = gains[q] * damps[q];
                    else
                        t[q] = (gains[q] + freezeAmount * (0.99995f - gains[q])) * (freezeAmount * y + (1.0f - freezeAmount) * damps[q]);
                }

                // Tank output, 0.35 (t0 - t2 + t4 - t6) and 0.35 (t1 - t3 + t5 - t7)
                const Float4 sums = ((t[0] - __builtin_shufflevector (t[0], t[0], 2, 3, 0, 1)) + t[1]) - __builtin_shufflevector (t[1], t[1], 2, 3, 0, 1);
                const float oL = 0.35f * sums[0];
                const float oR = 0.35f * sums[1];
                previousOut = { oL, oR };

                // Injection and feedback
                const float mm = (xL + eL) * (1.0f - freezeSwitch) * 0.5f;
                const float v = (xR + eR) * (1.0f - freezeSwitch) * 0.5f;
                hadamard8 (t[0], t[1]);
                const Float4 injected { mm, v, mm, v };
                const Float4 offsets { -1.0e-20f, 1.0e-20f, -1.0e-20f, 1.0e-20f };
                for (size_t q = 0; q < 2; ++q)
                {
                    Float4 sq = t[q] * 0.353553f + injected;
                    if (any4 (~(dsp::abs4 (sq) <= 2.0f))) // past the clipper's transparent range (or NaN)
                        for (int l = 0; l < 4; ++l)
                            sq[l] = softClip (sq[l]);
                    store4 (written.data() + 8 * k + 4 * q, sq + offsets);
                    const Int4 next = at[q] + 1;
                    at[q] = next >= lengths[q] ? Int4 {} : next;
                }

                wetL[(size_t) k] = oL;
                wetR[(size_t) k] = oR;
                duck[(size_t) k] = 1.0f - 0.85f * bloomEnv;
            }
            for (size_t q = 0; q < 2; ++q)
            {
                store4 (lfoPhase.data() + 4 * q, phases[q]);
                store4 (damp.data() + 4 * q, damps[q]);
            }
            writeTankChunk (written.data(), m);
            for (size_t q = 0; q < 2; ++q)
                dsp::store4i (tankWrite.data() + 4 * q, at[q]);

            // ---- output stage: filters, tilt, width, bloom ducking, motion, mix
            dsp::Biquad::processChainPair<2> ({ &lowCut[0], &highCut[0] }, { &lowCut[1], &highCut[1] }, wetL.data(), wetR.data(), m);
            float tiltL = tiltState[0], tiltR = tiltState[1];
            for (int k = 0; k < m; ++k)
            {
                const float xL = wetL[(size_t) k], xR = wetR[(size_t) k];
                tiltL += (xL - tiltL) * cT;
                tiltR += (xR - tiltR) * cT;
                wetL[(size_t) k] = tiltL * tiltLow + (xL - tiltL) * tiltHigh;
                wetR[(size_t) k] = tiltR * tiltLow + (xR - tiltR) * tiltHigh;
            }
            tiltState = { tiltL, tiltR };
            if (! panRuns && ! tremoloRuns) // no motion: a loop over plain arrays (vectorised)
            {
                float* const outLeft = left + c0;
                float* const outRight = right + c0;
                for (int k = 0; k < m; ++k)
                {
                    const float mid = (wetL[(size_t) k] + wetR[(size_t) k]) * 0.5f, side = (wetL[(size_t) k] - wetR[(size_t) k]) * 0.5f * width;
                    const float outL = (mid + side) * duck[(size_t) k], outR = (mid - side) * duck[(size_t) k];
                    outLeft[k] = (outLeft[k] * (1.0f - mix) + outL * mix) * outGain;
                    outRight[k] = (outRight[k] * (1.0f - mix) + outR * mix) * outGain;
                }
                continue;
            }
            for (int k = 0; k < m; ++k)
            {
                const int i = c0 + k;
                const float mid = (wetL[(size_t) k] + wetR[(size_t) k]) * 0.5f, side = (wetL[(size_t) k] - wetR[(size_t) k]) * 0.5f * width;
                float outL = (mid + side) * duck[(size_t) k], outR = (mid - side) * duck[(size_t) k];

                if (panRuns)
                {
                    double ph;
                    if (panSynced)
                        ph = ((double) i * beatStep + beatPosition) / panBeats;
                    else
                        ph = (panAccumulator += panIncrement);
                    const float value = lfoWaves::value (panWave, ph, lfoWaves::autoPanSeed);
                    smoothedPan += (value * panDepth - smoothedPan) * panSmoothing;
                    const float theta = (smoothedPan + 1.0f) * (std::numbers::pi_v<float> * 0.25f);
                    outL *= std::numbers::sqrt2_v<float> * std::cos (theta);
                    outR *= std::numbers::sqrt2_v<float> * std::sin (theta);
                }

                if (tremoloRuns)
                {
                    double ph;
                    if (tremoloSynced)
                        ph = ((double) i * beatStep + beatPosition) / tremoloBeats;
                    else
                        ph = (tremoloAccumulator += tremoloIncrement);
                    const auto frac = (float) (ph - (double) timefx::floorToInt (ph));
                    const float g = 1.0f - tremoloDepth * (0.5f - 0.5f * std::sin (twoPiF * frac));
                    outL *= g;
                    outR *= g;
                }

                left[i] = (left[i] * (1.0f - mix) + outL * mix) * outGain;
                right[i] = (right[i] * (1.0f - mix) + outR * mix) * outGain;
            }
        }

        readouts[0].store (bloomEnv, std::memory_order_relaxed);
        readouts[1].store (std::clamp (2.0f * inputEnv, 0.0f, 1.0f), std::memory_order_relaxed);
        readouts[2].store (freezeAmount, std::memory_order_relaxed);
    }

private:
    /** Writes m input samples into the pre-delay rings and reads the m samples pd behind
        them into xL and xR, in at most two runs each. */
    void preDelayChunk (const float* inL, const float* inR, int m, int pd, float* xL, float* xR) noexcept
    {
        const int firstWrite = std::min (m, preLength - preWrite);
        std::copy_n (inL, firstWrite, preL.data() + preWrite);
        std::copy_n (inR, firstWrite, preR.data() + preWrite);
        std::copy_n (inL + firstWrite, m - firstWrite, preL.data());
        std::copy_n (inR + firstWrite, m - firstWrite, preR.data());
        const int readAt = timefx::wrapOnce (preWrite - pd, preLength);
        const int firstRead = std::min (m, preLength - readAt);
        std::copy_n (preL.data() + readAt, firstRead, xL);
        std::copy_n (preR.data() + readAt, firstRead, xR);
        std::copy_n (preL.data(), m - firstRead, xL + firstRead);
        std::copy_n (preR.data(), m - firstRead, xR + firstRead);
        preWrite = preWrite + m >= preLength ? preWrite + m - preLength : preWrite + m;
    }

    /** Four consecutive samples of line j from its index `at` on, wrapping at its end. */
    void writeLineRun (size_t j, int at, const Float4& values, int count) noexcept
    {
        float* const line = tankData[j];
        const int length = tankLength[j];
        if (count == 4 && at + 4 <= length)
        {
            store4 (line + at, values);
            return;
        }
        for (int l = 0; l < count; ++l)
        {
            line[at] = values[l];
            at = at + 1 >= length ? 0 : at + 1;
        }
    }

    /** The chunk's tank writes (eight lines per sample, m samples) into the lines from
        their write indices on, four samples of four lines at a time; then each line's
        copy of its first sample after its last. */
    void writeTankChunk (const float* written, int m) noexcept
    {
        for (size_t q = 0; q < 8; q += 4)
        {
            for (int k = 0; k < m; k += 4)
            {
                const int count = std::min (4, m - k);
                Float4 rows[4] {};
                for (int r = 0; r < count; ++r)
                    rows[r] = load4 (written + 8 * (k + r) + q);
                const Float4 t0 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
                const Float4 t1 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
                const Float4 t2 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
                const Float4 t3 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
                const Float4 columns[4] { __builtin_shufflevector (t0, t1, 0, 1, 4, 5), __builtin_shufflevector (t0, t1, 2, 3, 6, 7),
                                          __builtin_shufflevector (t2, t3, 0, 1, 4, 5), __builtin_shufflevector (t2, t3, 2, 3, 6, 7) };
                for (size_t l = 0; l < 4; ++l)
                {
                    const int start = tankWrite[q + l] + k;
                    writeLineRun (q + l, start >= tankLength[q + l] ? start - tankLength[q + l] : start, columns[l], count);
                }
            }
        }
        for (size_t j = 0; j < 8; ++j)
            tankData[j][tankLength[j]] = tankData[j][0];
    }

    /** The last result of a costly conversion of a block value, worked out again only
        when the value moves. */
    struct Memo
    {
        float input = std::numeric_limits<float>::quiet_NaN(), output = 0.0f;

        template <typename Convert>
        float operator() (float x, Convert&& convert) noexcept
        {
            if (! (x == input))
            {
                input = x;
                output = convert (x);
            }
            return output;
        }
    };

    double rate = 48000.0;
    // per sample rate (set in prepare): envelope, freeze, damping and tilt coefficients, tank LFO steps
    float envRise = 0.0f, envFall = 0.0f, bloomRise = 0.0f, c30 = 0.0f, cD = 0.0f, cT = 0.0f;
    alignas (16) std::array<float, 8> lfoStep {}; // (float) (rate / sample rate)
    // per Size and Decay: the tank lines' delays and gains
    alignas (16) std::array<float, 8> len {}, gain {};
    float cachedSizeFactor = 0.0f, cachedDecay = 0.0f;
    Memo bloomFallMemo, fadeMemo, tiltLowMemo, tiltHighMemo, outGainMemo;
    std::vector<float> preL, preR;
    int32_t preLength = 0, preWrite = 0;
    std::array<std::vector<float>, 8> tank;
    alignas (16) std::array<int32_t, 8> tankWrite {};
    alignas (16) std::array<float, 8> tankSize {}; // each line's length as a float
    alignas (16) std::array<int32_t, 8> tankLength {}; // and as a whole number
    std::array<float*, 8> tankData {}; // each line's samples and the copy of its first (set in prepare)
    alignas (16) std::array<float, 8> damp {}, lfoPhase {};
    std::array<PitchShifter, 2> shifters; // octave, fifth
    std::array<dsp::Biquad, 2> lowCut, highCut;
    std::array<float, 2> tiltState {};
    float inputEnv = 0.0f, bloomEnv = 0.0f, freezeSwitch = 0.0f, freezeAmount = 0.0f, smoothedPan = 0.0f;
    double panAccumulator = 0.0, tremoloAccumulator = 0.0;
    float cachedLowCut = -1.0f, cachedHighCut = -1.0f;
    std::array<float, 2> previousOut {};
    AnchoredSines sines;
    static constexpr int chunkLength = 64; // samples whose LFO sines share an anchor
};
} // namespace

int createHalo (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Halo> (out);
}
