/*
 * Detects the pitch of a mono input and renders shifted voices by overlap-adding grains of it.
 * Input fills a full-rate ring and a low-passed, decimated one; analyseFrame measures a period
 * from both and stores a Frame, whose shift the owner may then set. synthesiseChunk places marks
 * one period apart, lays grains cut around them at the shifted spacing, and reads out the sum
 * divided by its window weight, one latency behind the input. prepare must come first because it
 * sizes the rings, and a chunk's input must be pushed and analysed before it is synthesised.
 */
#include "effects/pitch/PitchShiftCore.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
constexpr double pi = 3.14159265358979323846;
// A lag is a candidate while its cmnd is at most dMin plus the margin and not above the ceiling:
// dMin 0.05 gives a limit of 0.30, and dMin 0.20 gives 0.40, not 0.45.
constexpr float candidateMargin = 0.25f;
constexpr float candidateCeiling = 0.4f;
constexpr float voicedThreshold = 0.25f;

// Ring sizes are powers of two so that a bit mask can replace the modulo, which also wraps
// negative positions correctly. An exact power is returned unchanged.
int64_t nextPowerOfTwo (int64_t atLeast)
{
    int64_t size = 1;
    while (size < atLeast)
        size <<= 1;
    return size;
}

/** Sum over j < n of (a[j] - b[j])^2, in four interleaved partial sums so the
    additions do not wait on each other (and pair up into two-lane operations).
    Each term is exact in double (the inputs are widened floats), so the result
    differs from a single running sum only in the last bits of the double. */
double squaredDifference (const double* a, const double* b, int n) noexcept
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        const double d0 = a[j] - b[j], d1 = a[j + 1] - b[j + 1], d2 = a[j + 2] - b[j + 2], d3 = a[j + 3] - b[j + 3];
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
    }
    for (; j < n; ++j)
    {
        const double d = a[j] - b[j];
        s0 += d * d;
    }
    return (s0 + s1) + (s2 + s3);
}

/** For every lag tau in 1..maxLag, d[tau] += squaredDifference (x + window, x + window + tau, n)
    - squaredDifference (x, x + tau, n), computed as (d[tau] - leaving) + entering.
    Four lags at a time, in the lanes of two vectors sharing each a[j]; each lane
    does squaredDifference's operations in its order (the same four partial sums,
    the same tail and the same final pairing), so every d[tau] is the same to the
    bit. */
void slideDifferenceSums (double* d, const double* x, int window, int n, int maxLag) noexcept
{
    using Double2 = double __attribute__ ((vector_size (16)));
    struct Lanes
    {
        Double2 low, high; // lags tau, tau + 1 and tau + 2, tau + 3
    };
    // Copied with memcpy because b + j is not aligned for a vector in general.
    const auto load = [] (const double* p)
    {
        Lanes v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    };
    const auto square = [] (double a, const Lanes& b)
    {
        const Double2 low = a - b.low, high = a - b.high;
        return Lanes { low * low, high * high };
    };
    const auto add = [] (Lanes& s, const Lanes& t)
    {
        s.low += t.low;
        s.high += t.high;
    };
    const auto sum = [&] (const double* a, const double* b)
    {
        Lanes s0 {}, s1 {}, s2 {}, s3 {};
        int j = 0;
        for (; j + 4 <= n; j += 4)
        {
            add (s0, square (a[j], load (b + j)));
            add (s1, square (a[j + 1], load (b + j + 1)));
            add (s2, square (a[j + 2], load (b + j + 2)));
            add (s3, square (a[j + 3], load (b + j + 3)));
        }
        for (; j < n; ++j)
            add (s0, square (a[j], load (b + j)));
        return Lanes { (s0.low + s1.low) + (s2.low + s3.low), (s0.high + s1.high) + (s2.high + s3.high) };
    };
    int tau = 1;
    // Whole groups of four lags run here and the rest below: maxLag 10 gives 1..4, 5..8, then 9
    // and 10 singly.
    for (; tau + 3 <= maxLag; tau += 4)
    {
        // The furthest sample read is x[window + maxLag + n - 1], so x must hold window + maxLag +
        // n samples. That is exactly the frame plus the shift that analyseFrame copies.
        const Lanes leaving = sum (x, x + tau), entering = sum (x + window, x + window + tau);
        const Lanes old = load (d + tau);
        const Lanes updated { (old.low - leaving.low) + entering.low, (old.high - leaving.high) + entering.high };
        std::memcpy (d + tau, &updated, sizeof (updated));
    }
    for (; tau <= maxLag; ++tau)
        d[tau] = d[tau] - squaredDifference (x, x + tau, n) + squaredDifference (x + window, x + window + tau, n);
}

// The period is in full-rate samples and 440 Hz is note 69: a period of 100 at 48000 Hz is 480 Hz,
// about note 70.5.
float noteOfPeriod (double sampleRate, double period)
{
    return (float) (12.0 * std::log2 (sampleRate / period / 440.0) + 69.0);
}
} // namespace

// Output trails input by this much because a mark needs input past its own position and grains
// reach up to 1.35 longest periods either side of their centre. At 48000 Hz with a lowest pitch of
// 90 Hz the period is 534, so the result is 1496 + 32 = 1528.
int PitchShiftCore::latencyFor (double rate, int index) noexcept
{
    const int lowest = (int) rangeLowestHz[(size_t) std::clamp (index, 0, numRanges - 1)];
    const double longestPeriod = std::ceil (rate / lowest);
    return (int) std::ceil (longestPeriod * 2.8) + 32;
}

void PitchShiftCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    // The rings are sized once for a 55 Hz period, so setRange can change the range without
    // allocating. At 48000 Hz this is 873, and twelve of them round up to an input ring of 16384.
    ringBase = (int) std::ceil (sampleRate / 55.0);
    // Brings the pitch search to roughly 12 kHz: 48000 Hz gives 4, and 44100 Hz also rounds to 4,
    // for a decimated rate of 11025.
    decimation = std::max (1, (int) std::lround (sampleRate / 12000.0));
    decimatedRate = sampleRate / decimation;
    hop = std::max (64, (int) std::lround (sampleRate * 0.0027));

    const int64_t inputSize = nextPowerOfTwo (std::max<int64_t> (1024, 12 * (int64_t) ringBase));
    inputRing.assign ((size_t) inputSize, 0.0f);
    inputMask = inputSize - 1;
    decimatedRing.assign (decimatedSize, 0.0f);
    frameDouble.assign (decimatedSize, 0.0);
    differenceSums.assign (decimatedSize, 0.0);
    extendedFrame.assign (decimatedSize + 64, 0.0);
    cmnd.assign (decimatedSize, 0.0f);
    frames.assign (numFrames, Frame {});
    marks.assign (numMarks, Mark {});

    const int64_t voiceSize = nextPowerOfTwo (std::max<int64_t> (1024, 10 * (int64_t) ringBase));
    voiceMask = voiceSize - 1;
    for (auto& v : voices)
    {
        v.accum.assign ((size_t) voiceSize, 0.0f);
        v.weight.assign ((size_t) voiceSize, 0.0f);
    }

    // Half a Hann window, from 1 at the grain's centre down to 0 at index 1024. Grains look it up
    // by distance from the centre, so one half serves both sides.
    for (int i = 0; i < 1024; ++i)
        grainWindow[(size_t) i] = (float) (0.5 * (1.0 + std::cos (pi * i / 1024.0)));
    grainWindow[1024] = 0.0f;

    // Comes last because it resets, which fills the rings allocated above.
    setRange (1);
}

void PitchShiftCore::setRange (int index)
{
    rangeIndex = std::clamp (index, 0, numRanges - 1);
    maxPeriod = (int) std::ceil (sampleRate / rangeLowestHz[(size_t) rangeIndex]);
    // The shortest period corresponds to 1000 Hz, 48 samples at 48000 Hz, and is never below 8
    // samples.
    minPeriod = std::max (8, (int) (sampleRate / 1000.0));
    unvoicedSpacing = (int) std::lround (sampleRate * 0.006);
    latency = latencyFor (sampleRate, rangeIndex);
    // The frame must fit the decimated ring and the scratch arrays.
    maxLag = std::min ((int) std::ceil ((double) maxPeriod / decimation) + 2, decimatedSize / 2 - 2);
    // Comparing window samples with those up to maxLag later needs window + maxLag samples, hence
    // the frame length of twice maxLag.
    window = maxLag;
    frameLength = 2 * maxLag;
    // Half a frame in full-rate samples: the distance from the newest input back to the centre of
    // the frame, which frameForPosition uses to match a position to its frame.
    frameDelay = (int64_t) maxLag * decimation;
    reset();
}

void PitchShiftCore::reset()
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (decimatedRing.begin(), decimatedRing.end(), 0.0f);
    for (auto& f : frames)
        f = Frame {};
    for (auto& v : voices)
    {
        std::fill (v.accum.begin(), v.accum.end(), 0.0f);
        std::fill (v.weight.begin(), v.weight.end(), 0.0f);
        v.active = false;
        v.synthTime = 0.0;
        v.markHint = 0;
        v.readPos = 0;
        v.lastShift = 0.0f;
        v.lastVoiced = false;
    }
    inputCount = 0;
    decimatedCount = 0;
    decimatedFill = 0;
    // No valid sums exist after a reset, so the next frame that reaches the difference function
    // computes it in full.
    differenceSumsAt = -1;
    framesSinceExact = 0;
    decimationPhase = 0;
    for (auto& s : antiAlias)
        s.s1 = s.s2 = 0.0;
    computeAntiAlias();

    medianCount = 0;
    medianIndex = 0;
    unvoicedRun = 0;
    lastVoiced = false;
    holdCount = 0;
    jumpCount = 0;
    tracking = false;
    trackMismatch = 0;
    lastPeriod = 0.0f;
    lastNote = 0.0f;
    trackNote = 0.0f;

    // One unvoiced mark at position 0 seeds the chain, since placeGrains always steps on from a
    // previous mark. Before prepare there is no ring to seed.
    if (! marks.empty())
    {
        marks[0] = Mark { 0, (float) unvoicedSpacing, false };
        markCount = 1;
    }
}

void PitchShiftCore::computeAntiAlias() noexcept
{
    // The cutoff stays below half the decimated rate, so content that would fold back is
    // attenuated: 4800 Hz for a decimated rate of 12000.
    const double cutoff = std::min (0.45 * sampleRate, 0.4 * decimatedRate);
    const double w0 = 2.0 * pi * cutoff / sampleRate;
    const double cosW = std::cos (w0);
    const double sinW = std::sin (w0);
    // The two sections share the cutoff and differ only in damping; pushInput runs them in series.
    const double divisors[2] { 1.0824, 2.6132 };
    for (int i = 0; i < 2; ++i)
    {
        const double alpha = sinW / divisors[i];
        const double a0 = 1.0 + alpha;
        auto& s = antiAlias[i];
        s.b0 = s.b2 = (1.0 - cosW) / 2.0 / a0;
        s.b1 = (1.0 - cosW) / a0;
        s.a1 = -2.0 * cosW / a0;
        s.a2 = (1.0 - alpha) / a0;
    }
}

void PitchShiftCore::pushInput (const float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        inputRing[(size_t) ((inputCount + i) & inputMask)] = x;
        double y = x;
        if (decimation > 1)
        {
            // The filters run on every input sample, although only one result in decimation is
            // kept; skipping samples here would change their response.
            for (auto& s : antiAlias)
            {
                const double in = y;
                y = s.b0 * in + s.s1;
                s.s1 = s.b1 * in - s.a1 * y + s.s2;
                s.s2 = s.b2 * in - s.a2 * y;
            }
        }
        // The phase survives between calls, so chunk lengths need not be multiples of decimation.
        if (++decimationPhase >= decimation)
        {
            decimatedRing[(size_t) (decimatedCount & (decimatedSize - 1))] = (float) y;
            ++decimatedCount;
            decimatedFill = std::min (decimatedFill + 1, decimatedSize);
            decimationPhase = 0;
        }
    }
    inputCount += n;
}

// Copies n samples from an absolute position in two runs, split where the ring wraps. n must not
// exceed decimatedSize, and the caller must ask only for samples still in the ring.
void PitchShiftCore::readDecimated (int64_t start, int n, double* out) const noexcept
{
    const int first = (int) (start & (decimatedSize - 1));
    const int run = std::min (n, decimatedSize - first);
    const float* ring = decimatedRing.data();
    for (int j = 0; j < run; ++j)
        out[j] = (double) ring[first + j];
    for (int j = run; j < n; ++j)
        out[j] = (double) ring[j - run];
}

// Bridges short dropouts: up to six frames in a row repeat the last period and note as voiced,
// then the frame is left unvoiced. The low confidence lets owners tell a held frame from a
// measured one.
void PitchShiftCore::writeHeld (Frame& r) noexcept
{
    if (lastVoiced && holdCount <= 5)
    {
        ++holdCount;
        r.voiced = true;
        r.period = lastPeriod;
        r.confidence = 0.3f;
        r.note = lastNote;
        return;
    }
    writeUnvoiced();
}

void PitchShiftCore::writeUnvoiced() noexcept
{
    lastVoiced = false;
    // The fourth unvoiced frame in a row empties the median history, so a shorter gap keeps it and
    // a new phrase is not compared with old periods.
    if (unvoicedRun++ >= 3)
        medianCount = 0;
}

// Measures one frame: level gate, difference function, choice among candidate lags, refinement at
// the full rate, then guards against octave jumps and outliers. Failing to find a period ends in
// writeHeld, while too little input or a low level goes straight to unvoiced.
float PitchShiftCore::analyseFrame() noexcept
{
    const int64_t frameNumber = inputCount / hop;
    Frame& r = frameAt (frameNumber);
    r = Frame {};
    // Frames live in a ring, and this number lets frameForPosition tell the frame it wants from an
    // older one in the same slot.
    r.index = frameNumber;

    if (decimatedFill < frameLength)
    {
        differenceSumsAt = -1;
        writeUnvoiced();
        return r.note;
    }

    double* fd = frameDouble.data();
    readDecimated (decimatedCount - frameLength, frameLength, fd);
    double sumSquares = 0.0;
    for (int j = 0; j < frameLength; ++j)
        sumSquares += fd[j] * fd[j];
    const double rms = std::sqrt (sumSquares / frameLength);
    r.rms = (float) rms;
    // Written as a negated comparison so that a NaN level also counts as too quiet. The 1e-9 keeps
    // the logarithm finite: digital silence reads -180 dB.
    if (! (20.0 * std::log10 (rms + 1e-9) >= gateDb))
    {
        differenceSumsAt = -1;
        writeUnvoiced();
        return r.note;
    }

    // The difference function. From one frame to the next the window moves by the few
    // decimated samples that arrived, so it is updated: the terms that left the window
    // are taken off and those that entered are added (each term is exact in double, so
    // the sums drift only by the rounding of those additions); every 32nd frame, and
    // whenever the previous frame's sums are missing or too far back, it is computed
    // afresh.
    double* d = differenceSums.data();
    // Decimated samples that arrived since the sums were taken, 32 or 33 per frame at 48000 Hz,
    // where the hop is 130 and the decimation 4.
    const int64_t shift = decimatedCount - differenceSumsAt;
    const bool slide = differenceSumsAt >= 0 && shift >= 1 && shift <= 64 && framesSinceExact < 32
                       && (int64_t) frameLength + shift <= (int64_t) decimatedSize;
    if (slide)
    {
        double* ext = extendedFrame.data();
        // This is where the previous frame began, so the copy starts with the samples leaving the
        // window and ends with those entering it.
        const int64_t first = decimatedCount - frameLength - shift;
        const int length = frameLength + (int) shift;
        readDecimated (first, length, ext);
        slideDifferenceSums (d, ext, window, (int) shift, maxLag);
        ++framesSinceExact;
    }
    else
    {
        for (int tau = 1; tau <= maxLag; ++tau)
            d[tau] = squaredDifference (fd, fd + tau, window);
        framesSinceExact = 0;
    }
    differenceSumsAt = decimatedCount;

    // Cumulative mean normalised difference.
    cmnd[0] = 1.0f;
    double runningSum = 0.0;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        runningSum += d[tau];
        // Divides each difference by the mean of all differences up to that lag: d = 4, 2 gives 2
        // * 2 / 6, about 0.67, at lag 2. Without it, the small differences at very short lags
        // would look like periods.
        cmnd[(size_t) tau] = runningSum > 1e-12 ? (float) (d[tau] * tau / runningSum) : 1.0f;
    }

    const int tauMin = std::max (2, (int) (decimatedRate / 1000.0));
    int bestLag = -1;
    float dMin = 1e30f;
    for (int tau = tauMin; tau < maxLag; ++tau)
        if (cmnd[(size_t) tau] < dMin)
        {
            dMin = cmnd[(size_t) tau];
            bestLag = tau;
        }

    // The negation also rejects a NaN minimum. Such frames may still be held as voiced by
    // writeHeld.
    if (bestLag < 0 || ! (dMin < voicedThreshold))
    {
        writeHeld (r);
        return r.note;
    }

    auto noteOfLag = [this] (int tau)
    { return noteOfPeriod (sampleRate, (double) decimation * tau); };

    // The depth of a candidate (for its score, the near-best lag and the
    // far-from-best penalty) is judged at the full rate (at the cmnd's
    // parabolic vertex when there is no decimation), not at the integer
    // decimated lag: at high pitches the decimated lag nearest one period can
    // sit visibly above zero while a multiple of the period happens to land on
    // an integer lag, and the raw values would then prefer the multiple.
    const int64_t fullStart = inputCount - (int64_t) decimation * frameLength;
    // Squared difference over energy at the full rate, using every second sample: 0 for an exact
    // repeat and about 1 for unrelated signals. The tiny start value of den avoids 0 / 0.
    auto fullRateError = [this, fullStart] (int k, int length)
    {
        double num = 0.0, den = 1e-12;
        for (int l = 0; l < length; l += 2)
        {
            const double a = inputAt (fullStart + l);
            const double b = inputAt (fullStart + k + l);
            num += (a - b) * (a - b);
            den += a * a + b * b;
        }
        return num / den;
    };
    auto vertexValue = [this, &fullRateError] (int tau)
    {
        if (decimation < 2)
        {
            // Depth of the parabola through three neighbours, floored at 0: 0.3, 0.1, 0.2 gives
            // 0.1 - 0.01 / 2.4, about 0.096. Without a clear upward bend the middle value is used.
            const double y0 = cmnd[(size_t) tau - 1], y1 = cmnd[(size_t) tau], y2 = cmnd[(size_t) tau + 1];
            const double g = y0 - 2.0 * y1 + y2;
            return g > 1e-9 ? std::max (0.0, y1 - (y0 - y2) * (y0 - y2) / (8.0 * g)) : y1;
        }
        const int centre = tau * decimation;
        const int length = std::min (decimation * window, (int) std::lround (1.5 * centre));
        double best = 1e30;
        // Three neighbouring errors are carried along the loop, so each lag is evaluated once
        // although each step needs both neighbours.
        double previous = fullRateError (centre - decimation - 1, length);
        double current = fullRateError (centre - decimation, length);
        for (int k = centre - decimation; k <= centre + decimation; ++k)
        {
            const double next = fullRateError (k + 1, length);
            double value = current;
            const double g = previous - 2.0 * current + next;
            if (current <= previous && current <= next && g > 1e-12)
                value = std::max (0.0, current - (previous - next) * (previous - next) / (8.0 * g));
            best = std::min (best, value);
            previous = current;
            current = next;
        }
        return best;
    };

    const float limit = std::min (dMin + candidateMargin, candidateCeiling);
    double vertexMin = 1e30;
    int numCandidates = 0;
    int candidateLags[64];
    double candidateDepths[64];
    // Stops two short of maxLag so that tau + 1 stays inside cmnd, and at 64 so that the candidate
    // arrays do not overflow.
    for (int tau = tauMin; tau <= maxLag - 2 && numCandidates < 64; ++tau)
    {
        const float c = cmnd[(size_t) tau];
        if (c <= cmnd[(size_t) tau - 1] && c <= cmnd[(size_t) tau + 1] && c <= limit)
        {
            candidateLags[numCandidates] = tau;
            candidateDepths[numCandidates] = vertexValue (tau);
            vertexMin = std::min (vertexMin, candidateDepths[numCandidates]);
            ++numCandidates;
        }
    }

    int chosen = bestLag;
    int nearBest = -1;
    double bestScore = 1e300;
    bool anyCandidate = false;
    for (int i = 0; i < numCandidates; ++i)
    {
        const int tau = candidateLags[i];
        // Candidates within 0.02 of the deepest count as equally good. Lags rise through the list,
        // so nearBest becomes the shortest of them, which favours the true period over its
        // multiples.
        const bool nearTheBest = candidateDepths[i] <= vertexMin + 0.02;
        if (nearBest < 0 && nearTheBest)
            nearBest = tau;
        // Lower is better. While tracking, 0.05 of extra depth error weighs as much as one
        // semitone away from trackNote, and a candidate not within 4 semitones of the last voiced
        // note pays 4 more.
        double score = 20.0 * (candidateDepths[i] - vertexMin);
        if (tracking)
        {
            const float note = noteOfLag (tau);
            score += std::abs (note - trackNote);
            if (! (lastVoiced && std::abs (note - lastNote) < 4.0f))
                score += 4.0;
        }
        else
        {
            // Without a track, the small weight on the lag leans towards the shorter period, and
            // the 100 rules out anything not near the best.
            score += 0.001 * tau;
            if (! nearTheBest)
                score += 100.0;
        }
        if (! anyCandidate || score < bestScore)
        {
            bestScore = score;
            chosen = tau;
            anyCandidate = true;
        }
    }

    // The track may overrule the shortest near-best lag for 60 frames in a row; on the next one it
    // is taken to be wrong, tracking is dropped and nearBest is used. One agreeing frame restarts
    // the count.
    if (tracking && nearBest >= 0 && std::abs (chosen - nearBest) > 3)
    {
        if (trackMismatch >= 60)
        {
            tracking = false;
            trackMismatch = 0;
            chosen = nearBest;
        }
        else
        {
            ++trackMismatch;
        }
    }
    else
    {
        trackMismatch = 0;
    }

    double lag = chosen;
    if (chosen > 1 && chosen < maxLag)
    {
        const double g = (double) cmnd[(size_t) chosen - 1] - 2.0 * cmnd[(size_t) chosen] + cmnd[(size_t) chosen + 1];
        // Moves the lag to the parabola's vertex, at most half a step: 0.3, 0.1, 0.2 adds 0.5 *
        // 0.1 / 0.3, about 0.17, towards the smaller neighbour.
        if (g > 1e-9)
            lag += std::clamp (0.5 * ((double) cmnd[(size_t) chosen - 1] - cmnd[(size_t) chosen + 1]) / g, -0.5, 0.5);
    }
    double period = lag * decimation;
    const float dStar = cmnd[(size_t) chosen];

    // One decimated lag spans several full-rate samples, too coarse for a pitch, so nearby periods
    // are compared again on the undecimated input.
    if (decimation >= 2)
    {
        const int u0 = (int) std::lround (period);
        const int first = std::max (minPeriod, u0 - decimation);
        // Limits the range to the 64 entries of errors. It can also be empty, when minPeriod lies
        // above it; count then stays 0 and the coarse period is kept.
        const int last = std::min (u0 + decimation, first + 63);
        const int compareLength = std::min (decimation * window, (int) std::lround (1.5 * period));
        const int64_t start = inputCount - (int64_t) decimation * frameLength;
        double errors[64];
        int count = 0;
        for (int k = first; k <= last; ++k)
        {
            double num = 0.0, den = 1e-12;
            for (int l = 0; l < compareLength; l += 2)
            {
                const double a = inputAt (start + l);
                const double b = inputAt (start + k + l);
                num += (a - b) * (a - b);
                den += a * a + b * b;
            }
            errors[count++] = num / den;
        }
        if (count > 0)
        {
            int best = 0;
            for (int i = 1; i < count; ++i)
                if (errors[i] < errors[best])
                    best = i;
            double refined = first + best;
            if (best > 0 && best < count - 1)
            {
                const double g = errors[best - 1] - 2.0 * errors[best] + errors[best + 1];
                if (g > 1e-12)
                    refined += std::clamp (0.5 * (errors[best - 1] - errors[best + 1]) / g, -0.5, 0.5);
            }
            // A refinement further away than the searched neighbourhood, as when minPeriod moved
            // the start up, is ignored.
            if (std::abs (refined - period) <= decimation + 1)
                period = refined;
        }
    }

    if (period < minPeriod || period > maxPeriod)
    {
        writeHeld (r);
        return r.note;
    }

    bool fresh = true;
    if (lastVoiced && lastPeriod > 0.0f)
    {
        // A period close to 2, 1/2, 3 or 1/3 times the last one is usually a detection error. With
        // a last period of 200, a reading of 398 is replaced by 200. This lasts for at most 24
        // frames, after which the new period is let through as a real leap.
        const double ratio = period / lastPeriod;
        const bool jump = std::abs (ratio - 2.0) < 0.16 || std::abs (ratio - 0.5) < 0.04
                          || std::abs (ratio - 3.0) < 0.25 || std::abs (ratio - 1.0 / 3.0) < 0.03;
        if (jump && jumpCount <= 23)
        {
            ++jumpCount;
            period = lastPeriod;
            fresh = false;
        }
        else if (! jump)
        {
            jumpCount = 0;
        }
    }

    unvoicedRun = 0;
    // The period is stored before any substitution, so a lasting change becomes the median after
    // three of five frames, while a single outlier never does. Logarithms make the distance the
    // same up or down.
    medianRing[medianIndex] = (float) std::log2 (period);
    medianIndex = (medianIndex + 1) % 5;
    medianCount = std::min (medianCount + 1, 5);
    float sorted[5];
    std::copy (medianRing, medianRing + medianCount, sorted);
    for (int i = 1; i < medianCount; ++i)
        for (int j = i; j > 0 && sorted[j - 1] > sorted[j]; --j)
            std::swap (sorted[j - 1], sorted[j]);
    const double median = std::exp2 ((double) sorted[medianCount / 2]);
    bool substituted = false;
    // 0.125 octaves is 1.5 semitones: beyond that from the median, the median takes over.
    if (std::abs (std::log2 (period / median)) > 0.125)
    {
        period = median;
        substituted = true;
    }

    r.voiced = true;
    r.period = (float) period;
    r.confidence = 1.0f - dStar;
    r.note = noteOfPeriod (sampleRate, period);
    lastVoiced = true;
    holdCount = 0;
    lastPeriod = r.period;
    lastNote = r.note;
    // The long-term track learns only from confident frames whose period was measured, not held or
    // replaced. It then moves by 0.4 % of the gap per frame, so it follows a singer's register
    // instead of single notes.
    if (fresh && r.confidence > 0.85f && ! substituted)
    {
        if (tracking)
            trackNote += 0.004f * (r.note - trackNote);
        else
            trackNote = r.note;
        tracking = true;
    }
    return r.note;
}

// Finds the frame centred nearest to input position q, or null when there is none. With a hop of
// 130 and a frameDelay of 544, position 1000 gives (1544 + 65) / 130 = 12; that frame was taken at
// 1560 and is centred on 1016.
PitchShiftCore::Frame* PitchShiftCore::frameForPosition (int64_t q) noexcept
{
    if (q + frameDelay < 0)
        return nullptr;
    int64_t number = (q + frameDelay + hop / 2) / hop;
    const int64_t newest = inputCount / hop;
    if (number < newest - 1022)
        return nullptr;
    // Positions too recent to have their own frame borrow the newest one.
    number = std::min (number, newest);
    Frame& f = frameAt (number);
    // The slot may still hold an older frame or none, so its number is checked.
    return f.index == number ? &f : nullptr;
}

// Extends the chain of marks, one period or one unvoiced spacing at a time, for as long as the
// input reaches. These marks are the grain centres that all voices share.
void PitchShiftCore::placeGrains() noexcept
{
    for (int placed = 0; placed < numMarks; ++placed)
    {
        const Mark& previous = markAt (markCount - 1);
        const int64_t m = previous.position;
        const Frame* frame = frameForPosition (m);
        const bool voiced = frame != nullptr && frame->voiced && frame->period > 0.0f;
        const float t = voiced ? frame->period : (float) unvoicedSpacing;

        int64_t n = m + std::llroundf (t);
        // The search below reads half a period plus a quarter period of offset past n, hence 0.75
        // t and a small margin: 154 samples for a period of 200. Otherwise the mark waits for a
        // later chunk.
        if (inputCount < n + (int64_t) (0.75f * t) + 4)
            return;

        if (voiced)
        {
            int h = (int) (0.5f * t);
            if (h < 5)
                h = 4;
            // Thins the comparison to at most 64 points, the size of templ: h = 100 gives a stride
            // of 4 and 50 points.
            const int stride = std::max (1, h / 24);
            const int points = std::min (63, (2 * h - 1) / stride) + 1;
            float templ[64];
            for (int k = 0; k < points; ++k)
                templ[k] = inputAt (m - h + (int64_t) k * stride);
            int radius = (int) (0.25f * t);
            if (radius < 3)
                radius = 2;
            double bestScore = -1e30;
            int bestOffset = 0;
            // Moves the mark to where the waveform best matches that around the previous mark, so
            // that successive grains line up in phase.
            for (int i = -radius; i <= radius; ++i)
            {
                double dot = 0.0, energy = 0.0;
                for (int k = 0; k < points; ++k)
                {
                    const double y = inputAt (n - h + i + (int64_t) k * stride);
                    dot += y * templ[k];
                    energy += y * y;
                }
                const double rel = (double) i / radius;
                // Dividing by the candidate's energy keeps loud spots from winning. The template's
                // own energy is the same for all offsets and can be left out. The last factor
                // takes up to 10 % off at the edges, favouring the expected place.
                const double score = dot / std::sqrt (1e-9 + energy) * (1.0 - 0.1 * rel * rel);
                if (score > bestScore)
                {
                    bestScore = score;
                    bestOffset = i;
                }
            }
            n += bestOffset;
        }

        // The spacing stored is the distance really found, including the offset, not the detected
        // period.
        marks[(size_t) (markCount & (numMarks - 1))] = Mark { n, (float) (n - m), voiced };
        ++markCount;
    }
}

// Starts a voice with empty rings at the position about to be read. The hint points to the newest
// mark, and renderVoice walks back from there to the one it needs.
void PitchShiftCore::startVoice (int v, int64_t from) noexcept
{
    auto& voice = voices[(size_t) v];
    std::fill (voice.accum.begin(), voice.accum.end(), 0.0f);
    std::fill (voice.weight.begin(), voice.weight.end(), 0.0f);
    voice.active = true;
    voice.synthTime = (double) from;
    voice.markHint = markCount - 1;
    voice.readPos = from;
    voice.lastShift = 0.0f;
    voice.lastVoiced = false;
}

// Adds grains until one would start at or after limit. Each pass takes the mark nearest to
// synthTime, adds its grain there and advances by the shifted spacing; shifting up therefore
// repeats marks and shifting down skips some, while duration is kept.
void PitchShiftCore::renderVoice (int v, int64_t limit, const VoiceParams& p) noexcept
{
    auto& voice = voices[(size_t) v];
    if (markCount <= 0)
        return;
    // Owners pass settings from their parameters; anything non-finite or far
    // outside every owner's range would stall the time line or read far away.
    const double formant = std::isfinite (p.formantSemitones) ? std::clamp ((double) p.formantSemitones, -24.0, 24.0) : 0.0;
    // Reading a grain faster or slower moves its spectrum without changing the pitch, which the
    // output spacing alone sets: 12 semitones read at twice the speed.
    const double readRate = std::exp2 (formant / 12.0);
    const double glideMs = std::isfinite (p.glideMs) ? std::clamp ((double) p.glideMs, 0.0, 10000.0) : 0.0;
    const double glideSamples = std::max (1.0, glideMs * 0.001 * sampleRate);
    const int cap = (int) (1.35 * maxPeriod);
    // Marks are kept in a ring, so only the newest numMarks - 2 may be used.
    const int64_t oldest = std::max<int64_t> (0, markCount - (numMarks - 2));
    float* accum = voice.accum.data();
    float* weight = voice.weight.data();

    for (int grains = 0; grains < 2000; ++grains)
    {
        const int64_t u = std::llround (voice.synthTime);
        int64_t j = std::clamp (voice.markHint, oldest, markCount - 1);
        while (j > oldest && u < markAt (j).position)
            --j;
        while (j + 1 < markCount && std::abs (u - markAt (j).position) >= std::abs (u - markAt (j + 1).position))
            ++j;
        voice.markHint = j;
        const Mark mark = markAt (j);

        // The output has moved more than half a spacing past the newest mark, so the next one may
        // be nearer. synthTime is left as it is, and the next chunk goes on from here.
        if (j == markCount - 1 && u - mark.position > (int64_t) (0.5f * mark.spacing + 1.0f))
            return;

        const double spacing = std::clamp ((double) mark.spacing, (double) minPeriod, (double) maxPeriod);
        double shift = 0.0;
        if (mark.voiced)
        {
            if (const Frame* frame = frameForPosition (mark.position))
                shift = std::isfinite (frame->shift[v]) ? std::clamp ((double) frame->shift[v], -48.0, 48.0) : 0.0;
            // The first voiced grain after an unvoiced one takes its shift at once; later ones
            // glide. With 20 ms at 48000 Hz (960 samples) and a spacing of 200, each grain covers
            // 1 - exp(-200 / 960), about 19 % of the way.
            if (voice.lastVoiced && glideMs > 0.5)
                shift = voice.lastShift + (shift - voice.lastShift) * (1.0 - std::exp (-spacing / glideSamples));
        }
        // Raising by 12 semitones halves the distance between grains, from 200 to 100 samples.
        // Unvoiced grains keep the input's spacing.
        const double outSpacing = mark.voiced ? spacing / std::exp2 (shift / 12.0) : spacing;

        // A grain reaches one input spacing either side of its centre. Shifting down spreads the
        // grains apart, so unless fixedGrain is set they grow to the output spacing to keep
        // overlapping.
        int half = (int) std::ceil ((! p.fixedGrain && outSpacing > spacing) ? outSpacing : spacing);
        half = half < 16 ? 16 : std::min (half, cap);

        double grainStart = voice.synthTime - half;
        if (grainStart >= (double) limit)
            return;

        // At a voiced onset the grain goes back to its mark's own position, so the attack is
        // neither early nor late relative to the input.
        if (mark.voiced && ! voice.lastVoiced)
        {
            voice.synthTime = (double) mark.position;
            grainStart = voice.synthTime - half;
        }

        voice.lastShift = (float) shift;
        voice.lastVoiced = mark.voiced;
        const float gain = mark.voiced ? 1.0f : p.unvoicedGain;

        const double startFloor = std::floor (grainStart);
        const int64_t o0 = (int64_t) startFloor;
        // A grain can start between two output samples; each of its samples is then split over
        // both, in proportions 1 - frac and frac, so the spacing is not rounded and the pitch
        // stays exact.
        const float frac = (float) (grainStart - startFloor);
        // Window index scaled in floating point so every grain length gets the full Hann shape.
        const double windowScale = 1024.0 / half;
        const int64_t newestReadable = inputCount - 2;
        // Output positions before readPos are already read out: the grain starts at
        // the first one that is not. Each position gets its share of two grain
        // samples, the second half of one (carried in a register) and then the first
        // half of the next, added in that order as separate updates would add them.
        const int first = (int) std::clamp<int64_t> (voice.readPos - o0 - half, -half, half);
        const float nearShare = 1.0f - frac;
        // The argument's type picks the branch at compile time, so an unchanged formant reads
        // input samples directly, without interpolation or a test per sample.
        const auto grain = [&] (auto unitRate)
        {
            float carriedSample = 0.0f, carriedWeight = 0.0f;
            for (int k = first; k < half; ++k)
            {
                const float w = grainWindow[(size_t) std::min (1024, (int) (std::abs (k) * windowScale))];
                float y = 0.0f;
                if constexpr (decltype (unitRate)::value)
                {
                    const int64_t at = mark.position + k;
                    if (at <= newestReadable)
                        y = inputAt (at);
                }
                else
                {
                    const double q = (double) mark.position + k * readRate;
                    const double qFloor = std::floor (q);
                    const int64_t at = (int64_t) qFloor;
                    // Interpolation also reads at + 1, which is why this test is stricter than the
                    // one above. Input past the end counts as silence.
                    if (at < newestReadable)
                    {
                        const float a = (float) (q - qFloor);
                        y = inputAt (at) + (inputAt (at + 1) - inputAt (at)) * a;
                    }
                }
                // The gain goes into the sample but not into the weight; otherwise the division in
                // readVoice would cancel it.
                const float yw = y * w * gain;
                const size_t o = (size_t) ((o0 + k + half) & voiceMask);
                if (k == first)
                {
                    accum[o] += yw * nearShare;
                    weight[o] += w * nearShare;
                }
                else
                {
                    accum[o] = (accum[o] + carriedSample) + yw * nearShare;
                    weight[o] = (weight[o] + carriedWeight) + w * nearShare;
                }
                carriedSample = yw * frac;
                carriedWeight = w * frac;
            }
            // The second share of the last sample falls one position past the loop.
            if (first < half)
            {
                const size_t o = (size_t) ((o0 + 2 * (int64_t) half) & voiceMask);
                accum[o] += carriedSample;
                weight[o] += carriedWeight;
            }
        };
        // Exact comparison is sound here, since a formant of 0 gives exp2(0), exactly 1.
        if (readRate == 1.0)
            grain (std::true_type {});
        else
            grain (std::false_type {});

        voice.synthTime += outSpacing;
    }
}

void PitchShiftCore::readVoice (int v, int64_t from, int64_t to, float* output) noexcept
{
    auto& voice = voices[(size_t) v];
    for (int64_t o = from; o < to; ++o)
    {
        const size_t i = (size_t) (o & voiceMask);
        // Dividing by the summed window evens out the varying overlap. The floor of 0.3 lets
        // thinly covered places fade instead of being blown up: 0.05 at weight 0.1 gives 0.17, not
        // 0.5.
        const float w = std::max (voice.weight[i], 0.3f);
        output[o - from] = voice.accum[i] / w;
        // Each slot is emptied as it is read, because the ring comes round to it again and grains
        // only add.
        voice.accum[i] = 0.0f;
        voice.weight[i] = 0.0f;
    }
    // Tells renderVoice which positions have gone out, so later grains skip them.
    voice.readPos = to;
}

// Renders the output for the input from chunkStart to inputCount, shifted back by the latency.
// Right after a reset these positions are negative, which the ring mask handles. Marks are placed
// once, before any voice, because all voices read them.
void PitchShiftCore::synthesiseChunk (int64_t chunkStart, int voicesInUse, const VoiceParams& p, float* const* outputs) noexcept
{
    placeGrains();
    const int64_t end = inputCount - latency;
    const int64_t from = chunkStart - latency;
    for (int v = 0; v < numVoices; ++v)
    {
        if (v < voicesInUse)
        {
            if (! voices[(size_t) v].active)
                startVoice (v, from);
            renderVoice (v, end, p);
            readVoice (v, from, end, outputs[v]);
        }
        else
        {
            // A voice that drops out of use is stopped, so on its return startVoice clears its
            // rings and places it at the current position.
            stopVoice (v);
        }
    }
}
