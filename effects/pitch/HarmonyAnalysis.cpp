/*
 * Turns a stream of samples into a chord and a key through three classes that share only the
 * tables at the top. ChromaAnalyser collects samples in a ring and, once per hop, transforms the
 * latest window and folds its bins into twelve pitch-class shares. ChordDetector::update strips
 * overtones from those shares with the harmonic template, smooths the result and matches it
 * against chordTypes. KeyEstimator adds shares or single notes to a decaying histogram, which its
 * update correlates with 24 rotated key profiles. ChromaAnalyser::prepare must run before samples
 * have any effect, and both decisions use margins and counters so that a brief rival cannot flip
 * them.
 */
#include "effects/pitch/HarmonyAnalysis.h"

#include <cmath>

// clang-format off
const std::array<ChordType, 7> chordTypes { {
    { "",     3, { 0, 4, 7, 0 },  { 1.0f, 0.9f, 0.8f, 0.0f }, 0.03f },
    { "m",    3, { 0, 3, 7, 0 },  { 1.0f, 0.9f, 0.8f, 0.0f }, 0.03f },
    { "7",    4, { 0, 4, 7, 10 }, { 1.0f, 0.9f, 0.8f, 0.6f }, 0.0f },
    { "maj7", 4, { 0, 4, 7, 11 }, { 1.0f, 0.9f, 0.8f, 0.6f }, 0.0f },
    { "m7",   4, { 0, 3, 7, 10 }, { 1.0f, 0.9f, 0.8f, 0.6f }, 0.0f },
    { "sus4", 3, { 0, 5, 7, 0 },  { 1.0f, 0.8f, 0.8f, 0.0f }, -0.02f },
    { "dim",  3, { 0, 3, 6, 0 },  { 1.0f, 0.9f, 0.8f, 0.0f }, -0.02f },
} };

// Rows shorter than seven notes are padded with zeros, so readers must stop at numNotes: in "Pent
// Major" the last two zeros are not extra roots.
const std::array<ScaleType, 10> scaleTypes { {
    { "Major",      7, { 0, 2, 4, 5, 7, 9, 11 } },
    { "Minor",      7, { 0, 2, 3, 5, 7, 8, 10 } },
    { "Dorian",     7, { 0, 2, 3, 5, 7, 9, 10 } },
    { "Mixolydian", 7, { 0, 2, 4, 5, 7, 9, 10 } },
    { "Lydian",     7, { 0, 2, 4, 6, 7, 9, 11 } },
    { "Phrygian",   7, { 0, 1, 3, 5, 7, 8, 10 } },
    { "Harm Minor", 7, { 0, 2, 3, 5, 7, 8, 11 } },
    { "Pent Major", 5, { 0, 2, 4, 7, 9, 0, 0 } },
    { "Pent Minor", 5, { 0, 3, 5, 7, 10, 0, 0 } },
    { "Blues",      6, { 0, 3, 5, 6, 7, 10, 0 } },
} };
// clang-format on

namespace
{
constexpr double pi = 3.14159265358979323846;

// Indexed by semitones above the tonic, with the mean already removed: the entries sum to zero,
// which KeyEstimator::update relies on when it treats a plain dot product as a correlation.
constexpr float majorProfile[12] { 2.8675f, -1.2525f, -0.0025f, -1.1525f, 0.8975f, 0.6075f,
                                   -0.9625f, 1.7075f, -1.0925f, 0.1775f, -1.1925f, -0.6025f };
constexpr float minorProfile[12] { 2.6208333f, -1.0291667f, -0.1891668f, 1.6708333f, -1.1091669f, -0.1791668f,
                                   -1.1691668f, 1.0408332f, 0.2708332f, -1.0191667f, -0.3691668f, -0.5391667f };

/** Harmonic template T[p][n] (rows pitch classes, columns note classes) and
    its Gram matrix sum_p T[p][m] T[p][n], built once. */
struct Template
{
    float t[12][12] {};
    float gram[12][12] {};

    // The k-th harmonic is given strength k^-0.7 and lands on a fixed class above its note:
    // harmonics 1, 2, 4 and 8 on the note itself, 3 and 6 seven semitones up, 5 four up and 7 ten
    // up.
    Template()
    {
        const auto h = [] (int k)
        { return (float) std::pow ((double) k, -0.7); };
        for (int n = 0; n < 12; ++n)
        {
            t[n][n] = 1.0f + h (2) + h (4) + h (8);
            t[(n + 7) % 12][n] = h (3) + h (6);
            t[(n + 4) % 12][n] = h (5);
            t[(n + 10) % 12][n] = h (7);
        }
        // Precomputing the products lets each iteration in ChordDetector::update work on twelve
        // activations directly, without first rebuilding the twelve modelled chroma values.
        for (int m = 0; m < 12; ++m)
            for (int n = 0; n < 12; ++n)
            {
                float sum = 0.0f;
                for (int p = 0; p < 12; ++p)
                    sum += t[p][m] * t[p][n];
                gram[m][n] = sum;
            }
    }
};

const Template& harmonicTemplate()
{
    static const Template instance;
    return instance;
}
/** One run of radix-2 butterflies: a += w b, b = a - w b (the old a), with the
    product formed as complex<float> forms it. The four arrays never overlap. */
void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                  const float* __restrict wr, const float* __restrict wi, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const float tr = wr[k] * br[k] - wi[k] * bi[k];
        const float ti = wr[k] * bi[k] + wi[k] * br[k];
        const float xr = ar[k], xi = ai[k];
        br[k] = xr - tr;
        bi[k] = xi - ti;
        ar[k] = xr + tr;
        ai[k] = xi + ti;
    }
}
/** The first halves of a run of butterflies alone (a += w b), for a stage whose
    second halves no later stage reads. */
void lowerButterflies (float* __restrict ar, float* __restrict ai, const float* __restrict br, const float* __restrict bi,
                       const float* __restrict wr, const float* __restrict wi, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const float tr = wr[k] * br[k] - wi[k] * bi[k];
        const float ti = wr[k] * bi[k] + wi[k] * br[k];
        ar[k] += tr;
        ai[k] += ti;
    }
}
} // namespace

void ChromaAnalyser::prepare (double newSampleRate)
{
    // Zero, negative, infinite and NaN rates all fall back to 48000, so the loop and divisions
    // below get a finite positive rate.
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    // Picks the smallest power of two that is at least 1024 and spans 0.17 s: 48000 Hz needs 8160
    // points and gets 8192. The radix-2 stages and the bit reversal depend on the power of two.
    fftSize = 1024;
    while (fftSize < 0.17 * sampleRate)
        fftSize <<= 1;
    hop = std::max (256, (int) std::lround (0.043 * sampleRate));
    ring.assign ((size_t) fftSize, 0.0f);
    window.resize ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / fftSize));
    const int bins = fftSize / 2 + 1;
    highestBin = 0;
    binWeight.assign ((size_t) bins, 0.0f);
    binClass.assign ((size_t) bins, -1);
    // Bins outside 90 to 3200 Hz keep class -1 and are skipped later. At 48000 Hz with 8192
    // points, bins 16 to 546 remain, so highestBin ends at 546.
    for (int j = 1; j <= fftSize / 2; ++j)
    {
        const double f = j * sampleRate / fftSize;
        if (f < 90.0 || f > 3200.0)
            continue;
        // This is the MIDI note number as a fraction: 440 Hz gives 69, and 69 % 12 is class 9, so
        // class 0 is C. A bin in tune weighs 1, and one halfway between two notes, 0.5 away,
        // weighs 0.3.
        const double m = 12.0 * std::log2 (f / 440.0) + 69.0;
        const double r = std::floor (m + 0.5);
        binClass[(size_t) j] = ((int) r % 12 + 12) % 12;
        binWeight[(size_t) j] = (float) std::max (0.15, 1.0 - 1.4 * std::abs (m - r));
        highestBin = j;
    }
    spectrumRe.assign ((size_t) fftSize, 0.0f);
    spectrumIm.assign ((size_t) fftSize, 0.0f);
    std::vector<std::complex<float>> twiddles ((size_t) fftSize / 2);
    for (int k = 0; k < fftSize / 2; ++k)
        twiddles[(size_t) k] = std::polar (1.0f, (float) (-2.0 * pi * k / fftSize));
    stageTwiddleRe.assign ((size_t) fftSize, 0.0f);
    stageTwiddleIm.assign ((size_t) fftSize, 0.0f);
    // A stage with a given half needs half twiddles, stored from index half - 1, so the stages
    // pack without gaps. For half = 2 and k = 1 at 8192 points, entry 2048 of the full circle
    // table, a quarter turn, goes to index 2.
    for (int half = 1; half < fftSize; half <<= 1)
        for (int k = 0; k < half; ++k)
        {
            const auto w = twiddles[(size_t) (k * (fftSize / (2 * half)))];
            stageTwiddleRe[(size_t) (half - 1 + k)] = w.real();
            stageTwiddleIm[(size_t) (half - 1 + k)] = w.imag();
        }
    int bits = 0;
    while ((1 << bits) < fftSize)
        ++bits;
    // Loading the input in this order lets the in-place stages leave the bins in natural order.
    // With 8192 points there are 13 bits, so index 1 maps to 4096.
    bitReversed.resize ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = r;
    }
    // Forces the template to be built here, so that the first chord update on the audio thread
    // does not pay for it.
    harmonicTemplate();
    reset();
}

// Clears signal state only and keeps the tables, so no new prepare is needed. The next frames
// still see zeros in the part of the window not yet refilled.
void ChromaAnalyser::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    hopCounter = 0;
    chroma.fill (0.0f);
    level = 0.0f;
}

bool ChromaAnalyser::pushSample (float x) noexcept
{
    // Before prepare the ring has no storage, and samples are dropped instead of being written out
    // of bounds.
    if (ring.empty())
        return false;
    ring[(size_t) writeIndex] = x;
    // After the step, writeIndex points at the oldest sample, which is where computeFrame starts
    // reading.
    writeIndex = (writeIndex + 1) % fftSize;
    if (++hopCounter < hop)
        return false;
    hopCounter = 0;
    computeFrame();
    return true;
}

void ChromaAnalyser::computeFrame() noexcept
{
    float* re = spectrumRe.data();
    float* im = spectrumIm.data();
    // The ring from the oldest sample: two contiguous runs instead of a modulo per sample.
    const int firstRun = fftSize - writeIndex;
    for (int i = 0; i < fftSize; ++i)
    {
        const int at = i < firstRun ? writeIndex + i : i - firstRun;
        re[bitReversed[(size_t) i]] = ring[(size_t) at] * window[(size_t) i];
    }
    // The input is real, and the array still holds the previous frame's output, so it must be
    // cleared before the stages run.
    std::fill (im, im + fftSize, 0.0f);
    // The first two stages inline (runs of one and two butterflies), with the same
    // arithmetic as butterflies() and the same twiddles.
    int firstHalf = 1;
    if (fftSize >= 4)
    {
        const float w1r = stageTwiddleRe[2], w1i = stageTwiddleIm[2]; // stage 2, k = 1
        const float w0r = stageTwiddleRe[0], w0i = stageTwiddleIm[0]; // stage 1 and stage 2, k = 0: 1 + 0i
        const float v0r = stageTwiddleRe[1], v0i = stageTwiddleIm[1];
        for (int start = 0; start < fftSize; start += 4)
        {
            float* r = re + start;
            float* q = im + start;
            for (int pair = 0; pair < 4; pair += 2)
            {
                const float tr = w0r * r[pair + 1] - w0i * q[pair + 1];
                const float ti = w0r * q[pair + 1] + w0i * r[pair + 1];
                const float xr = r[pair], xi = q[pair];
                r[pair + 1] = xr - tr;
                q[pair + 1] = xi - ti;
                r[pair] = xr + tr;
                q[pair] = xi + ti;
            }
            const float wr[2] = { v0r, w1r }, wi[2] = { v0i, w1i };
            for (int k = 0; k < 2; ++k)
            {
                const float tr = wr[k] * r[k + 2] - wi[k] * q[k + 2];
                const float ti = wr[k] * q[k + 2] + wi[k] * r[k + 2];
                const float xr = r[k], xi = q[k];
                r[k + 2] = xr - tr;
                q[k + 2] = xi - ti;
                r[k] = xr + tr;
                q[k] = xi + ti;
            }
        }
        firstHalf = 4;
    }
    // Only bins up to highestBin are read: once a stage's butterflies span more than
    // that, every later stage (and the bins) reads only the first highestBin + 1
    // outputs of each of its runs, so their first halves alone are computed.
    for (int half = firstHalf; half < fftSize; half <<= 1)
    {
        const float* wr = stageTwiddleRe.data() + (half - 1);
        const float* wi = stageTwiddleIm.data() + (half - 1);
        // At 48000 Hz highestBin is 546, so the stages with half 1024, 2048 and 4096 compute just
        // 547 outputs per run. Because half exceeds highestBin, that count stays inside the first
        // half; the entries beyond it are left stale and must not be read as bins.
        const bool lowerOnly = half > highestBin;
        for (int start = 0; start < fftSize; start += 2 * half)
        {
            if (lowerOnly)
                lowerButterflies (re + start, im + start, re + start + half, im + start + half, wr, wi, highestBin + 1);
            else
                butterflies (re + start, im + start, re + start + half, im + start + half, wr, wi, half);
        }
    }
    // Only the bins folded into a pitch class are read; the magnitude is
    // computed as hypotf does (in double, rounded once).
    double energy = 0.0;
    double acc[12] {};
    for (int j = 1; j <= highestBin; ++j)
    {
        const int c = binClass[(size_t) j];
        if (c < 0)
            continue;
        const double mag = (float) std::sqrt ((double) re[j] * re[j] + (double) im[j] * im[j]);
        energy += mag * mag;
        // The exponent compresses loud partials: a magnitude 100 times larger counts only about 25
        // times as much.
        acc[c] += binWeight[(size_t) j] * std::pow (mag, 0.7);
    }
    // Level uses the unweighted magnitudes of the folded bins. A full-scale sine centred on a bin
    // gives about 0.31 through this window, a scale to keep in mind against the silence threshold
    // in HarmonyTracker::endChunk.
    level = (float) (std::sqrt (energy) / fftSize);
    double total = 0.0;
    for (double a : acc)
        total += a;
    // The shares sum to 1 whatever the loudness, or are all zero when there is practically no
    // energy in the band.
    for (int k = 0; k < 12; ++k)
        chroma[(size_t) k] = total < 1e-12 ? 0.0f : (float) (acc[k] / total);
}

void ChordDetector::reset() noexcept
{
    root = -1;
    quality = 0;
    score = 0.0f;
    activation.fill (0.0f);
    candRoot = -1;
    candQuality = 0;
    candScore = 0.0f;
    candCount = 0;
    silentRun = 0;
}

// Cosine similarity between the activation and the chord's weights rotated to root r, plus the
// type's bias. The caller passes the activation's length as norm, which must not be zero. Three
// equal activations on a major triad give about 0.996 + 0.03, so a score can exceed 1.
float ChordDetector::scoreOf (int q, int r, float norm) const noexcept
{
    const auto& type = chordTypes[(size_t) q];
    float sum = 0.0f, weightSquares = 0.0f;
    for (int j = 0; j < type.numNotes; ++j)
    {
        sum += type.weights[j] * activation[(size_t) ((r + type.intervals[j]) % 12)];
        weightSquares += type.weights[j] * type.weights[j];
    }
    return sum / (norm * std::sqrt (weightSquares)) + type.bias;
}

bool ChordDetector::update (const std::array<float, 12>& c, bool silent, int respFrames) noexcept
{
    if (silent)
    {
        // The counter is compared before it is incremented, so the chord is dropped on the 13th
        // silent frame in a row. True is returned once, since root is negative afterwards.
        if (silentRun++ >= 12 && root >= 0)
        {
            root = -1;
            quality = 0;
            score = 0.0f;
            return true;
        }
        return false;
    }
    silentRun = 0;

    const auto& tpl = harmonicTemplate();
    float a[12], numerator[12];
    for (int n = 0; n < 12; ++n)
    {
        // The updates below only multiply, so a class starting at zero could never grow; the small
        // floor keeps each one reachable.
        a[n] = std::max (c[(size_t) n], 0.0001f);
        float sum = 0.0f;
        for (int p = 0; p < 12; ++p)
            sum += tpl.t[p][n] * c[(size_t) p];
        numerator[n] = sum;
    }
    // Each pass scales an activation by how far the measured chroma exceeds what the current
    // activations predict, which keeps the values non-negative. The pass count is fixed, so the
    // cost per frame does not depend on the signal.
    for (int iteration = 0; iteration < 80; ++iteration)
    {
        float next[12];
        for (int n = 0; n < 12; ++n)
        {
            float den = 0.0f;
            for (int m = 0; m < 12; ++m)
                den += a[m] * tpl.gram[m][n];
            next[n] = a[n] * numerator[n] / (den + 0.000001f);
        }
        // Copied back only after the pass, so that all twelve new values come from the same old
        // set.
        std::copy (next, next + 12, a);
    }
    float total = 0.0f;
    for (float v : a)
        total += v;
    for (int n = 0; n < 12; ++n)
    {
        const float normalised = total <= 1e-9f ? 0.0f : a[n] / total;
        // Moves halfway to the new value on each frame: a class jumping from 0 to 1 reads 0.5,
        // 0.75, then 0.875.
        activation[(size_t) n] += 0.5f * (normalised - activation[(size_t) n]);
    }
    float normSquares = 0.0f;
    for (float v : activation)
        normSquares += v * v;
    const float norm = std::sqrt (normSquares);
    if (norm < 1e-9f)
        return false;

    // Only a strictly higher score wins, so a tie goes to the earlier row of chordTypes and then
    // to the lower root.
    int bestQ = 0, bestR = 0;
    float best = -1e30f;
    for (int q = 0; q < (int) chordTypes.size(); ++q)
        for (int r = 0; r < 12; ++r)
        {
            const float s = scoreOf (q, r, norm);
            if (s > best)
            {
                best = s;
                bestQ = q;
                bestR = r;
            }
        }

    // A weak match keeps the current chord and also leaves the candidate count as it is, so such a
    // frame neither helps nor resets a challenger.
    if (best < 0.7f)
        return false;
    // With no chord held, the first good match is taken at once, without waiting for respFrames.
    if (root < 0)
    {
        root = bestR;
        quality = bestQ;
        score = best;
        candCount = 0;
        return true;
    }
    if (bestR == root && bestQ == quality)
    {
        score = best;
        candCount = 0;
        return false;
    }
    // The held chord is rescored on the present activation, not compared by its stored score. A
    // challenger leading by less than 0.015 loses its accumulated count.
    if (best < scoreOf (quality, root, norm) + 0.015f)
    {
        candCount = 0;
        return false;
    }
    if (bestR == candRoot && bestQ == candQuality)
    {
        ++candCount;
    }
    else
    {
        candRoot = bestR;
        candQuality = bestQ;
        candScore = best;
        candCount = 1;
    }
    // A candidate's first frame already counts as 1, so respFrames = 1 switches immediately, while
    // 5 needs five winning frames.
    if (candCount >= respFrames)
    {
        root = bestR;
        quality = bestQ;
        score = best;
        candCount = 0;
        return true;
    }
    return false;
}

void KeyEstimator::reset() noexcept
{
    key = -1;
    minor = false;
    confidence = 0.0f;
    keyChroma.fill (0.0f);
    candKey = -1;
    candCount = 0;
    candMinor = false;
}

// Old content halves after about 193 calls, so the histogram follows a modulation slowly instead
// of reacting to single chords.
void KeyEstimator::addChroma (const std::array<float, 12>& c) noexcept
{
    for (int k = 0; k < 12; ++k)
        keyChroma[(size_t) k] = 0.99642307f * keyChroma[(size_t) k] + 0.7f * c[(size_t) k];
}

// Decays far less per call than addChroma. The double modulo also accepts negative input: -1
// becomes 11.
void KeyEstimator::addNote (int pitchClass) noexcept
{
    for (auto& v : keyChroma)
        v *= 0.99977505f;
    keyChroma[(size_t) ((pitchClass % 12 + 12) % 12)] += 0.063f;
}

void KeyEstimator::update() noexcept
{
    float sum = 0.0f;
    for (float v : keyChroma)
        sum += v;
    // With too little evidence the previous key and confidence stand. One addChroma call with a
    // normal frame adds 0.7 and passes; notes alone need eight.
    if (sum < 0.5f)
        return;
    const float mean = sum / 12.0f;
    float variance = 0.0f;
    for (float v : keyChroma)
        variance += (v - mean) * (v - mean);
    // A flat histogram favours no key, and its zero variance would make the division below
    // undefined.
    if (variance < 1e-9f)
        return;

    float best = -1e30f, second = -1e30f, current = -1e30f;
    int bestKey = 0;
    bool bestMinor = false;
    for (int mode = 0; mode < 2; ++mode)
    {
        const float* profile = mode == 0 ? majorProfile : minorProfile;
        float profileSquares = 0.0f;
        for (int k = 0; k < 12; ++k)
            profileSquares += profile[k] * profile[k];
        for (int i = 0; i < 12; ++i)
        {
            float dot = 0.0f;
            // Rotating by i lines the tonic entry of the profile up with pitch class i.
            for (int k = 0; k < 12; ++k)
                dot += profile[k] * (keyChroma[(size_t) ((i + k) % 12)] - mean);
            // A correlation from -1 to 1, independent of the histogram's overall size. The
            // variance is a plain sum of squares, matching profileSquares, so no division by 12 is
            // needed.
            const float r = dot / std::sqrt (variance * profileSquares);
            if (r > best)
            {
                second = best;
                best = r;
                bestKey = i;
                bestMinor = mode == 1;
            }
            else if (r > second)
            {
                second = r;
            }
            // Remembers how well the held key fits now, for the margin test below. With no key
            // held it stays at -1e30, but that case is handled before the test.
            if (i == key && (mode == 1) == minor)
                current = r;
        }
    }
    // Measures the lead of the best key over the runner-up: 0.1 gives 0.5, and 0.2 or more gives
    // 1. It describes this update's winner, which may not yet be the held key.
    confidence = std::clamp (5.0f * (best - second), 0.0f, 1.0f);

    if (key < 0)
    {
        key = bestKey;
        minor = bestMinor;
    }
    else if (bestKey == key && bestMinor == minor)
    {
        candKey = -1;
        candCount = 0;
    }
    else if (best - current < 0.06f)
    {
        // A rival must beat the held key by at least 0.06; a smaller lead discards any count it
        // had built up, which stops closely related keys from alternating.
        candKey = -1;
        candCount = 0;
    }
    else if (bestKey == candKey && bestMinor == candMinor)
    {
        // The count starts at 1 on first sight and is tested before it is incremented, so the key
        // changes on the rival's sixth win. A different winner restarts the count.
        if (candCount++ >= 5)
        {
            key = bestKey;
            minor = bestMinor;
            candKey = -1;
            candCount = 0;
        }
    }
    else
    {
        candKey = bestKey;
        candMinor = bestMinor;
        candCount = 1;
    }
}
