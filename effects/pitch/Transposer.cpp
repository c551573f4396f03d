// Transposer (type code 32): shifts a stereo signal by up to 12 semitones and
// 50 cents either way without changing its duration.
//
// Design: the input is recorded into rings; a grain starts every half window
// and reads the ring at the pitch ratio under a Hann window, four grains at
// most. Each new grain is aligned to the grain it replaces by a normalised
// cross-correlation search (coarse lags on half the points in 32-bit, then a
// fine and a sub-sample search in 64-bit), and the replaced grain's fade-out
// follows a law set by that correlation (amplitude- to power-complementary).
// Fractional read positions go through a Kaiser-windowed sinc, widened by the
// ratio when reading faster than the input. The latency is fixed by the window
// and the rate only; the dry path is delayed by the same amount.

#include "effects/pitch/PitchEffects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The values index transposerParams, so the order here must match the order of its rows; the last
// enumerator sizes that array.
enum Param
{
    pTranspose,
    pFine,
    pWindow,
    pMix,
    pToolbar,
    numTransposerParams
};

// clang-format off
const std::array<ParamInfo, numTransposerParams> transposerParams { {
    { "Transpose", -12.0f, 12.0f, 0.0f, "st", 0.0f, 0, "PITCH", 1.0f, nullptr, -1, 0 },
    { "Fine", -50.0f, 50.0f, 0.0f, "ct", 0.0f, 0, "PITCH", 0.0f, nullptr, -1, 0 },
    { "Window", 20.0f, 100.0f, 50.0f, "ms", 50.0f, 1, "QUALITY", 0.1f, nullptr, -1, 0 },
    { "Mix", 0.0f, 100.0f, 100.0f, "%", 50.0f, 0, "OUTPUT", 0.0f, nullptr, -1, 0 },
    { "Toolbar", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "PITCH", 1.0f, "Off|On", -1, 0 },
} };
// clang-format on

constexpr int kernelTableSize = 3075;
// Fractional read positions are split into 128 steps. Each kernel stores 129 rows, so that row + 1
// exists when the render loop interpolates between neighbours.
constexpr int kernelPhases = 128;
// The widest kernel the clamped ratio can ask for is 2 * ceil (12 * 2.0586) = 50 taps, so a row of
// 52 holds it. This is also the stride between rows.
constexpr int maxTaps = 52;
// One more than the number of grains, so kernelFor finds a slot that no sounding grain reads even
// when every grain holds a different ratio.
constexpr int numKernelSlots = 5;
constexpr int numGrains = 4;

/** The ratio the kernel rows (52 taps) and the copy buffer are sized for. */
const double maxRatio = std::exp2 (12.5 / 12.0);

// Sums the power series of the modified Bessel function of order zero. Each term is the previous
// one times (x / 2k) squared, and the loop ends once a term no longer changes a double. For x = 0
// the first term is 0 and the result is 1.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return sum;
}

/** K(i / 256): a sinc at 0.94 of Nyquist under a Kaiser window (beta 9) over
    12 zero crossings each side. Built once, on first use. */
const std::array<float, kernelTableSize>& transposerKernelTable()
{
    static const auto table = []
    {
        std::array<float, kernelTableSize> t {};
        const double i0Beta = besselI0 (9.0);
        for (int i = 0; i < kernelTableSize; ++i)
        {
            const double x = i / 256.0;
            // Entries from 3072 (x = 12) upwards stay zero, so interpolation at the kernel's edge
            // fades into silence and may read one entry further.
            if (x >= 12.0)
                continue;
            const double y = 0.94 * x;
            // The centre tap would be 0 / 0, so the limit value 1 is used there.
            const double sinc = y == 0.0 ? 1.0 : std::sin (pi * y) / (pi * y);
            const double r = x / 12.0;
            t[(size_t) i] = (float) (0.94 * sinc * besselI0 (9.0 * std::sqrt (1.0 - r * r)) / i0Beta);
        }
        return t;
    }();
    return table;
}

// prepare sizes everything from the sample rate, process records input and mixes the sounding
// grains, and spawnGrain is called from within that loop at the grain interval. Positions are
// absolute sample counts on the scale of writeCount; they are masked only when a ring is read, so
// grains, search and dry path share one time line.
class TransposerEffect final : public InsertEffect
{
public:
    TransposerEffect()
    {
        // Builds the shared table now, so that the first kernelFor call during processing finds it
        // ready.
        transposerKernelTable();
        // Each slot gets its full size of 129 * 52 coefficients here; kernelFor only overwrites
        // them and does not allocate.
        for (auto& k : kernels)
            k.coefficients.assign ((size_t) (kernelPhases + 1) * maxTaps, 0.0f);
    }

    int typeCode() const override { return 32; }
    juce::String name() const override { return "Transposer"; }
    int numParams() const override { return numTransposerParams; }
    const ParamInfo* paramInfo (int index) const override { return &transposerParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    // Rounded up from the fractional target. At 48 kHz and a 50 ms window the target is 2954.93,
    // giving 2955, the same delay a grain at ratio 1 gets from the floor in spawnGrain. The value
    // depends on sampleRate, matchSpan and the radii, which prepare sets.
    int latencySamples() const override { return (int) std::ceil (derive (getParam (pWindow)).targetLatency); }

    void prepare (double newSampleRate, int) override
    {
        const double r = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
        sampleRate = r;
        // Scales the spacing of the comparison points with the rate, so the search costs about the
        // same everywhere: 960 / 2 = 480 points at 48 kHz and 1920 / 4 = 480 at 96 kHz.
        rateFactor = std::max (1, (int) std::lround (r / 48000.0));
        pairStep = 2 * rateFactor;
        maxRadius = std::max (16, (int) std::lround (0.02 * r));
        minRadius = std::min (std::max (16, (int) std::lround (0.01 * r)), maxRadius);
        matchSpan = std::max ((int) std::lround (0.02 * r), 16 * rateFactor);
        matchPoints = matchSpan / pairStep;
        // The ring length is a power of two so that masking with length - 1 wraps a position. At
        // 48 kHz it must cover 19200 samples and becomes 32768.
        int length = 1;
        while (length < 0.4 * r)
            length <<= 1;
        if ((int) ringMono.size() != length)
        {
            ringLeft.assign ((size_t) length, 0.0f);
            ringRight.assign ((size_t) length, 0.0f);
            ringMono.assign ((size_t) length, 0.0f);
        }
        ringMask = length - 1;
        const size_t points = (size_t) matchPoints + 8;
        reference.assign (points, 0.0f);
        candidateFrac.assign (points, 0.0f);
        candidateOffsets.assign (points, 0.0);
        candidateInt.assign (points, 0);
        jitter.assign (points, 0);
        // Room for 2 * lags + 1 scores at the largest radius. At 48 kHz that is 481 scores in 488
        // entries.
        coarseScores.assign ((size_t) (maxRadius / (2 * pairStep)) * 2 + 8, 0.0);
        // Covers the longest match span at a factor just above maxRatio plus the search radius on
        // both sides, so the copy made in alignmentOffset fits for every permitted ratio.
        candidateCopy.assign ((size_t) std::ceil (matchSpan * 2.07493) + 2 * (size_t) maxRadius + 32, 0.0f);
        // A fixed seed gives the same points on every prepare. Point i lies somewhere within its
        // own cell of pairStep samples, so high frequencies do not line up with a regular stride.
        // The offsets rise strictly, and alignmentOffset relies on the last one being the largest.
        uint32_t s = 12345u;
        for (int i = 0; i < matchPoints; ++i)
        {
            s = s * 1664525u + 1013904223u;
            jitter[(size_t) i] = pairStep * i + (int) ((s >> 16) % (uint32_t) pairStep);
        }
        // A full Hann window in 2049 entries, rising to 1 at entry 1024. The extra end entry lets
        // the render loop read i + 1 without a check.
        for (int i = 0; i <= 2048; ++i)
        {
            const double v = std::sin (pi * i / 2048.0);
            hannTable[(size_t) i] = (float) (v * v);
        }
        reset();
    }

    void reset() override
    {
        std::fill (ringLeft.begin(), ringLeft.end(), 0.0f);
        std::fill (ringRight.begin(), ringRight.end(), 0.0f);
        std::fill (ringMono.begin(), ringMono.end(), 0.0f);
        writeCount = 0;
        for (auto& g : grains)
        {
            g.active = false;
            g.kernelSlot = -1;
        }
        // Permitted ratios are positive, so -1 matches no request and forces each kernel to be
        // rebuilt.
        for (auto& k : kernels)
            k.ratio = -1.0;
        lastGrain = 0;
        spawnCounter = 0;
        // Zero differs from every derived length, so the next process call sets spawnInterval
        // again.
        grainLength = 0;
        // A negative value makes the next process call jump to the target latency instead of
        // gliding there.
        currentLatency = -1.0;
    }

    void process (float* left, float* right, int n) override
    {
        if (ringMono.empty())
            return;

        // The kernel rows hold 52 taps, enough for ratios up to 2^(12.5/12):
        // out-of-range or non-finite settings must not widen them further.
        const double semitones = (double) getParam (pTranspose) + (double) getParam (pFine) / 100.0;
        // Both controls at their maximum give 12.5 semitones, a ratio of 2.0586, which is exactly
        // maxRatio. The ratio is read once per call and applies to grains started from then on;
        // sounding grains keep their own rate.
        const double ratio = std::isfinite (semitones) ? std::clamp (std::exp2 (semitones / 12.0), 1.0 / maxRatio, maxRatio) : 1.0;
        const Derived d = derive (getParam (pWindow));
        if (d.grainLength != grainLength)
        {
            grainLength = d.grainLength;
            // Starting a grain every half length makes the Hann rise of one grain and the fall of
            // the previous one add up to 1.
            spawnInterval = grainLength / 2;
        }
        radius = d.radius;
        targetLatency = d.targetLatency;
        if (currentLatency < 0.0)
            currentLatency = targetLatency;
        const float mixParam = getParam (pMix);
        const float mix = std::isfinite (mixParam) ? std::clamp (mixParam / 100.0f, 0.0f, 1.0f) : 1.0f;
        pitchRatio = ratio;

        for (int j = 0; j < n; ++j)
        {
            const int64_t w = writeCount;
            const size_t wi = (size_t) (w & ringMask);
            ringLeft[wi] = left[j];
            ringRight[wi] = right[j];
            ringMono[wi] = (left[j] + right[j]) * 0.5f;

            // The input is stored first because the alignment search may read right up to the
            // newest sample. The counter is 0 after a reset, so the first sample starts a grain.
            if (spawnCounter == 0)
                spawnGrain (w);

            double accL = 0.0, accR = 0.0;
            // Adds up the plain Hann values, not the reshaped gains, as a measure of how many
            // grains overlap.
            float windowSum = 0.0f;
            for (auto& g : grains)
            {
                if (! g.active)
                    continue;
                // Maps the grain's progress onto the table: sample 1200 of 2400 gives x = 1024,
                // the peak.
                const float x = (float) g.played * 2048.0f / (float) g.length;
                const int i = std::min ((int) x, 2047);
                const float t = hannTable[(size_t) i] + (hannTable[(size_t) i + 1] - hannTable[(size_t) i]) * (x - (float) i);
                float gain = t;
                // In the second half the new grain rises with gain fall, and this gain solves
                // gain² + 2b * gain * fall + fall² = 1, which keeps the summed power constant for
                // correlation b. At t = 0.5, b = 1 gives 0.5 (amplitudes add to 1), b = 0 gives
                // 0.866 (powers add to 1). At the peak fall is 0 and the gain is 1 whatever b is,
                // so setting blend there causes no step.
                if (2 * g.played >= g.length)
                {
                    const float b = g.blend;
                    const float fall = 1.0f - t;
                    gain = std::sqrt (std::max (0.0f, 1.0f - (1.0f - b * b) * fall * fall)) - fall * b;
                }
                const double position = g.start + (double) g.played * g.rate;
                const double whole = std::floor (position);
                // Positions can be negative shortly after a reset. The mask still wraps them into
                // the ring, where the cleared samples read as silence.
                const int64_t p = (int64_t) whole;
                float sampleL, sampleR;
                if (g.direct || g.kernelSlot < 0)
                {
                    sampleL = ringLeft[(size_t) (p & ringMask)];
                    sampleR = ringRight[(size_t) (p & ringMask)];
                }
                else
                {
                    const auto& k = kernels[(size_t) g.kernelSlot];
                    const float f = (float) (position - whole) * (float) kernelPhases;
                    // The float product can round up to 128, so the row is capped to keep c1
                    // within the last stored row.
                    const int row = std::min ((int) f, kernelPhases - 1);
                    const float u = f - (float) row;
                    const float* c0 = k.coefficients.data() + (size_t) row * maxTaps;
                    const float* c1 = c0 + maxTaps;
                    // The taps run from p - halfTaps + 1 to p + halfTaps, which must match the
                    // distances used when kernelFor fills a row.
                    const int64_t first = p - k.halfTaps + 1;
                    sampleL = sampleR = 0.0f;
                    for (int q = 0; q < k.taps; ++q)
                    {
                        const float coefficient = c0[q] + (c1[q] - c0[q]) * u;
                        const size_t at = (size_t) ((first + q) & ringMask);
                        sampleL += coefficient * ringLeft[at];
                        sampleR += coefficient * ringRight[at];
                    }
                }
                accL += gain * sampleL;
                accR += gain * sampleR;
                windowSum += t;
                if (++g.played >= g.length)
                    g.active = false;
            }
            float wetL = (float) accL, wetR = (float) accR;
            // Two grains half a length apart sum to 1 and pass unchanged. More overlap, for
            // example when a shorter Window starts grains faster while long ones still sound, is
            // scaled back. Sums below 1 are left alone, so the first grain fades in.
            if (windowSum > 1.0f)
            {
                wetL /= windowSum;
                wetR /= windowSum;
            }

            // The dry delay glides by at most 0.03 samples per sample, so a Window change bends
            // the dry signal slightly instead of clicking. Going from 50 to 100 ms at 48 kHz moves
            // it by about 613 samples and takes about 0.43 s.
            currentLatency += std::clamp (targetLatency - currentLatency, -0.03, 0.03);
            const double delayed = (double) w - currentLatency;
            const double dFloor = std::floor (delayed);
            const int64_t di = (int64_t) dFloor;
            const float u = (float) (delayed - dFloor);
            const float dryL = catmullRom (ringLeft, di, u);
            const float dryR = catmullRom (ringRight, di, u);

            left[j] = dryL * (1.0f - mix) + wetL * mix;
            right[j] = dryR * (1.0f - mix) + wetR * mix;

            // The comparison is >= because a shorter Window can lower spawnInterval below the
            // current count.
            if (++spawnCounter >= spawnInterval)
                spawnCounter = 0;
            ++writeCount;
        }
    }

private:
    // One windowed read through the rings. start is an absolute, possibly fractional input
    // position, played counts output samples, and rate, length and kernelSlot are fixed at the
    // start. Only blend changes later, when the next grain is aligned to this one.
    struct Grain
    {
        double start = 0.0;
        double rate = 1.0;
        int played = 0;
        int length = 2400;
        bool active = false;
        bool direct = false;
        float blend = 1.0f;
        int kernelSlot = -1;
    };

    // Interpolation rows for one ratio, which serves as the cache key. Several grains may share a
    // slot, since the coefficients depend on nothing else.
    struct KernelSlot
    {
        double ratio = -1.0;
        int halfTaps = 12;
        int taps = 24;
        std::vector<float> coefficients;
    };

    struct Derived
    {
        int grainLength;
        int radius;
        double targetLatency;
    };

    /** Grain length, search radius and target latency for a Window value. */
    Derived derive (float windowMs) const noexcept
    {
        double w = std::isfinite (windowMs) ? (double) windowMs : 50.0;
        w = w < 20.0 ? 20.0 : std::min (w, 100.0);
        // Rounding the half and doubling it keeps the length even, so that spawnInterval is
        // exactly half of it.
        const int half = (int) std::lround (w / 1000.0 * sampleRate * 0.5);
        const int y = std::max (256, 2 * half);
        const int scaled = (int) std::lround (0.75 * y);
        const int r = scaled < minRadius ? minRadius : std::min (scaled, maxRadius);
        const double halfY = y / 2.0;
        // The latency must keep every read behind the writer. The terms bound, in turn, a fixed
        // minimum, the search when shifting down, the last kernel taps of a grain read at the
        // highest ratio, and the search when shifting up. At 48 kHz and 50 ms they are 14, 1084.4,
        // 1315.8 and 1992.9; the last wins, and with the radius 960 and 2 spare samples the target
        // is 2954.93.
        const double longest = std::max ({ 14.0, 1.0 + 0.48569 * matchSpan + 0.51431 * halfY, 27.0 + 1.07493 * (halfY - 1.0),
                                           1.0 + 2.07493 * matchSpan });
        return { y, r, r + 2.0 + longest };
    }

    // Cubic through four neighbours that returns ring[d] at u = 0 and ring[d + 1] at u = 1. It
    // reads two samples past d, which the latency covers.
    float catmullRom (const std::vector<float>& ring, int64_t d, float u) const noexcept
    {
        const float x0 = ring[(size_t) ((d - 1) & ringMask)];
        const float x1 = ring[(size_t) (d & ringMask)];
        const float x2 = ring[(size_t) ((d + 1) & ringMask)];
        const float x3 = ring[(size_t) ((d + 2) & ringMask)];
        return x1 + u * ((x2 - x0) * 0.5f + u * ((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3) + u * ((x3 - x0) * 0.5f + 1.5f * (x1 - x2))));
    }

    float monoAt (double position) const noexcept
    {
        const double whole = std::floor (position);
        const int64_t p = (int64_t) whole;
        const float a = ringMono[(size_t) (p & ringMask)];
        const float b = ringMono[(size_t) ((p + 1) & ringMask)];
        return a + (b - a) * (float) (position - whole);
    }

    /** Normalised correlation of the candidate at offset x with the reference,
        over all points, in 64-bit. */
    double fineScore (double x) const noexcept
    {
        double dot = 0.0, energy = 0.0;
        for (int i = 0; i < matchPoints; ++i)
        {
            // Index radius + 2 of the copy is the nominal start, so x may go down to -radius
            // without leaving the array.
            const double position = radius + 2 + x + candidateOffsets[(size_t) i];
            const double whole = std::floor (position);
            const size_t at = (size_t) whole;
            const double frac = position - whole;
            const double v = candidateCopy[at] + (candidateCopy[at + 1] - candidateCopy[at]) * frac;
            dot += v * reference[(size_t) i];
            energy += v * v;
        }
        // Divides by the candidate's energy only. The reference energy is the same for every
        // candidate and is divided out later, when rho is formed. The small constant keeps silence
        // from dividing by zero.
        return dot / std::sqrt (1e-9 + energy);
    }

    // A whole-sample lag leaves the fractional part of each point unchanged, so the offsets split
    // beforehand serve for every lag and only the index moves.
    float coarseScore (int lag) const noexcept
    {
        float dot = 0.0f, energy = 0.0f;
        for (int i = 0; i < matchPoints; i += 2)
        {
            const size_t at = (size_t) (radius + 2 + lag + candidateInt[(size_t) i]);
            const float frac = candidateFrac[(size_t) i];
            const float v = candidateCopy[at] + (candidateCopy[at + 1] - candidateCopy[at]) * frac;
            dot += v * reference[(size_t) i];
            energy += v * v;
        }
        return dot / std::sqrt (1e-9f + energy);
    }

    /** Offset of the new grain's start from its nominal start s0, found by
        correlating with what the last grain would play next; sets the last
        grain's blend. */
    double alignmentOffset (int64_t s0)
    {
        auto& last = grains[(size_t) lastGrain];
        double energy = 1e-9;
        for (int i = 0; i < matchPoints; ++i)
        {
            // last.played is the next sample that grain will play, because spawnGrain runs before
            // the render loop. The reference is therefore its coming output, read at its own rate.
            const float v = monoAt (last.start + (last.played + jitter[(size_t) i]) * last.rate);
            reference[(size_t) i] = v;
            energy += (double) v * v;
        }
        for (int i = 0; i < matchPoints; ++i)
        {
            // The candidate is sampled at the new ratio, so both sides are compared as they will
            // sound, even if the ratio has changed since the last grain.
            const double offset = jitter[(size_t) i] * pitchRatio;
            candidateOffsets[(size_t) i] = offset;
            candidateInt[(size_t) i] = (int) offset;
            candidateFrac[(size_t) i] = (float) (offset - (int) offset);
        }
        const int count = std::min ((int) candidateCopy.size(), candidateInt[(size_t) matchPoints - 1] + 2 * radius + 6);
        const int64_t from = s0 - radius - 2;
        // Unwraps the part of the ring being searched into a flat array, so the score loops index
        // it without masking.
        for (int i = 0; i < count; ++i)
            candidateCopy[(size_t) i] = ringMono[(size_t) ((from + i) & ringMask)];

        // Coarse lags are two pair steps apart. At 48 kHz the step is 4, so a radius of 960 gives
        // lags -240 to 240, stored from index 0 with lag zero at index 240.
        const int step = 2 * pairStep;
        const int lags = radius / step;
        for (int k = -lags; k <= lags; ++k)
            coarseScores[(size_t) (k + lags)] = coarseScore (k * step);
        // Lags outside the range score far below any real value, so a lag at the edge can still
        // count as a local peak.
        const auto scoreAt = [&] (int k)
        { return k < -lags || k > lags ? -1e9 : coarseScores[(size_t) (k + lags)]; };

        double best = scoreAt (0);
        for (int distance = 1; distance <= lags; ++distance)
            for (int k : { -distance, distance })
                if (scoreAt (k) > best + 1e-9)
                    best = scoreAt (k);
        // Periodic input has nearly equal peaks one period apart. Walking outwards from zero and
        // stopping at the first local peak close to the best keeps the grain as near as possible
        // to its nominal time.
        int chosen = 0;
        bool found = false;
        for (int distance = 0; distance <= lags && ! found; ++distance)
            for (int k : { -distance, distance })
            {
                if (found || (distance == 0 && k > 0))
                    continue;
                const double s = scoreAt (k);
                if (s >= best - 0.03 && s >= scoreAt (k - 1) && s >= scoreAt (k + 1))
                {
                    chosen = k;
                    found = true;
                }
            }

        double a = chosen * step;
        double score = fineScore (a);
        for (int d = -(step - 1); d <= step - 1; ++d)
        {
            if (d == 0)
                continue;
            const double x = a + d;
            if (std::abs (x) <= radius)
            {
                const double s = fineScore (x);
                if (s > score + 1e-9)
                {
                    a = x;
                    score = s;
                }
            }
        }
        // Tries one step on each side of the best offset and halves the step from 1 down to 1/32
        // sample. The centre is held during each pair so both sides are measured from the same
        // point.
        for (double h : { 1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125 })
        {
            const double centre = a;
            for (double x : { centre - h, centre + h })
                if (std::abs (x) <= radius)
                {
                    const double s = fineScore (x);
                    if (s > score + 1e-9)
                    {
                        a = x;
                        score = s;
                    }
                }
        }
        // Dividing by the reference's norm as well turns the score into a correlation between -1
        // and 1.
        double rho = score / std::sqrt (energy);
        // Below 0.5 no offset matches well enough to justify moving the grain, so it starts at its
        // nominal place and the fade uses the correlation found there. A negative value is clamped
        // to 0, the power-complementary law.
        if (rho < 0.5)
        {
            a = 0.0;
            rho = fineScore (0.0) / std::sqrt (energy);
        }
        last.blend = (float) std::clamp (rho, 0.0, 1.0);
        return a;
    }

    void spawnGrain (int64_t w)
    {
        int slot = -1;
        for (int i = 0; i < numGrains && slot < 0; ++i)
            if (! grains[(size_t) i].active)
                slot = i;
        // With every grain sounding, the one that has played the most samples is replaced.
        if (slot < 0)
        {
            slot = 0;
            for (int i = 1; i < numGrains; ++i)
                if (grains[(size_t) i].played > grains[(size_t) slot].played)
                    slot = i;
        }

        // Centres the grain on the latency: halfway through, it reads exactly grainLength / 2 *
        // ratio past its start, which is targetLatency behind the writer at any ratio, apart from
        // the floor. With ratio 2 and length 2400 it starts 1200 samples earlier than at ratio 1
        // and has caught up by the middle.
        const int64_t s0 = (int64_t) std::floor ((1.0 - pitchRatio) * grainLength / 2.0 + (double) w - targetLatency);
        double offset = 0.0;
        auto& last = grains[(size_t) lastGrain];
        // Alignment must finish before the fields of the chosen slot are overwritten, since it
        // reads the previous grain. A grain that has already ended needs no crossfade, so the
        // offset stays 0.
        if (last.active)
        {
            // With both grains at ratio 1 the search is skipped and the amplitude law is used;
            // grains reading the same positions then add up to a plain delay.
            if (last.played >= 3 && ! (pitchRatio == 1.0 && last.rate == 1.0))
                offset = alignmentOffset (s0);
            else
                last.blend = 1.0f;
        }

        auto& g = grains[(size_t) slot];
        g.start = (double) s0 + offset;
        g.rate = pitchRatio;
        g.played = 0;
        g.length = grainLength;
        g.blend = 1.0f;
        // s0 is a whole number, so at ratio 1 without an offset every read falls on a stored
        // sample and needs no interpolation.
        g.direct = pitchRatio == 1.0 && offset == 0.0;
        g.active = true;
        // Cleared before kernelFor runs, so a slot held by the replaced grain does not count as in
        // use.
        g.kernelSlot = -1;
        lastGrain = slot;
        if (! g.direct)
            g.kernelSlot = kernelFor (pitchRatio);
    }

    int kernelFor (double ratio)
    {
        for (int i = 0; i < numKernelSlots; ++i)
            if (kernels[(size_t) i].ratio == ratio)
                return i;
        // Takes the first slot that no active grain refers to. Rewriting one in use would change
        // the coefficients of a grain in mid-flight.
        int slot = 0;
        for (int i = 0; i < numKernelSlots; ++i)
        {
            bool used = false;
            for (const auto& g : grains)
                used = used || (g.active && g.kernelSlot == i);
            if (! used)
            {
                slot = i;
                break;
            }
        }
        auto& k = kernels[(size_t) slot];
        // Above ratio 1 the kernel is stretched by the ratio, which lowers its cutoff so that
        // content pushed past Nyquist by the faster read is filtered out. Ratio 2 gives 48 taps;
        // ratio 1 and below use 24.
        const double widen = std::max (ratio, 1.0);
        k.ratio = ratio;
        k.halfTaps = std::min ((int) std::ceil (12.0 * widen), maxTaps / 2);
        k.taps = 2 * k.halfTaps;
        const auto& table = transposerKernelTable();
        for (int row = 0; row <= kernelPhases; ++row)
        {
            float* c = k.coefficients.data() + (size_t) row * maxTaps;
            double sum = 0.0;
            for (int q = 0; q < k.taps; ++q)
            {
                // Distance from tap q to the read point row / 128 past sample p, measured in
                // stretched units so that it indexes the shared table.
                const double x = std::abs ((q + 1 - k.halfTaps) - row / (double) kernelPhases) / widen;
                const double y = std::min (x, 12.0) * 256.0;
                const int index = std::min ((int) y, kernelTableSize - 2);
                const double frac = y - index;
                const double value = (table[(size_t) index] + (table[(size_t) index + 1] - table[(size_t) index]) * frac) / widen;
                c[q] = (float) value;
                sum += value;
            }
            // Scales each row to sum to 1. Otherwise the gain would vary slightly with the
            // fractional position and modulate the sound.
            if (sum != 0.0)
                for (int q = 0; q < k.taps; ++q)
                    c[q] = (float) (c[q] / sum);
        }
        return slot;
    }

    double sampleRate = 48000.0;
    std::vector<float> ringLeft, ringRight, ringMono;
    std::array<float, 2049> hannTable {};
    std::vector<float> reference, candidateFrac, candidateCopy;
    std::vector<double> coarseScores, candidateOffsets;
    std::vector<int> candidateInt, jitter;
    int64_t ringMask = 0;
    int rateFactor = 1, pairStep = 2, maxRadius = 960, minRadius = 480, matchSpan = 960, matchPoints = 480;
    int64_t writeCount = 0;
    std::array<Grain, numGrains> grains;
    std::array<KernelSlot, numKernelSlots> kernels;
    int lastGrain = 0, spawnInterval = 1200, spawnCounter = 0, grainLength = 0;
    double currentLatency = -1.0;

    // Per-block derived values.
    double pitchRatio = 1.0, targetLatency = 0.0;
    // Search reach in samples either side of the nominal start: 0.75 of the grain length, held
    // between minRadius and maxRadius by derive. At 48 kHz a 20 ms window gives 720 and a 50 ms
    // window 960.
    int radius = 480;
};
} // namespace

// Has external linkage so other source files can create the effect while its class stays inside
// the unnamed namespace.
int createTransposerEffect (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<TransposerEffect> (out);
}
