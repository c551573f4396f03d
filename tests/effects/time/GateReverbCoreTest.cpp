/*
 * Checks a stereo reverb core by feeding it impulses, noise and tones and measuring the timing,
 * decay and level of what comes out. A test fills a Params and passes it to runFresh, which
 * prepares a new core and hands it to runCore; that sets the parameters before each block and
 * collects both output channels. Tests that need the core's state to live on between two runs keep
 * their own core, call prepare once and then use runCore directly.
 */
#include "effects/time/GateReverbCore.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

/** Runs a prepared core over a stereo input, setParams every block of blockSize. */
Stereo runCore (GateReverbCore& core, const GateReverbCore::Params& p, const std::vector<float>& inL, const std::vector<float>& inR,
                int blockSize = 256)
{
    // The outputs take their length from inL and the loop indexes inR by the same count, so inR
    // must be at least as long.
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t start = 0; start < inL.size(); start += (size_t) blockSize)
    {
        core.setParams (p);
        // The last block may be short: 24000 samples in blocks of 256 make 93 full blocks and one
        // of 192.
        const size_t end = std::min (inL.size(), start + (size_t) blockSize);
        for (size_t i = start; i < end; ++i)
            core.processSample (inL[i], inR[i], out.left[i], out.right[i]);
    }
    return out;
}

Stereo runFresh (double rate, const GateReverbCore::Params& p, const std::vector<float>& inL, const std::vector<float>& inR)
{
    GateReverbCore core;
    core.prepare (rate);
    return runCore (core, p, inL, inR);
}

/** RT60 from the slope of the Schroeder energy-decay curve between -5 and -25 dB. */
double measureRt60 (const std::vector<float>& l, const std::vector<float>& r, double rate)
{
    // Summing backwards makes edc[i] the energy from sample i onwards, so the curve can only fall
    // as i grows. The input needs at least one sample, since edc[0] is read below.
    std::vector<double> edc (l.size());
    double acc = 0.0;
    for (size_t i = l.size(); i-- > 0;)
    {
        acc += (double) l[i] * l[i] + (double) r[i] * r[i];
        edc[i] = acc;
    }
    const double total = edc[0];
    size_t i5 = 0, i25 = 0;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        // Index 0 gives 0 dB and can cross neither threshold, so 0 can serve as "not found" for i5
        // and i25. For a silent input the division yields NaN, the comparisons are false and the
        // function returns 0.0.
        const double db = 10.0 * std::log10 (edc[i] / total);
        if (i5 == 0 && db <= -5.0)
            i5 = i;
        if (db <= -25.0)
        {
            i25 = i;
            break;
        }
    }
    if (i5 == 0 || i25 <= i5)
        return 0.0;
    // Example: 20 dB lost over 16000 samples at 48 kHz is 1/3 s, giving -60 dB/s and so an RT60 of
    // 1.0 s.
    const double slopeDbPerSecond = -20.0 / ((double) (i25 - i5) / rate);
    return -60.0 / slopeDbPerSecond;
}
} // namespace

TEST (GateReverbCore, SizesLinesForTheRate)
{
    struct Case
    {
        double rate;
        int preDelay, network;
    };
    // The lengths are powers of two. A 200 ms pre-delay takes 9600 samples at 48 kHz, which fits
    // 16384, but 19200 at 96 kHz, which needs 32768.
    for (const Case c : { Case { 44100, 16384, 8192 }, Case { 48000, 16384, 8192 }, Case { 96000, 32768, 16384 }, Case { 192000, 65536, 32768 } })
    {
        GateReverbCore core;
        core.prepare (c.rate);
        EXPECT_EQ (core.preDelayLineLength(), c.preDelay) << c.rate;
        EXPECT_EQ (core.networkLineLength(), c.network) << c.rate;
    }

    GateReverbCore core;
    core.prepare (192000.0);
    GateReverbCore::Params p;
    p.modulation = 1.0f;
    core.setParams (p);
    EXPECT_NEAR (core.modulationDepthSamples(), 230.4f, 0.01f);
}

TEST (GateReverbCore, WidthZeroGivesIdenticalChannelsBitExact)
{
    GateReverbCore::Params p;
    p.width = 0.0f;
    const auto inL = testkit::whiteNoise (24000, 11, 0.5f);
    const auto inR = testkit::sine (330.0, 48000.0, 24000, 0.7f);
    const auto out = runFresh (48000.0, p, inL, inR);
    // Two silent channels would be equal as well, so the output must first prove to carry signal.
    ASSERT_GT (testkit::rms (out.left), 1.0e-3);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], out.right[i]) << "sample " << i;
}

TEST (GateReverbCore, EnergyDecaySlopeMatchesDecayTime)
{
    const double rate = 48000.0;
    for (const float decay : { 1.0f, 2.0f, 5.0f })
    {
        GateReverbCore::Params p; // the "Reverb" defaults: Hall, 40 % damping
        p.decaySeconds = decay;
        p.preDelayMs = 0.0f;
        // 1.6 decay times let the tail fall by about 96 dB, so cutting it off there hardly bends
        // the curve between -5 and -25 dB.
        const int length = (int) (rate * decay * 1.6);
        const auto impulse = testkit::impulse (length, 0, 1.0f);
        const auto out = runFresh (rate, p, impulse, impulse);
        ASSERT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right));
        const double rt60 = measureRt60 (out.left, out.right, rate);
        EXPECT_NEAR (rt60, decay, 0.2 * decay) << "Decay " << decay << " s measured " << rt60 << " s";
    }
}

TEST (GateReverbCore, LeftImpulseReachesLeftOutputFirstThroughItsReflection)
{
    const double rate = 48000.0;
    GateReverbCore::Params p;
    p.mode = 0; // Room
    p.preDelayMs = 10.0f;
    p.modulation = 0.0f;
    const auto impulse = testkit::impulse (9600, 0, 1.0f);
    const auto silence = std::vector<float> (9600, 0.0f);
    const auto out = runFresh (rate, p, impulse, silence);

    // -1 marks a channel with nothing above the threshold yet. If it stays, the check for that
    // side fails: -1 is neither within 1 of 820 nor greater than 480 + 894 = 1374.
    int firstLeft = -1, firstRight = -1;
    for (int i = 0; i < 9600; ++i)
    {
        if (firstLeft < 0 && std::abs (out.left[(size_t) i]) > 1.0e-9f)
            firstLeft = i;
        if (firstRight < 0 && std::abs (out.right[(size_t) i]) > 1.0e-9f)
            firstRight = i;
    }
    // 10 ms pre-delay + 7.1 ms first left reflection = 820.8 samples; the interpolated
    // read touches the sample before.
    EXPECT_NEAR (firstLeft, 820, 1);
    // The right output waits for the network: at least the shortest Room line (23.3 ms x 0.8).
    EXPECT_GT (firstRight, 480 + (int) (0.0233 * 0.8 * rate));
}

TEST (GateReverbCore, PlateHasNoEarlyReflections)
{
    GateReverbCore::Params p;
    p.mode = 2;
    p.preDelayMs = 0.0f;
    p.size = 0.0f;
    const auto impulse = testkit::impulse (4800, 0, 1.0f);
    const auto out = runFresh (48000.0, p, impulse, impulse);
    // Shortest Plate line: 23.3 ms x 0.6 x 0.5 = 335 samples, minus modulation and taps.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (out.left[(size_t) i], 0.0f) << i;
}

TEST (GateReverbCore, OutOfRangeFieldsActAsTheirLimits)
{
    // Each pair must give identical output: the core clamps what its owners hand over.
    struct Case
    {
        const char* what;
        GateReverbCore::Params given, clamped;
    };
    GateReverbCore::Params base;
    std::vector<Case> cases;
    auto add = [&] (const char* what, auto setGiven, auto setClamped)
    {
        Case c { what, base, base };
        setGiven (c.given);
        setClamped (c.clamped);
        cases.push_back (c);
    };
    add (
        "pre-delay 500", [] (auto& p)
        { p.preDelayMs = 500.0f; },
        [] (auto& p)
        { p.preDelayMs = 200.0f; });
    add (
        "decay 0", [] (auto& p)
        { p.decaySeconds = 0.0f; },
        [] (auto& p)
        { p.decaySeconds = 0.1f; });
    // Regression: mode and size were trusted; mode 7 indexed past the mode tables.
    add (
        "mode 7", [] (auto& p)
        { p.mode = 7; },
        [] (auto& p)
        { p.mode = 2; });
    add (
        "mode -3", [] (auto& p)
        { p.mode = -3; },
        [] (auto& p)
        { p.mode = 0; });
    add (
        "size 4", [] (auto& p)
        { p.size = 4.0f; },
        [] (auto& p)
        { p.size = 1.0f; });
    add (
        "size -1", [] (auto& p)
        { p.size = -1.0f; },
        [] (auto& p)
        { p.size = 0.0f; });
    // 0.45 x 44100 = 19845 Hz. At 48 kHz the limit would be 21600 Hz and 20000 would stay below
    // it, so this case needs the lower rate.
    add (
        "hi cut above 0.45 x rate", [] (auto& p)
        { p.hiCutHz = 20000.0f; },
        [] (auto& p)
        { p.hiCutHz = 19845.0f; });

    const auto in = testkit::whiteNoise (12000, 3, 0.5f);
    for (const auto& c : cases)
    {
        // The first letter of the name picks the rate: a further case starting with 'h' would run
        // at 44.1 kHz too.
        const double rate = c.what[0] == 'h' ? 44100.0 : 48000.0;
        const auto a = runFresh (rate, c.given, in, in);
        const auto b = runFresh (rate, c.clamped, in, in);
        EXPECT_EQ (a.left, b.left) << c.what;
        EXPECT_EQ (a.right, b.right) << c.what;
    }
}

TEST (GateReverbCore, NonFiniteFieldsKeepTheOutputFinite)
{
    // NaN compares false with both limits, so an ordinary clamp can hand it straight back, while
    // infinity ends at the upper limit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GateReverbCore::Params p;
    p.size = nan;
    p.decaySeconds = inf;
    p.preDelayMs = nan;
    p.damping = nan;
    p.modulation = nan;
    p.width = nan;
    p.loCutHz = nan;
    p.hiCutHz = inf;
    const auto in = testkit::whiteNoise (24000, 5, 1.0f);
    const auto out = runFresh (48000.0, p, in, in);
    EXPECT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right));
}

TEST (GateReverbCore, ResetJumpsToNewSizeWithAnEmptyTank)
{
    GateReverbCore::Params small;
    small.size = 0.0f;
    GateReverbCore::Params large;
    large.size = 1.0f;

    const auto in = testkit::whiteNoise (4800, 9, 0.5f);
    GateReverbCore core;
    core.prepare (48000.0);
    runCore (core, small, in, in);
    // The first run leaves a tail and a size of 0 behind. The large size arrives only with the
    // first setParams after reset, so the core must take it at once, without a glide, to match a
    // new one exactly.
    core.reset();
    const auto afterReset = runCore (core, large, in, in);
    const auto fresh = runFresh (48000.0, large, in, in);
    EXPECT_EQ (afterReset.left, fresh.left);
}

TEST (GateReverbCore, ProcessingAllocatesNothing)
{
    GateReverbCore core;
    // prepare stays outside the counted part; setParams, processSample and reset are inside it,
    // with a new size for each block.
    core.prepare (48000.0);
    GateReverbCore::Params p;
    float l = 0, r = 0;
    const auto count = testkit::AllocationGuard::countAllocations ([&]
                                                                   {
        for (int block = 0; block < 50; ++block)
        {
            p.size = (float) block / 50.0f;
            core.setParams (p);
            for (int i = 0; i < 64; ++i)
                core.processSample (0.1f, -0.1f, l, r);
        }
        core.reset(); });
    EXPECT_EQ (count, 0);
}

TEST (GateReverbCore, SizeChangeGlidesInsteadOfClicking)
{
    GateReverbCore core;
    core.prepare (48000.0);
    GateReverbCore::Params p;
    p.modulation = 0.0f;
    const auto tone = testkit::sine (200.0, 48000.0, 48000, 0.5f);
    // 48000 samples hold 200 whole cycles of the tone, so the second run continues the input
    // without a break and a large step in the output must come from the core.
    const auto before = runCore (core, p, tone, tone);
    p.size = 1.0f;
    const auto after = runCore (core, p, tone, tone);

    auto largestStep = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        float step = 0.0f;
        for (size_t i = from + 1; i < to; ++i)
            step = std::max (step, std::abs (x[i] - x[i - 1]));
        return step;
    };
    // A jump of the read positions would put a step of the tail's own size into the output.
    EXPECT_LT (largestStep (after.left, 0, 4000), 1.5f * largestStep (before.left, 40000, 48000));
}
