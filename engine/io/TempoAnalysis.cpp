/*
 * Turns a stream of samples into an onset count, a tempo and a confidence. process fills a ring
 * and calls analyseHop once per hop; that appends one flux value to the envelope and then either
 * advances a running autocorrelation or counts towards starting the next. When the last lag is
 * done, pickTempo scores the lags and passes a confident result to track, which holds the lock.
 * All of this state lives in the object between calls, so results do not depend on block size.
 * prepare must come first, then Transform::prepareFor with the same analysis, otherwise process
 * returns without doing anything.
 */
#include "engine/io/TempoAnalysis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** Sorts the first count values in place (count is at most 10 here). */
void insertionSort (float* values, int count) noexcept
{
    for (int i = 1; i < count; ++i)
    {
        const float v = values[i];
        int j = i - 1;
        while (j >= 0 && values[j] > v)
        {
            values[j + 1] = values[j];
            --j;
        }
        values[j + 1] = v;
    }
}

// Gives 10 for 1024 and 0 for sizes up to 1. The limit of 30 keeps the shift within a 32-bit int.
int nextPowerOfTwoOrder (int size) noexcept
{
    int order = 0;
    while ((1 << order) < size && order < 30)
        ++order;
    return order;
}
} // namespace

//==============================================================================
void TempoAnalysis::Transform::prepareFor (const TempoAnalysis& analysis)
{
    const int order = analysis.fftOrder();
    fft = std::make_unique<dsp::RadixTwoFft>();
    fft->prepare (order);
    // Room for a (re, im) pair per point: order 10 gives 2048 floats, of which analyseHop fills
    // the first 1024 with samples.
    buffer.assign ((size_t) (2 << order), 0.0f);
}

bool TempoAnalysis::Transform::isReadyFor (const TempoAnalysis& analysis) const noexcept
{
    // A rate change can invalidate a transform: going from 48000 to 96000 Hz doubles frameSize to
    // 2048, and process then does nothing until prepareFor has run again.
    return fft != nullptr && fft->size() == (1 << analysis.fftOrder()) && buffer.size() >= (size_t) (2 * fft->size());
}

//==============================================================================
TempoAnalysis::TempoAnalysis()
{
    prepare (48000.0);
}

int TempoAnalysis::fftOrder() const noexcept
{
    return nextPowerOfTwoOrder (frameSize);
}

float TempoAnalysis::foldTempo (float bpm) noexcept
{
    // Zero or a negative value would never leave the doubling loop, hence the early return. The
    // two loops cannot undo each other: 74 becomes 148, and 170 becomes 85, which is already above
    // 75.
    if (! std::isfinite (bpm) || bpm <= 1.0f)
        return 0.0f;
    while (bpm < 75.0f)
        bpm *= 2.0f;
    while (bpm >= 170.0f)
        bpm *= 0.5f;
    return bpm;
}

void TempoAnalysis::prepare (double rate)
{
    sampleRate = (std::isfinite (rate) && rate > 0.0) ? rate : 48000.0;
    // Hop and frame double together, so the envelope rate stays comparable: 48000 / 256 and 96000
    // / 512 are both 187.5 hops per second. frameSize must remain a power of two, because process
    // wraps ringPos with a mask.
    hop = sampleRate < 88200.0 ? 256 : 512;
    frameSize = sampleRate < 88200.0 ? 1024 : 2048;
    hopsPerSecond = (float) (sampleRate / (double) hop);

    window.resize ((size_t) frameSize);
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (frameSize - 1)));

    ring.assign ((size_t) frameSize, 0.0f);
    prevLogMag.assign ((size_t) frameSize / 2, 0.0f);
    onsetEnvelope.assign (envelopeLength, 0.0f);
    envelopeLinear.assign (envelopeLength, 0.0f);
    envelopeDetrended.assign (envelopeLength, 0.0f);
    autocorr.assign (lagCapacity, 0.0f);
    scores.assign (lagCapacity, 0.0f);

    resetState();
}

// The linear and detrended envelopes and the lag arrays are not cleared, since each pass rewrites
// the entries it reads before using them. The candidate lists are emptied through their counts
// alone.
void TempoAnalysis::resetState() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (prevLogMag.begin(), prevLogMag.end(), 0.0f);
    std::fill (onsetEnvelope.begin(), onsetEnvelope.end(), 0.0f);
    ringPos = hopCounter = onsetPos = 0;
    fluxMean = fluxVar = energy = 0.0f;
    refractory = intervalCounter = 0;
    autocorrActive = false;
    nextLag = minLag = maxLag = lagLimit = 0;
    acEnergy = 0.0;
    candidateCount = disagreeCount = 0;
    locked = false;
    lockedBpm = 0.0f;
    tempo = confidence = 0.0f;
    lockedOut = false;
    onsetCount = 0;
}

void TempoAnalysis::process (const float* left, const float* right, int n, const Detection& detection, Transform& transform) noexcept
{
    if (left == nullptr || n <= 0 || ring.size() != (size_t) frameSize || ! transform.isReadyFor (*this))
        return;

    const int mask = frameSize - 1; // frameSize is a power of two
    constexpr int chunk = 256;

    for (int start = 0; start < n; start += chunk)
    {
        const int end = std::min (n, start + chunk);
        for (int i = start; i < end; ++i)
        {
            const float x = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
            ring[(size_t) ringPos] = x;
            ringPos = (ringPos + 1) & mask;
            // One-pole mean square with a time constant of 20000 samples, about 0.42 s at 48 kHz.
            // It is updated per sample, so the gate reacts faster in seconds at higher rates.
            energy += (x * x - energy) * 0.00005f;

            if (++hopCounter >= hop)
            {
                hopCounter = 0;
                analyseHop (detection, transform);
            }
        }
    }
}

void TempoAnalysis::analyseHop (const Detection& detection, Transform& transform) noexcept
{
    // The ring from its oldest sample, windowed: two contiguous runs.
    float* buffer = transform.buffer.data();
    // ringPos is the next slot to write and therefore the oldest sample. With ringPos 256 and a
    // frame of 1024, the first run is slots 256..1023 and the second is slots 0..255.
    const int firstRun = frameSize - ringPos;
    for (int i = 0; i < firstRun; ++i)
        buffer[i] = ring[(size_t) (ringPos + i)] * window[(size_t) i];
    for (int i = firstRun; i < frameSize; ++i)
        buffer[i] = ring[(size_t) (i - firstRun)] * window[(size_t) i];
    transform.fft->performRealOnlyForwardTransform (buffer); // (re, im) pairs

    // At 48 kHz, 40 Hz falls in bin 0 and is raised to 1, so DC never counts, and 6 kHz is bin
    // 128. The upper limit keeps k inside prevLogMag, which has frameSize / 2 entries, when the
    // rate is low.
    const int lo = std::max (1, (int) ((double) frameSize * 40.0 / sampleRate));
    const int hi = std::min ((int) ((double) frameSize * 6000.0 / sampleRate), frameSize / 2 - 1);
    const float scale = 1.0f / (float) frameSize;

    float flux = 0.0f;
    for (int k = lo; k <= hi; ++k)
    {
        // The magnitude as the C library's hypotf forms it (in double, rounded once).
        const double re = buffer[2 * k], im = buffer[2 * k + 1];
        const auto magnitude = (float) std::sqrt (re * re + im * im);
        const float v = std::log1p (3.0f * magnitude * scale);
        // Only rises add to the flux; a decaying note contributes nothing. With 0 as the first
        // argument, std::max also yields 0 when the difference is NaN.
        flux += std::max (0.0f, v - prevLogMag[(size_t) k]);
        prevLogMag[(size_t) k] = v;
    }
    if (! std::isfinite (flux)) // a non-finite input must not poison the statistics for good
        flux = 0.0f;

    onsetEnvelope[(size_t) onsetPos] = flux;
    onsetPos = (onsetPos + 1) & (envelopeLength - 1);

    // Mean and variance follow over about 50 hops and already include this hop, so a strong flux
    // slightly raises the threshold it is compared with.
    fluxMean += (flux - fluxMean) * 0.02f;
    const float deviation = flux - fluxMean;
    fluxVar += (deviation * deviation - fluxVar) * 0.02f;

    if (refractory > 0)
        --refractory;

    // The variance floor keeps the threshold above the mean, so a steady or silent signal, where
    // flux equals its mean, gives no onset.
    const float threshold = fluxMean + detection.onsetMultiplier * std::sqrt (std::max (fluxVar, 1e-9f));
    if (flux > threshold && refractory == 0 && energy > detection.energyGate)
    {
        ++onsetCount;
        // Blocks further onsets for 80 ms: at 187.5 hops per second this is 15, and the next onset
        // can count 15 hops later.
        refractory = (int) (hopsPerSecond * 0.08f);
    }

    // intervalCounter stands still while lags are being computed, so the next half-second wait
    // begins only after pickTempo has run.
    if (autocorrActive)
    {
        stepAutocorrelation();
        return;
    }

    if (++intervalCounter >= (int) (hopsPerSecond * 0.5f))
    {
        intervalCounter = 0;
        if (energy > detection.energyGate)
        {
            computeAutocorrelation (detection.minBpm, detection.maxBpm);
        }
        else
        {
            // Too quiet to analyse: the confidence drops to 0, but a locked tempo is kept through
            // the pause.
            confidence = 0.0f;
            tempo = locked ? lockedBpm : 0.0f;
        }
    }
}

void TempoAnalysis::computeAutocorrelation (float minBpmIn, float maxBpmIn) noexcept
{
    // Copies the ring oldest first so that a lag is a plain index offset. The copy also freezes
    // the envelope, since analyseHop keeps writing to the ring during the hops over which the lags
    // are spread.
    for (int i = 0; i < envelopeLength; ++i)
        envelopeLinear[(size_t) i] = onsetEnvelope[(size_t) ((onsetPos + i) & (envelopeLength - 1))];

    int w = (int) (hopsPerSecond * 0.8f);
    if (w < 5)
        w = 4;

    // Subtracts the trailing mean of the last w hops (0.8 s, 150 at 187.5 hops per second) and
    // keeps only what lies above it. The first entries average over the i + 1 values available, so
    // entry 0 is its own mean and becomes 0.
    double running = 0.0;
    for (int i = 0; i < envelopeLength; ++i)
    {
        running += (double) envelopeLinear[(size_t) i];
        if (i >= w)
            running -= (double) envelopeLinear[(size_t) (i - w)];
        const int count = std::min (w, i + 1);
        const double mean = running / (double) count;
        envelopeDetrended[(size_t) i] = (float) std::max (0.0, (double) envelopeLinear[(size_t) i] - mean);
    }

    // Converts the tempo range to lags: 70..180 BPM at 187.5 hops per second gives 11250 / 180 =
    // 62.5, floored to 62, and 11250 / 70 = 160.7, raised to 161. The cap of 200 is tied to
    // lagCapacity, because pickTempo reads up to 4 * 200 = 800 in arrays of 802.
    const float lowBpm = std::max (minBpmIn, 1.0f);
    const double beatLags = (double) hopsPerSecond * 60.0;
    minLag = std::max (8, (int) std::floor (beatLags / (double) std::max (lowBpm + 1.0f, maxBpmIn)));
    maxLag = std::min (200, (int) std::ceil (beatLags / (double) lowBpm));
    lagLimit = 4 * maxLag;
    nextLag = minLag;
    minBpm = lowBpm;

    acEnergy = 0.0;
    for (float d : envelopeDetrended)
        acEnergy += (double) d * (double) d;

    // An envelope without peaks has no energy to normalise by, so no pass starts. The confidence
    // is cleared and the last tempo stays.
    autocorrActive = acEnergy > 1e-9;
    if (! autocorrActive)
        confidence = 0.0f;
}

// Continues from nextLag, up to maxLagsPerHop lags per call. For lags 62..161 it walks 62..644,
// which is 583 lags and so 13 hops.
void TempoAnalysis::stepAutocorrelation() noexcept
{
    const double norm = acEnergy / (double) envelopeLength;
    const float* d = envelopeDetrended.data();

    // The lags go by at the same pace whichever are computed, so the pick comes
    // at the same hop; only those pickTempo reads (j, 2j and 4j for j in
    // minLag..maxLag) are computed.
    for (int done = 0; done < maxLagsPerHop && nextLag <= lagLimit; ++done, ++nextLag)
    {
        const int lag = nextLag;
        // With minLag 62 and maxLag 161, lag 162 is computed as 2 * 81 and 324 as 4 * 81, while
        // 163 is skipped. A change to the multiples used in pickTempo has to be matched here, or
        // it would read stale values.
        const bool read = lag <= maxLag || (lag % 2 == 0 && lag / 2 >= minLag && lag / 2 <= maxLag)
                          || (lag % 4 == 0 && lag / 4 >= minLag && lag / 4 <= maxLag);
        if (! read)
            continue;
        if (lag > envelopeLength - 1)
        {
            autocorr[(size_t) lag] = 0.0f;
            continue;
        }
        // Four partial sums (two-lane loops); the products are exact in double,
        // so only the order of the additions differs from one running sum.
        const int count = envelopeLength - lag;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            s0 += (double) d[i] * (double) d[i + lag];
            s1 += (double) d[i + 1] * (double) d[i + 1 + lag];
            s2 += (double) d[i + 2] * (double) d[i + 2 + lag];
            s3 += (double) d[i + 3] * (double) d[i + 3 + lag];
        }
        for (; i < count; ++i)
            s0 += (double) d[i] * (double) d[i + lag];
        const double sum = (s0 + s1) + (s2 + s3);
        // Dividing by the number of pairs and by the mean energy makes lags comparable: a strictly
        // periodic envelope gives about 1 at its period, although lag 644 has only 1404 pairs.
        autocorr[(size_t) lag] = (float) (sum / (double) (envelopeLength - lag) / norm);
    }

    if (nextLag > lagLimit)
    {
        autocorrActive = false;
        pickTempo();
    }
}

void TempoAnalysis::pickTempo() noexcept
{
    const int used = std::min (maxLag + 2, lagCapacity);
    std::fill (scores.begin(), scores.begin() + used, 0.0f);
    // A range that leaves no lags, such as one wholly above the fastest usable tempo, keeps the
    // previous tempo and confidence.
    if (minLag > maxLag)
        return;

    const double beatLags = (double) hopsPerSecond * 60.0;
    double sum = 0.0;
    int best = -1;
    double bestWeighted = -1.0;

    for (int j = minLag; j <= maxLag; ++j)
    {
        // A true beat period also repeats at two and four times its lag, so those values support
        // it with smaller weights.
        const float s = autocorr[(size_t) j] + 0.25f * autocorr[(size_t) (2 * j)] + 0.1f * autocorr[(size_t) (4 * j)];
        scores[(size_t) j] = s;
        sum += (double) s;
        const double bpmOfLag = beatLags / (double) j;
        // Favours tempos near 120 BPM on a logarithmic scale: 120 has weight 1, while 60 and 240
        // both have g = 0.625 in size and weight 0.82. The weight decides the pick only;
        // interpolation and confidence use the unweighted scores.
        const double g = std::log2 (bpmOfLag / 120.0) / 1.6;
        const double weighted = std::exp (-g * g * 0.5) * (double) s;
        if (weighted > bestWeighted)
        {
            bestWeighted = weighted;
            best = j;
        }
    }

    if (best < 0)
        return;

    // Refines the lag with a parabola through the peak and its neighbours: scores 0.8, 1.0, 0.9
    // give 0.5 * -0.1 / -0.3 = +0.17 lag. At the range ends a neighbour has no score, so the whole
    // lag stands. The clamp matters because the weighted winner need not be a local peak of the
    // raw scores.
    double fractionalLag = (double) best;
    if (best > minLag && best < maxLag)
    {
        const double a = scores[(size_t) (best - 1)], b = scores[(size_t) best], c = scores[(size_t) (best + 1)];
        const double curvature = a - 2.0 * b + c;
        if (std::abs (curvature) > 1e-9)
            fractionalLag += std::clamp (0.5 * (a - c) / curvature, -1.0, 1.0);
    }

    const float bpm = foldTempo ((float) (beatLags / fractionalLag));
    const double meanScore = sum / (double) (maxLag - minLag + 1);
    // Compares the peak with the average score: 1.5 times the average gives 0, 3 times gives 0.5
    // and 4.5 times gives 1. The tracker limit of 0.2 below thus needs 2.1 times the average.
    confidence = (float) std::clamp (((double) scores[(size_t) best] / (meanScore + 1e-9) - 1.5) / 3.0, 0.0, 1.0);

    if (confidence >= 0.2f)
        track (bpm);

    // Read after track, so a lock gained by this estimate is published at once. Without a lock
    // even a weak estimate is shown, with its low confidence beside it.
    lockedOut = locked;
    tempo = locked ? lockedBpm : bpm;
}

void TempoAnalysis::track (float bpm) noexcept
{
    // Drops the 0 that foldTempo returns for unusable values, which keeps the medians used as
    // divisors below above zero.
    if (! (bpm > 0.0f))
        return;

    if (! locked)
    {
        // Keeps the latest eight estimates in order of arrival by dropping the oldest.
        if (candidateCount == (int) candidates.size())
        {
            std::rotate (candidates.begin(), candidates.begin() + 1, candidates.end());
            --candidateCount;
        }
        candidates[(size_t) candidateCount++] = bpm;

        if (candidateCount >= 5)
        {
            std::array<float, 8> sorted {};
            std::copy (candidates.begin(), candidates.begin() + candidateCount, sorted.begin());
            insertionSort (sorted.data(), candidateCount);
            const float median = sorted[(size_t) (candidateCount / 2)];

            int agreeing = 0;
            double agreeingSum = 0.0;
            for (int i = 0; i < candidateCount; ++i)
            {
                if (std::abs (candidates[(size_t) i] - median) / median <= 0.02f)
                {
                    ++agreeing;
                    agreeingSum += (double) candidates[(size_t) i];
                }
            }

            // Locks on five estimates within 2 % of the median, or four once the list is full. For
            // example 120, 121, 119, 120, 160 has only four agreeing out of five; another 120
            // makes five and locks at their mean, 120, with the 160 left out.
            if (agreeing >= 5 || (candidateCount == (int) candidates.size() && agreeing == 4))
            {
                locked = true;
                lockedBpm = (float) (agreeingSum / (double) agreeing);
                disagreeCount = 0;
            }
        }
        return;
    }

    // Within 3 % the lock moves a quarter of the way: at 120, an estimate of 122 gives 120.5,
    // while 124 counts as a disagreement. One agreeing estimate clears all the disagreements
    // gathered so far.
    if (std::abs (bpm - lockedBpm) / lockedBpm <= 0.03f)
    {
        disagreeCount = 0;
        lockedBpm += 0.25f * (bpm - lockedBpm);
        return;
    }

    if (disagreeCount == (int) disagree.size())
    {
        std::rotate (disagree.begin(), disagree.begin() + 1, disagree.end());
        --disagreeCount;
    }
    disagree[(size_t) disagreeCount++] = bpm;

    // A new tempo needs five of the last ten disagreements within 2.5 % of their median, so
    // scattered errors do not move the lock. Half and double tempo go through here too, since 80
    // and 160 both survive foldTempo.
    if (disagreeCount >= 5)
    {
        std::array<float, 10> sorted {};
        std::copy (disagree.begin(), disagree.begin() + disagreeCount, sorted.begin());
        insertionSort (sorted.data(), disagreeCount);
        const float median = sorted[(size_t) (disagreeCount / 2)];

        int agreeing = 0;
        for (int i = 0; i < disagreeCount; ++i)
            if (std::abs (disagree[(size_t) i] - median) / median <= 0.025f)
                ++agreeing;

        if (agreeing >= 5)
        {
            // The median becomes the new lock directly, without the gradual step used for small
            // moves, and the list starts empty for the next change.
            lockedBpm = median;
            disagreeCount = 0;
        }
    }
}
