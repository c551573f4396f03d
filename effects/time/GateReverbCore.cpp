#include "effects/time/GateReverbCore.h"

#include "effects/core/VectorMath.h"
#include "effects/time/TimeDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr std::array<float, GateReverbCore::numLines> lineBaseMs { 23.3f, 29.9f, 37.1f, 41.7f, 48.9f, 54.7f, 61.3f, 67.9f };
constexpr std::array<float, GateReverbCore::numLines> lfoRateHz { 0.08f, 0.137f, 0.194f, 0.251f, 0.308f, 0.365f, 0.422f, 0.479f };
constexpr std::array<float, GateReverbCore::numDiffuserStages> diffuserMs { 4.9f, 7.1f, 10.3f, 13.7f };
constexpr float rightDiffuserScale = 1.09f;

struct EarlyTap
{
    float rightMs, leftMs, gain;
};
constexpr std::array<EarlyTap, 5> earlyTaps { { { 9.7f, 7.1f, 0.8f },
                                                { 16.9f, 13.3f, 0.6f },
                                                { 25.3f, 21.7f, 0.5f },
                                                { 36.7f, 31.9f, 0.35f },
                                                { 47.9f, 43.1f, 0.25f } } };

constexpr std::array<float, 3> modeSizeScale { 0.8f, 1.5f, 0.6f };
constexpr std::array<float, 3> modeEarlyLevel { 0.55f, 0.3f, 0.0f };

// Four-lane vectors (GCC/Clang vector extensions): each lane does exactly the
// scalar float operation, so results are those of the scalar code.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int32_t __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

using dsp::any4; // true when any lane of a comparison result is set

/** The pre-delay ring (of mask + 1 samples) read at four positions, four consecutive
    samples' taps, by linear interpolation: what the one-sample read gives for each. */
inline Float4 readRingFour (const float* line, Float4 pos, uint32_t mask) noexcept
{
    const Int4 lane { 0, 1, 2, 3 };
    const Int4 truncated = __builtin_convertvector(pos, Int4);
    const Int4 fl = truncated + (Int4) (__builtin_convertvector(truncated, Float4) > pos);
    const Float4 frac = pos - __builtin_convertvector(fl, Float4);
    Float4 y0, y1;
    // The four taps are mostly consecutive and inside the ring: then two plain loads
    // read what the gathers would.
    const uint32_t first = (uint32_t) fl[0] & mask;
    if (! any4 (fl != fl[0] + lane) && first + 4 <= mask)
    {
        y0 = load4 (line + first);
        y1 = load4 (line + first + 1);
    }
    else
    {
        for (int l = 0; l < 4; ++l)
        {
            const uint32_t i0 = (uint32_t) fl[l] & mask;
            y0[l] = line[i0];
            y1[l] = line[(i0 + 1) & mask];
        }
    }
    return y0 * (1.0f - frac) + y1 * frac;
}

inline Float4 abs4 (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof (v));
    bits &= 0x7fffffff;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

/** Smallest power of two from 64 that is not below minimum. */
uint32_t powerOfTwoAtLeast (double minimum)
{
    uint32_t n = 64;
    while ((double) n < minimum)
        n <<= 1;
    return n;
}

/** A non-finite value acts as the low end of its range; otherwise clamped. */
float finiteClamp (float v, float lo, float hi) noexcept
{
    return std::isfinite (v) ? std::clamp (v, lo, hi) : lo;
}

/** Exact float equality, so a NaN field never matches and forces a recomputation. */
bool sameParams (const GateReverbCore::Params& a, const GateReverbCore::Params& b) noexcept
{
    return a.mode == b.mode && a.preDelayMs == b.preDelayMs && a.size == b.size && a.decaySeconds == b.decaySeconds
           && a.damping == b.damping && a.diffusion == b.diffusion && a.modulation == b.modulation && a.width == b.width
           && a.loCutHz == b.loCutHz && a.hiCutHz == b.hiCutHz;
}
} // namespace

GateReverbCore::GateReverbCore()
{
    for (auto& d : diffusers)
        d.length = 1;
}

void GateReverbCore::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    for (int i = 0; i < numLines; ++i)
        lfoIncrement[(size_t) i] = (float) (lfoRateHz[(size_t) i] / rate);
    cacheValid = false;

    const uint32_t n1 = powerOfTwoAtLeast (std::ceil (0.26 * rate) + 8.0);
    preL.assign (n1, 0.0f);
    preR.assign (n1, 0.0f);
    preMask = n1 - 1;

    const uint32_t n2 = powerOfTwoAtLeast (std::ceil (0.17 * rate) + 16.0);
    for (auto& line : lines)
        line.assign (n2 + 3, 0.0f); // a copy of the last sample before the first, of the first two after the last
    lineMask = n2 - 1;

    for (int side = 0; side < 2; ++side)
    {
        for (int k = 0; k < numDiffuserStages; ++k)
        {
            auto& d = diffusers[(size_t) (side * numDiffuserStages + k)];
            const float scaledMs = (side == 0 ? 1.0f : rightDiffuserScale) * diffuserMs[(size_t) k];
            d.length = std::max (8, timefx::roundHalfAway ((double) scaledMs * 0.001 * rate));
            d.buffer.assign ((size_t) d.length, 0.0f);
            d.index = 0;
        }
    }

    erOffsets.fill (0.0f);
    float shortest = 1.0e9f;
    for (size_t k = 0; k < earlyTaps.size(); ++k)
    {
        erOffsets[k] = (float) (earlyTaps[k].rightMs * 0.001 * rate);
        erOffsets[5 + k] = (float) (earlyTaps[k].leftMs * 0.001 * rate);
        shortest = std::min ({ shortest, erOffsets[k], erOffsets[5 + k] });
    }
    // A tap at offset d plus a non-negative pre-delay reads no later than d - 1
    // samples back; a chunk of d - 2 samples never reaches its own writes.
    earlyChunkLimit = (int) std::floor (shortest) - 2;
    // The diffusers run across a chunk too: no chunk outgrows the shortest of them.
    for (const auto& d : diffusers)
        earlyChunkLimit = std::min (earlyChunkLimit, d.length);

    reset();
}

void GateReverbCore::reset() noexcept
{
    std::fill (preL.begin(), preL.end(), 0.0f);
    std::fill (preR.begin(), preR.end(), 0.0f);
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& d : diffusers)
        std::fill (d.buffer.begin(), d.buffer.end(), 0.0f);
    preWrite = 0;
    lineWrite = 0;
    dampState.fill (0.0f);
    for (int i = 0; i < numLines; ++i)
        lfoPhase[(size_t) i] = (float) i / (float) numLines;
    loState.fill (0.0f);
    hiState.fill (0.0f);
    force = true;
}

void GateReverbCore::setParams (const Params& p) noexcept
{
    if (! force && cacheValid && sameParams (p, cached))
    {
        if (settled)
            return;

        bool close = std::abs (preTarget - preCurrent) < 0.01f;
        for (int i = 0; i < numLines && close; ++i)
            close = std::abs (lengthTarget[(size_t) i] - lengthCurrent[(size_t) i]) < 0.01f
                    && std::abs (gainTarget[(size_t) i] - gainCurrent[(size_t) i]) < 0.00001f;
        if (close)
        {
            preCurrent = preTarget;
            lengthCurrent = lengthTarget;
            gainCurrent = gainTarget;
            settled = true;
        }
        return;
    }

    settled = false;
    cached = p;
    cacheValid = true;

    // Three owners fill the record; mode and size are clamped here so no owner can
    // index past the mode tables or stretch a line beyond its buffer.
    const int mode = std::clamp ((int) p.mode, 0, 2);
    const float size = finiteClamp (p.size, 0.0f, 1.0f);
    const float decay = std::isfinite (p.decaySeconds) ? std::max (p.decaySeconds, 0.1f) : 0.1f;

    const double t60 = (double) decay * 1.12;
    for (int i = 0; i < numLines; ++i)
    {
        const double lengthSeconds = (double) lineBaseMs[(size_t) i] * modeSizeScale[(size_t) mode] * (size + 0.5) * 0.001;
        gainTarget[(size_t) i] = (float) std::pow (10.0, -3.0 * lengthSeconds / t60);
        lengthTarget[(size_t) i] = (float) (lengthSeconds * rate);
    }

    double cornerHz = 20000.0;
    if (std::isfinite (p.damping) && p.damping >= 0.0f)
        cornerHz = 20000.0 * std::pow (0.06, (double) std::min (p.damping, 1.0f));
    cornerHz = std::min (cornerHz, 0.45 * rate);
    dampCoefficient = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * cornerHz / rate));

    diffuserCoefficient = 0.35f + 0.4f * finiteClamp (p.diffusion, 0.0f, 1.0f) + (mode == 2 ? 0.05f : 0.0f);
    earlyLevel = modeEarlyLevel[(size_t) mode];

    modulationSamples = (float) (finiteClamp (p.modulation, 0.0f, 1.0f) * 0.0012 * rate);
    for (int i = 0; i < numLines; ++i)
        lineDepth[(size_t) i] = (i % 2 == 0 ? 0.6f : 1.0f) * modulationSamples;

    preTarget = (float) (finiteClamp (p.preDelayMs, 0.0f, 200.0f) * 0.001 * rate);
    width = finiteClamp (p.width, 0.0f, 1.0f);

    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    const float rateF = (float) rate;
    loCutCoefficient = 1.0f - std::exp (-twoPi * finiteClamp (p.loCutHz, 20.0f, 1000.0f) / rateF);
    hiCutCoefficient = 1.0f - std::exp (-twoPi * std::min (0.45f * rateF, finiteClamp (p.hiCutHz, 1000.0f, 20000.0f)) / rateF);

    if (force)
    {
        lengthCurrent = lengthTarget;
        gainCurrent = gainTarget;
        preCurrent = preTarget;
        force = false;
    }
}

float GateReverbCore::readPreDelay (const std::vector<float>& line, float delaySamples) const noexcept
{
    const float pos = (float) preWrite - delaySamples;
    const int32_t fl = timefx::floorToInt (pos);
    const float frac = pos - (float) fl;
    // Two's-complement wrap of a negative index, then the mask: never out of bounds.
    const uint32_t i0 = (uint32_t) fl & preMask;
    const uint32_t i1 = (i0 + 1) & preMask;
    return line[i0] * (1.0f - frac) + line[i1] * frac;
}

void GateReverbCore::processSample (float inL, float inR, float& outL, float& outR) noexcept
{
    float l = 0.0f, r = 0.0f;
    processBlock (&inL, &inR, &l, &r, 1);
    outL = l;
    outR = r;
}

void GateReverbCore::processBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    if (n <= 0)
        return;
    if (preL.empty())
    {
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        return;
    }
    const bool early = earlyLevel > 0.0f;
    if (settled)
        early ? runBlock<true, true> (inL, inR, outL, outR, n) : runBlock<true, false> (inL, inR, outL, outR, n);
    else
        early ? runBlock<false, true> (inL, inR, outL, outR, n) : runBlock<false, false> (inL, inR, outL, outR, n);
}

// The state lives in locals across the block, the parameter branches are hoisted
// into the template, and the per-line work runs on four-lane vectors over the
// eight lines. The network's damping, gains and Householder mix are float (its
// lines store float anyway), the mix's sum a tree; everything else is the
// one-sample form's arithmetic in its order.
void GateReverbCore::writeNetworkChunk (float* const* lineData, const float* written, uint32_t from, int m) noexcept
{
    // Four samples of four lines at a time, transposed into each line's run from `from`
    // on (wrapping at the ring's end), then the last samples one by one and the guard copies.
    const uint32_t mask = lineMask;
    const int whole = m & ~3;
    for (int q = 0; q < numLines; q += 4)
    {
        float* const line[4] { lineData[q], lineData[q + 1], lineData[q + 2], lineData[q + 3] };
        for (int k = 0; k < whole; k += 4)
        {
            const float* const row = written + numLines * k + q;
            const Float4 r0 = load4 (row), r1 = load4 (row + numLines), r2 = load4 (row + 2 * numLines), r3 = load4 (row + 3 * numLines);
            const Float4 t0 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
            const Float4 t1 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
            const Float4 t2 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
            const Float4 t3 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);
            const Float4 columns[4] { __builtin_shufflevector (t0, t1, 0, 1, 4, 5), __builtin_shufflevector (t0, t1, 2, 3, 6, 7),
                                      __builtin_shufflevector (t2, t3, 0, 1, 4, 5), __builtin_shufflevector (t2, t3, 2, 3, 6, 7) };
            const uint32_t at = (from + (uint32_t) k) & mask;
            if (at + 4 <= mask + 1)
            {
                for (int l = 0; l < 4; ++l)
                    store4 (line[l] + at, columns[l]);
            }
            else
            {
                for (int l = 0; l < 4; ++l)
                    for (int j = 0; j < 4; ++j)
                        line[l][(at + (uint32_t) j) & mask] = columns[l][j];
            }
        }
    }
    for (int k = whole; k < m; ++k)
        for (int i = 0; i < numLines; ++i)
            lineData[i][(from + (uint32_t) k) & mask] = written[numLines * k + i];
    for (int i = 0; i < numLines; ++i)
    {
        float* const line = lineData[i];
        line[-1] = line[mask];
        line[mask + 1] = line[0];
        line[mask + 2] = line[1];
    }
}

template <bool Settled, bool Early>
void GateReverbCore::runBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    constexpr int N = numLines;
    float* const pl = preL.data();
    float* const pr = preR.data();
    const uint32_t pMask = preMask, lMask = lineMask;
    uint32_t pWrite = preWrite, lWrite = lineWrite;
    float pre = preCurrent;
    const float preGoal = preTarget;

    alignas (16) float phase[N], increment[N], depth[N], length[N], lengthGoal[N], gain[N], gainGoal[N];
    alignas (16) float damp[N];
    float* lineData[N];
    for (int i = 0; i < N; ++i)
    {
        const auto s = (size_t) i;
        phase[i] = lfoPhase[s];
        increment[i] = lfoIncrement[s];
        depth[i] = lineDepth[s];
        length[i] = lengthCurrent[s];
        lengthGoal[i] = lengthTarget[s];
        gain[i] = gainCurrent[s];
        gainGoal[i] = gainTarget[s];
        damp[i] = dampState[s];
        lineData[i] = lines[s].data() + 1; // the line's first sample (its guard copies at -1, n and n + 1)
    }
    const float dampK = dampCoefficient;
    const float g = diffuserCoefficient;
    const float erLevel = earlyLevel;
    const float near = 0.5f + 0.5f * width, far = 0.5f - 0.5f * width;
    const float hiK = hiCutCoefficient, loK = loCutCoefficient;
    Float4 hiV { hiState[0], hiState[1], 0.0f, 0.0f }, loV { loState[0], loState[1], 0.0f, 0.0f };
    Float4 dampV[2] { load4 (damp), load4 (damp + 4) };

    const auto readPre = [pMask] (const float* line, uint32_t write, float delaySamples) noexcept
    {
        const float pos = (float) write - delaySamples;
        const int32_t fl = timefx::floorToInt (pos);
        const float frac = pos - (float) fl;
        const uint32_t i0 = (uint32_t) fl & pMask;
        const uint32_t i1 = (i0 + 1) & pMask;
        return line[i0] * (1.0f - frac) + line[i1] * frac;
    };

    // Samples go in chunks no longer than the shortest early-reflection tap, so the
    // taps of a whole chunk read only samples written before it: their positions,
    // reads and sums (in tap order, from zero, as per sample) run across the chunk
    // four samples at a time before the chunk's samples run one by one.
    // The network's writes wait for the chunk's end too: a chunk is shorter than every
    // line's delay (less its modulation and the cubic's two samples ahead), so its
    // reads find only samples written before it.
    float shortestDelay = 1.0e9f;
    for (int i = 0; i < N; ++i)
        shortestDelay = std::min (shortestDelay, std::min (length[i], lengthGoal[i]) - depth[i]);
    const int networkChunkLimit = shortestDelay > 4.0f ? (int) shortestDelay - 4 : 1;
    const int chunkMax = std::clamp (std::min (earlyChunkLimit, networkChunkLimit), 1, chunkLength);
    for (int c0 = 0; c0 < n; c0 += chunkMax)
    {
        const int m = std::min (chunkMax, n - c0);
        alignas (16) float preAt[chunkLength + 4], erAAt[chunkLength + 4], erBAt[chunkLength + 4];
        {
            float p = pre;
            for (int i = 0; i < m; ++i)
            {
                if constexpr (! Settled)
                    p += (preGoal - p) * 0.001f;
                preAt[i] = p;
            }
            for (int i = m; i < chunkLength + 4; ++i)
                preAt[i] = p;
        }
        if constexpr (Early)
        {
            for (int q = 0; q < m; q += 4)
            {
                const Int4 lane { 0, 1, 2, 3 };
                const Int4 writeAt = ((Int4) { (int32_t) pWrite, (int32_t) pWrite, (int32_t) pWrite, (int32_t) pWrite } + q + lane) & (int32_t) pMask;
                const Float4 writePos = __builtin_convertvector(writeAt, Float4);
                const Float4 preQ = load4 (preAt + q);
                const auto tapRead = [&] (const float* line, float offset) noexcept
                { return readRingFour (line, writePos - (offset + preQ), pMask); };
                // The right channel's five taps into a, the left's into b, each in tap order from zero.
                Float4 a {}, b {};
#pragma GCC unroll 5
                for (size_t k = 0; k < 5; ++k)
                    a += earlyTaps[k].gain * tapRead (pr, erOffsets[k]);
#pragma GCC unroll 5
                for (size_t k = 0; k < 5; ++k)
                    b += earlyTaps[k].gain * tapRead (pl, erOffsets[5 + k]);
                store4 (erAAt + q, a * 0.35f);
                store4 (erBAt + q, b * 0.35f);
            }
        }

        // With at least one sample of pre-delay throughout the chunk, the pre-delay
        // taps never read past the sample being written, so the chunk's inputs can be
        // written first and its taps and diffusers (whose delays are longer than a
        // chunk) run across the chunk, one stage after the other.
        bool blockTaps = preAt[0] >= 1.0f;
        if constexpr (! Settled) // (settled, the pre-delay is the same throughout)
            for (int i = 1; i < m; ++i)
                blockTaps = blockTaps && preAt[i] >= 1.0f;
        alignas (16) float diffLAt[chunkLength + 4], diffRAt[chunkLength + 4];
        if (blockTaps)
        {
            const int firstRun = std::min (m, (int) (pMask + 1 - pWrite)); // then the rest from the ring's start
            std::copy_n (inL + c0, firstRun, pl + pWrite);
            std::copy_n (inR + c0, firstRun, pr + pWrite);
            std::copy_n (inL + c0 + firstRun, m - firstRun, pl);
            std::copy_n (inR + c0 + firstRun, m - firstRun, pr);
            for (int q = 0; q < m; q += 4) // four samples at a time (the arrays have room past m)
            {
                const Int4 lane { 0, 1, 2, 3 };
                const Int4 writeAt = ((Int4) { (int32_t) pWrite, (int32_t) pWrite, (int32_t) pWrite, (int32_t) pWrite } + q + lane) & (int32_t) pMask;
                const Float4 pos = __builtin_convertvector(writeAt, Float4) - load4 (preAt + q);
                store4 (diffLAt + q, readRingFour (pl, pos, pMask));
                store4 (diffRAt + q, readRingFour (pr, pos, pMask));
            }
            for (int k = 0; k < numDiffuserStages * 2; ++k)
            {
                auto& stage = diffusers[(size_t) k];
                float* x = k < numDiffuserStages ? diffLAt : diffRAt;
                float* buffer = stage.buffer.data();
                for (int i = 0; i < m;)
                {
                    const int run = std::min (m - i, stage.length - stage.index);
                    float* b = buffer + stage.index;
                    for (int j = 0; j < run; ++j)
                    {
                        const float d = b[j];
                        const float v = x[i + j] - g * d;
                        b[j] = v;
                        x[i + j] = g * v + d;
                    }
                    stage.index += run;
                    if (stage.index >= stage.length)
                        stage.index = 0;
                    i += run;
                }
            }
        }

        // Over a chunk in which no line's phase reaches 1 or crosses 0.5 and no delay can
        // come near the 4-sample floor, each lane's wrap, half of the period and clamp
        // are known before the chunk: 2 p - 0 is 2 p, and |t| is t or -t.
        alignas (16) float written[N * chunkLength]; // the chunk's line writes, sample by sample
        Float4 phaseV[2] { load4 (phase), load4 (phase + 4) };
        Float4 lengthV[2] { load4 (length), load4 (length + 4) };
        Float4 gainV[2] { load4 (gain), load4 (gain + 4) };
        const Float4 incrementV[2] { load4 (increment), load4 (increment + 4) };
        const Float4 depthV[2] { load4 (depth), load4 (depth + 4) };
        bool steady = true;
        Float4 halfOffset[2], halfSign[2];
        for (int q = 0; q < N; q += 4)
        {
            const Float4 p = load4 (phase + q), inc = load4 (increment + q);
            const Float4 first = p + inc;
            const Float4 bound = p + inc * (float) (m + 1) + 1.0e-4f; // above the chunk's last phase
            Float4 shortest = load4 (length + q);
            if constexpr (! Settled)
                shortest = shortest < load4 (lengthGoal + q) ? shortest : load4 (lengthGoal + q);
            steady = steady && ! any4 (bound >= 1.0f) && ! any4 ((first < 0.5f) != (bound < 0.5f))
                     && ! any4 (shortest - load4 (depth + q) <= 4.5f);
            const Float4 zero {}, two { 2.0f, 2.0f, 2.0f, 2.0f }, one { 1.0f, 1.0f, 1.0f, 1.0f };
            halfOffset[q / 4] = first < 0.5f ? zero : two;
            halfSign[q / 4] = first < 0.5f ? one : -one;
        }

        for (int n1 = 0; n1 < m; ++n1)
        {
            const int n0 = c0 + n1;

            float erA = 0.0f, erB = 0.0f;
            if constexpr (Early)
            {
                erA = erAAt[n1];
                erB = erBAt[n1];
            }

            float diffL = 0.0f, diffR = 0.0f;
            if (blockTaps)
            {
                diffL = diffLAt[n1];
                diffR = diffRAt[n1];
            }
            else
            {
                pl[pWrite] = inL[n0];
                pr[pWrite] = inR[n0];
                diffL = readPre (pl, pWrite, preAt[n1]);
                diffR = readPre (pr, pWrite, preAt[n1]);
                for (int k = 0; k < numDiffuserStages; ++k)
                {
                    auto& left = diffusers[(size_t) k];
                    auto& right = diffusers[(size_t) (k + numDiffuserStages)];
                    const float dl = left.buffer[(size_t) left.index];
                    const float dr = right.buffer[(size_t) right.index];
                    const float vl = diffL - g * dl;
                    const float vr = diffR - g * dr;
                    left.buffer[(size_t) left.index] = vl;
                    right.buffer[(size_t) right.index] = vr;
                    if (++left.index >= left.length)
                        left.index = 0;
                    if (++right.index >= right.length)
                        right.index = 0;
                    diffL = g * vl + dl;
                    diffR = g * vr + dr;
                }
            }

            // The eight lines as two four-lane vectors: LFO, modulated delay, floor and fraction,
            // then the cubic read (the reads themselves are eight scalar gathers).
            Float4 tap[2];
            for (int q = 0; q < 2; ++q)
            {
                if constexpr (! Settled)
                {
                    lengthV[q] += (load4 (lengthGoal + 4 * q) - lengthV[q]) * 0.0004f;
                    gainV[q] += (load4 (gainGoal + 4 * q) - gainV[q]) * 0.002f;
                }
                const Float4 len = lengthV[q];
                Float4 p = phaseV[q] + incrementV[q];
                Float4 delay;
                if (steady)
                {
                    const Float4 t = 2.0f * p - halfOffset[q];
                    const Float4 sine = 4.0f * t * (1.0f - halfSign[q] * t); // the sine has t's sign
                    const Float4 lfo = sine + 0.225f * (sine * (halfSign[q] * sine) - sine);
                    delay = len + lfo * depthV[q];
                }
                else
                {
                    p = p >= 1.0f ? p - 1.0f : p;
                    const Float4 t = p < 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
                    const Float4 sine = 4.0f * t * (1.0f - abs4 (t));
                    const Float4 lfo = sine + 0.225f * (sine * abs4 (sine) - sine);
                    const Float4 x = len + lfo * depthV[q];
                    delay = x < 4.0f ? Float4 { 4.0f, 4.0f, 4.0f, 4.0f } : x;
                }
                phaseV[q] = p;
                const Float4 pos = (float) lWrite - delay;
                const Int4 truncated = __builtin_convertvector(pos, Int4);
                const Int4 fl = truncated + (Int4) (__builtin_convertvector(truncated, Float4) > pos); // true is -1
                const Float4 f = pos - __builtin_convertvector(fl, Float4);
                const Int4 at = (fl & (int32_t) lMask) - 1;

                // Each line's four neighbours are one load (the guard copies stand for the
                // wrapped ones); four lines' neighbours, transposed, are the cubic's four lane vectors.
                Float4 rows[4];
                for (int r = 0; r < 4; ++r)
                    rows[r] = load4 (lineData[4 * q + r] + at[r]);
                const Float4 t0 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
                const Float4 t1 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
                const Float4 t2 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
                const Float4 t3 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
                const Float4 a = __builtin_shufflevector (t0, t1, 0, 1, 4, 5); // the lines' y-1
                const Float4 b = __builtin_shufflevector (t0, t1, 2, 3, 6, 7); // y0
                const Float4 c = __builtin_shufflevector (t2, t3, 0, 1, 4, 5); // y1
                const Float4 d = __builtin_shufflevector (t2, t3, 2, 3, 6, 7); // y2
                const Float4 c1 = 0.5f * (c - a);
                const Float4 c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
                const Float4 c3 = 0.5f * (d - a) + 1.5f * (b - c);
                tap[q] = ((c3 * f + c2) * f + c1) * f + b;
            }

            // Damping and gain in float, four lines a vector; the Householder reflection for
            // N = 8, v - (2/8) * sum, with the sum as a tree (the same in every lane); then
            // the injection, + or - half the diffused input: the signs by line are
            // (+, +, -, -) and (+, -, -, +) for left, right, left, right.
            Float4 v[2];
            for (int q = 0; q < 2; ++q)
            {
                dampV[q] += (tap[q] - dampV[q]) * dampK;
                v[q] = dampV[q] * gainV[q];
            }
            Float4 sum = v[0] + v[1];
            sum += __builtin_shufflevector (sum, sum, 2, 3, 0, 1);
            sum += __builtin_shufflevector (sum, sum, 1, 0, 3, 2);
            const Float4 h = -0.25f * sum;
            const Float4 inject = 0.5f * Float4 { diffL, diffR, diffL, diffR };
            const Float4 signs[2] { { 1.0f, 1.0f, -1.0f, -1.0f }, { 1.0f, -1.0f, -1.0f, 1.0f } };
            for (int q = 0; q < 2; ++q)
                store4 (written + 8 * n1 + 4 * q, v[q] + h + inject * signs[q]);

            // Output: 0.55 (t1 - t3 - t5 + t7) and 0.55 (t0 - t2 + t4 - t6) (lanes 1 and 0, in
            // that order of operations: adding the negated value is subtracting it), the
            // early reflections, width, then the high-cut and low-cut one-poles of both channels.
            const Float4 alternate { 1.0f, -1.0f, 1.0f, -1.0f };
            const Float4 taps = (tap[0] - __builtin_shufflevector (tap[0], tap[0], 2, 3, 0, 1)) + tap[1] * alternate
                                - __builtin_shufflevector (tap[1], tap[1], 2, 3, 0, 1) * alternate;
            const Float4 ba = 0.55f * taps + erLevel * Float4 { erB, erA, 0.0f, 0.0f };
            const Float4 o = near * ba + far * __builtin_shufflevector (ba, ba, 1, 0, 3, 2);
            hiV += hiK * (o - hiV);
            loV += loK * (hiV - loV);
            const Float4 out = hiV - loV;
            outL[n0] = out[0];
            outR[n0] = out[1];

            pWrite = (pWrite + 1) & pMask;
            lWrite = (lWrite + 1) & lMask;
        }
        pre = preAt[m - 1];
        writeNetworkChunk (lineData, written, lWrite - (uint32_t) m, m);
        for (int q = 0; q < 2; ++q)
        {
            store4 (phase + 4 * q, phaseV[q]);
            store4 (length + 4 * q, lengthV[q]);
            store4 (gain + 4 * q, gainV[q]);
        }
    }

    for (int i = 0; i < 2; ++i)
        store4 (damp + 4 * i, dampV[i]);
    preWrite = pWrite;
    lineWrite = lWrite;
    preCurrent = pre;
    for (int i = 0; i < N; ++i)
    {
        const auto s = (size_t) i;
        lfoPhase[s] = phase[i];
        lengthCurrent[s] = length[i];
        gainCurrent[s] = gain[i];
        dampState[s] = damp[i];
    }
    hiState = { hiV[0], hiV[1] };
    loState = { loV[0], loV[1] };
}
