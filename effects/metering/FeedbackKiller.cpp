// Feedback Killer (type code 54): finds acoustic feedback on a microphone
// channel and cuts it with narrow notches. Every 1024 samples a 2048-point
// spectrum of the mono sum is searched for prominent narrow peaks; peaks are
// tracked from frame to frame, and one that keeps growing (or, at High
// sensitivity, stays very prominent and loud) gets a peaking cut of "Depth"
// dB. Up to twelve notches run at once, in cascade on both channels; each is
// released after "Release" seconds without its peak unless "Hold" or "Learn"
// keeps them. The analysis sees the unfiltered input of the block.
//
// Readouts: the number of active notches, then the frequencies of the three
// newest, newest first (0 where fewer).

#include "effects/metering/MeteringEffects.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum Param
{
    pSensitivity,
    pMaxNotches,
    pDepth,
    pRelease,
    pWidth,
    pLearn,
    pHold,
    pClearAll,
    numKillerParams
};

// clang-format off
const std::array<ParamInfo, numKillerParams> killerParams { {
    { "Sensitivity", 0.0f, 2.0f, 1.0f, "", 0.0f, 0, "DETECT", 1.0f, "Low|Medium|High", -1, 0 },
    { "Max Notches", 1.0f, 12.0f, 8.0f, "", 0.0f, 0, "DETECT", 1.0f, nullptr, -1, 0 },
    { "Depth", 6.0f, 30.0f, 12.0f, "dB", 0.0f, 0, "NOTCH", 0.0f, nullptr, -1, 0 },
    { "Release", 2.0f, 60.0f, 20.0f, "s", 0.0f, 0, "NOTCH", 0.0f, nullptr, -1, 0 },
    { "Width", 0.0f, 2.0f, 0.0f, "", 0.0f, 0, "NOTCH", 1.0f, "Narrow|Medium|Wide", -1, 0 },
    { "Learn", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MEMORY", 1.0f, "Off|On", -1, 0 },
    { "Hold", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MEMORY", 1.0f, "Off|On", -1, 0 },
    { "Clear All", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "MEMORY", 1.0f, "-|Clear", -1, 0 },
} };
// clang-format on

constexpr int fftOrder = 11;
constexpr int frameSize = 1 << fftOrder; // 2048
constexpr int hopSize = frameSize / 2;
constexpr int numBinsUsed = frameSize / 2;
constexpr int numTrackers = 16;
constexpr int maxNotches = 12;
constexpr double twoPi = 6.283185307179586476925286766559;

// A spectral peak followed from frame to frame. The frames field gains 1 per sighting and loses 2
// per miss, so a tracker at 5 is free after three misses in a row (3, 1, -1). growth is a running
// score of level rises, and firstDb stays at the starting level as the baseline for the 6 dB
// growth test.
struct Tracker
{
    int bin = 0;
    int frames = 0; // < 1 = free
    int growth = 0;
    float lastDb = -200.0f;
    float firstDb = -200.0f;
    bool seen = false;

    void start (int binIn, float db) noexcept
    {
        bin = binIn;
        frames = 1;
        growth = 1;
        lastDb = firstDb = db;
        seen = true;
    }
    void clear() noexcept
    {
        bin = frames = growth = 0;
        lastDb = firstDb = -200.0f;
        seen = false;
    }
};

// One filter with coefficients shared by both channels and its memory, z1 and z2, kept per
// channel. The defaults (b0 = 1, the rest 0) pass audio unchanged. createdFrame decides which
// notch is replaced, lastHitFrame when one is released.
struct Notch
{
    bool active = false;
    float frequency = 0.0f;
    int64_t createdFrame = 0;
    int64_t lastHitFrame = 0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1[2] = { 0.0, 0.0 }, z2[2] = { 0.0, 0.0 };

    void clear() noexcept { *this = Notch(); }
};

class FeedbackKiller final : public InsertEffect
{
public:
    FeedbackKiller()
        : fft (fftOrder)
    {
        for (int i = 0; i < frameSize; ++i)
            window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (frameSize - 1)));
        clearState();
    }

    int typeCode() const override { return 54; }
    juce::String name() const override { return "Feedback Killer"; }
    int numParams() const override { return numKillerParams; }
    const ParamInfo* paramInfo (int index) const override { return &killerParams[(size_t) index]; }
    bool hasVisual() const override { return false; }

    void prepare (double sampleRateIn, int) override
    {
        rate = sampleRateIn > 0.0 && std::isfinite (sampleRateIn) ? sampleRateIn : 48000.0;
        reset();
    }

    void reset() override { clearState(); }

    // The whole block enters the analysis ring before any filtering, so a notch placed by a frame
    // in this block already filters it from its first sample.
    void process (float* left, float* right, int n) override
    {
        if (getParam (pClearAll) > 0.5f)
        {
            // Only the notches go. Trackers keep their history, so a peak that is still growing
            // can bring a notch back at the next frame. Writing the parameter back to its minimum
            // makes it act as a push button.
            for (auto& notch : notches)
                notch.active = false;
            params[pClearAll].exchange (killerParams[pClearAll].min);
            publishNotches();
        }

        // Taken before the analysis, which may place the first notch; the early return below
        // therefore tests frameRan too.
        const bool anyActive = std::any_of (notches.begin(), notches.end(), [] (const Notch& x)
                                            { return x.active; });
        bool frameRan = false;

        for (int i = 0; i < n; ++i)
        {
            ring[(size_t) writeIndex] = (left[i] + right[i]) * 0.5f;
            writeIndex = (writeIndex + 1) & (frameSize - 1);
            // The counter runs on across calls, so frames are 1024 samples apart whatever the
            // block size, and a long block can run several.
            if (hopCounter >= hopSize - 1)
            {
                hopCounter = 0;
                analyseFrame();
                frameRan = true;
            }
            else
            {
                ++hopCounter;
            }
        }

        if (! anyActive && ! frameRan)
            return; // nothing to filter: the block passes bit for bit

        for (auto& notch : notches)
        {
            if (! notch.active)
                continue;
            float* channels[2] = { left, right };
            for (int ch = 0; ch < 2; ++ch)
            {
                double z1 = notch.z1[ch], z2 = notch.z2[ch];
                float* x = channels[ch];
                for (int i = 0; i < n; ++i)
                {
                    const double in = x[i];
                    const double y = notch.b0 * in + z1;
                    // Transposed direct form II: z1 takes the old z2, so it must be updated first.
                    // Doubles matter here because narrow notches put their poles close to the unit
                    // circle, where float rounding would show.
                    z1 = notch.b1 * in - notch.a1 * y + z2;
                    z2 = notch.b2 * in - notch.a2 * y;
                    x[i] = (float) y;
                }
                notch.z1[ch] = z1;
                notch.z2[ch] = z2;
            }
        }
    }

private:
    void clearState() noexcept
    {
        ring.fill (0.0f);
        writeIndex = hopCounter = 0;
        frameCounter = 0;
        for (auto& t : trackers)
            t.clear();
        for (auto& notch : notches)
            notch.clear();
        for (auto& r : readouts)
            r.store (0.0f, std::memory_order_relaxed);
    }

    void analyseFrame() noexcept
    {
        ++frameCounter;
        // writeIndex points at the oldest sample, so starting there hands the window all 2048
        // samples in time order.
        for (int i = 0; i < frameSize; ++i)
            work[(size_t) i] = ring[(size_t) ((writeIndex + i) & (frameSize - 1))] * window[(size_t) i];
        // The transform works in place on 2 * frameSize floats: samples in the first half on
        // entry, pairs of real and imaginary parts on return.
        std::fill (work.begin() + frameSize, work.end(), 0.0f);
        fft.performRealOnlyForwardTransform (work.data());
        for (int k = 0; k < numBinsUsed; ++k)
        {
            const float magnitude = std::hypot (work[(size_t) (2 * k)], work[(size_t) (2 * k + 1)]);
            // Scaled so that a full-scale sine centred on a bin reads about 0 dB: the window
            // halves its magnitude from 1024 to 512, and 512 * 4 / 2048 = 1. The 1e-9 floor stops
            // the logarithm at -180 dB on silence.
            levelDb[(size_t) k] = 20.0f * std::log10 (std::max (magnitude * 4.0f / (float) frameSize, 1e-9f));
        }

        for (auto& t : trackers)
            t.seen = false;

        const int sensitivity = std::clamp ((int) std::lround (getParam (pSensitivity)), 0, 2);
        const float threshold = sensitivity == 0 ? 20.0f : (sensitivity == 1 ? 15.0f : 11.0f);
        const double binWidth = rate / (double) frameSize;
        // Bins are 23.4375 Hz wide at 48000 Hz, so 80 Hz falls in bin 3 and the search starts at
        // 4, ending before bin 426. The cap of 1014 keeps j + 8 at 1021 or below, inside levelDb.
        int lo = (int) (80.0 / binWidth);
        if (lo < 5)
            lo = 4;
        const int hi = std::min ((int) (10000.0 / binWidth), 1014);

        for (int j = lo; j < hi; ++j)
        {
            const float m = levelDb[(size_t) j];
            // A local maximum of at least -62 dB. Using <= on one side and < on the other makes
            // two equal neighbours count once, at the higher bin. Written as a negation, the test
            // also skips NaN levels.
            if (! (m >= -62.0f && levelDb[(size_t) (j - 1)] <= m && levelDb[(size_t) (j + 1)] < m))
                continue;

            float sum = 0.0f;
            int count = 0;
            // The surroundings are averaged over the bins 2 to 8 away on both sides, leaving out
            // the direct neighbours, into which the window spreads the peak itself. Near the
            // bottom fewer exist: bin 4 has 3 below and 7 above, so count is 10.
            for (int off = 2; off <= 8; ++off)
            {
                if (j - off >= 0)
                {
                    sum += levelDb[(size_t) (j - off)];
                    ++count;
                }
                sum += levelDb[(size_t) (j + off)];
                ++count;
            }
            const float prominence = m - sum / (float) count;
            if (prominence < threshold)
                continue;

            Tracker* tracker = nullptr;
            for (auto& t : trackers)
            {
                // One bin of drift is accepted, and the tracker's bin is then updated, so a slowly
                // moving peak keeps its tracker.
                if (t.frames >= 1 && std::abs (t.bin - j) <= 1)
                {
                    tracker = &t;
                    break;
                }
            }
            if (tracker == nullptr)
            {
                for (auto& t : trackers)
                {
                    if (t.frames < 1)
                    {
                        t.start (j, m);
                        break;
                    }
                }
                continue; // a new peak (or no free tracker): nothing more this frame
            }

            const int oldAge = tracker->frames;
            ++tracker->frames;
            // Must come before lastDb is overwritten. A rise of more than 0.3 dB adds 1 and
            // anything else takes 1 off, so a steady tone sinks to 0.
            tracker->growth = m > tracker->lastDb + 0.3f ? tracker->growth + 1 : std::max (0, tracker->growth - 1);
            tracker->bin = j;
            tracker->lastDb = m;
            tracker->seen = true;

            // Levels of -50, -47, -44 and -41 dB take growth from 1 to 4 and reach the 6 dB rise
            // on the third frame, but oldAge > 2 holds the notch back until the fourth.
            const bool growing = tracker->growth > 2 && m - tracker->firstDb >= 6.0f;
            const bool standing = sensitivity == 2 && m > -25.0f && prominence >= 30.0f && tracker->frames > 7;
            if (oldAge > 2 && (growing || standing))
                placeNotch (j, binWidth);
        }

        for (auto& t : trackers)
            if (! t.seen && t.frames > 0)
                t.frames -= 2;

        if (! (getParam (pHold) > 0.5f || getParam (pLearn) > 0.5f))
        {
            // 20 s at 48000 Hz is 937.5 frames. lastHitFrame goes on ageing during Hold or Learn,
            // so switching them off can release old notches at the next frame.
            const double releaseFrames = (double) getParam (pRelease) * rate / 1024.0;
            for (auto& notch : notches)
                if (notch.active && (double) (frameCounter - notch.lastHitFrame) > releaseFrames)
                    notch.active = false;
        }

        // Comes after placement and release so that a new notch has its coefficients before
        // process() filters with it. Depth and Width changes also take effect here, once per
        // frame.
        updateCoefficients();
        publishNotches();
    }

    void placeNotch (int j, double binWidth) noexcept
    {
        // A parabola through three levels places the peak between bins: -40, -30 and -36 dB give
        // curvature -16 and offset 0.125, so bin 43 becomes 43.125 * 23.4375 = 1010.7 Hz.
        const double a = levelDb[(size_t) (j - 1)], b = levelDb[(size_t) j], c = levelDb[(size_t) (j + 1)];
        const double curvature = a - 2.0 * b + c;
        const double offset = std::abs (curvature) > 1e-6 ? std::clamp (0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
        const double f = ((double) j + offset) * binWidth;

        for (auto& notch : notches)
        {
            // A notch within three bins (about 70 Hz at 48000 Hz) already covers the peak: its
            // release time starts again, but its frequency stays.
            if (notch.active && std::abs ((double) notch.frequency - f) < 3.0 * binWidth)
            {
                notch.lastHitFrame = frameCounter;
                return;
            }
        }

        const int limit = std::clamp ((int) std::lround (getParam (pMaxNotches)), 1, maxNotches);
        const auto active = (int) std::count_if (notches.begin(), notches.end(), [] (const Notch& x)
                                                 { return x.active; });
        Notch* target = nullptr;
        if (active < limit)
        {
            for (auto& notch : notches)
                if (! notch.active)
                {
                    target = &notch;
                    break;
                }
        }
        else
        {
            // At the limit the notch created first gives way, even under Hold. Lowering the limit
            // removes nothing by itself; later placements just swap one for one.
            for (auto& notch : notches)
                if (notch.active && (target == nullptr || notch.createdFrame < target->createdFrame))
                    target = &notch;
        }
        if (target == nullptr)
            return;

        // Wipes the filter memory of the former notch, which would otherwise ring into the new
        // one.
        target->clear();
        target->active = true;
        target->frequency = (float) f;
        target->createdFrame = target->lastHitFrame = frameCounter;
    }

    void updateCoefficients() noexcept
    {
        // A is the square root of the gain at the centre: a Depth of 12 gives 0.501, whose square
        // is 0.251, or -12 dB.
        const double A = std::pow (10.0, -(double) getParam (pDepth) / 40.0);
        const int width = std::clamp ((int) std::lround (getParam (pWidth)), 0, 2);
        // K divides the bandwidth term alpha, so a larger value cuts a narrower band.
        const double K = width == 0 ? 120.0 : (width == 1 ? 60.0 : 24.0);
        for (auto& notch : notches)
        {
            if (! notch.active)
                continue;
            // Design frequencies stay below Nyquist (at low rates the search band reaches 0.495 x rate).
            const double w0 = twoPi * std::min ((double) notch.frequency, 0.45 * rate) / rate;
            const double alpha = std::sin (w0) / K;
            const double a0 = 1.0 + alpha / A;
            notch.b0 = (1.0 + alpha * A) / a0;
            notch.b1 = -2.0 * std::cos (w0) / a0;
            notch.b2 = (1.0 - alpha * A) / a0;
            notch.a1 = notch.b1;
            notch.a2 = (1.0 - alpha / A) / a0;
        }
    }

    /** Readouts from the notch table: the count, then the three newest
        frequencies. A fixed array keeps the audio thread free of allocation. */
    void publishNotches() noexcept
    {
        std::array<std::pair<int64_t, float>, maxNotches> placed {};
        int count = 0;
        for (const auto& notch : notches)
            if (notch.active)
                placed[(size_t) count++] = { notch.createdFrame, notch.frequency };
        for (int i = 1; i < count; ++i) // newest first (at most 12 entries)
            for (int j = i; j > 0 && placed[(size_t) j].first > placed[(size_t) (j - 1)].first; --j)
                std::swap (placed[(size_t) j], placed[(size_t) (j - 1)]);

        readouts[0].exchange ((float) count);
        for (int i = 0; i < 3; ++i)
            readouts[(size_t) (i + 1)].exchange (i < count ? placed[(size_t) i].second : 0.0f);
    }

    juce::dsp::FFT fft;
    double rate = 48000.0;
    std::array<float, frameSize> window {};
    std::array<float, frameSize> ring {};
    int writeIndex = 0, hopCounter = 0;
    int64_t frameCounter = 0;
    std::array<float, frameSize * 2> work {};
    std::array<float, numBinsUsed> levelDb {};
    std::array<Tracker, numTrackers> trackers {};
    std::array<Notch, maxNotches> notches {};
};
} // namespace

int createFeedbackKiller (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<FeedbackKiller> (out);
}
