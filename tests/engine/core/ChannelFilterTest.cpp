/*
 * Drives one mixer channel with test signals and checks its high-pass, low-pass,
 * sidechain-controlled cutoff and input delay against calculated values. Each case builds a fresh
 * rig, starts it, adds a channel, stores the settings and only then renders, so no filter or delay
 * state carries over between cases. Most tests pass a whole signal through the rig block by block
 * and analyse the collected output; the switch and sidechain checks read the channel's own state
 * after rendering instead.
 */
#include "EngineTestSupport.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace enginetest;

namespace
{
constexpr int blockSize = 256;

/** Renders a mono signal through one channel (input 1 -> device pair 1); returns output 1. */
std::vector<float> renderThrough (EngineRig& rig, const std::vector<float>& signal)
{
    std::vector<float> out;
    out.reserve (signal.size());
    // Only whole blocks are rendered: a shorter remainder is dropped, so the output can be shorter
    // than the signal.
    for (size_t pos = 0; pos + blockSize <= signal.size(); pos += blockSize)
    {
        std::copy_n (signal.data() + pos, blockSize, rig.inputs[0].data());
        rig.render (blockSize);
        out.insert (out.end(), rig.outputs[0].begin(), rig.outputs[0].begin() + blockSize);
    }
    return out;
}

/** The fourth-order Butterworth through the bilinear transform (the design's own warping). */
double butterworthDb (bool highPass, double f, double fc, double fs)
{
    // Both frequencies are prewarped with tan, so the ratio is exactly 1 at the cutoff and the
    // result there is -10 log10(2), about -3.01 dB, at every sample rate.
    const double ratio = std::tan (std::numbers::pi * f / fs) / std::tan (std::numbers::pi * fc / fs);
    // A high-pass mirrors the low-pass by inverting the ratio: 50 Hz against a 100 Hz cutoff gives
    // x near 2, so about -10 log10(257) = -24.1 dB.
    const double x = highPass ? 1.0 / ratio : ratio;
    return -10.0 * std::log10 (1.0 + std::pow (x, 8.0));
}
} // namespace

TEST (ChannelFilter, highAndLowPassMatchTheFourthOrderButterworthWithin0p1Db)
{
    struct Case
    {
        bool highPass;
        float cutoff;
        double frequency;
    };
    const Case cases[] = {
        { true, 100.0f, 50.0 },
        { true, 100.0f, 100.0 },
        { true, 100.0f, 200.0 },
        { true, 100.0f, 1000.0 },
        { false, 5000.0f, 2500.0 },
        { false, 5000.0f, 5000.0 },
        { false, 5000.0f, 8000.0 },
        { false, 5000.0f, 500.0 },
    };
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            EngineRig rig (fs, 256, 2, 2);
            rig.start();
            auto& ch = rig.add (0, 1, 1, 10);
            if (c.highPass)
                ch.hpfFreq.store (c.cutoff);
            else
                ch.lpfFreq.store (c.cutoff);

            // Half a second rounded down to whole blocks, so nothing is dropped: at 44100 Hz,
            // 22050 becomes 86 x 256 = 22016.
            const int total = (int) (fs * 0.5) / blockSize * blockSize;
            const auto in = testkit::sine (c.frequency, fs, total, 0.5f);
            const auto out = renderThrough (rig, in);
            // The first 0.15 s holds the fade-in and the filter's transient, which would bias the
            // amplitude measurement.
            const size_t settle = (size_t) (fs * 0.15);
            const std::span<const float> steady (out.data() + settle, out.size() - settle);
            const double measuredDb = testkit::gainToDb (testkit::goertzelAmplitude (steady, c.frequency, fs) / 0.5);
            EXPECT_NEAR (measuredDb, butterworthDb (c.highPass, c.frequency, c.cutoff, fs), 0.1)
                << (c.highPass ? "HPF " : "LPF ") << c.cutoff << " at " << c.frequency << " Hz, fs " << fs;
        }
    }
}

TEST (ChannelFilter, filtersStayStableAndFiniteAt32kHzWithCutoffsAboveNyquistLimit)
{
    // Regression: cutoffs were clamped to 20 kHz only, so at 32 kHz a 19-20 kHz
    // low-pass or a 15 kHz high-pass made an unstable biquad.
    struct Case
    {
        float hpf, lpf;
    };
    for (auto [hpf, lpf] : { Case { 20.0f, 19000.0f }, Case { 20.0f, 19949.0f }, Case { 15000.0f, 20000.0f }, Case { 15000.0f, 19000.0f } })
    {
        EngineRig rig (32000.0, 256, 2, 2);
        rig.start();
        auto& ch = rig.add (0, 1, 1, 10);
        ch.hpfFreq.store (hpf);
        ch.lpfFreq.store (lpf);
        // Noise excites the whole band, and 32000 samples are exactly 125 blocks.
        const auto in = testkit::whiteNoise (32000, 7, 0.5f);
        const auto out = renderThrough (rig, in);
        EXPECT_TRUE (testkit::allFinite (out)) << hpf << " " << lpf;
        EXPECT_LT (testkit::peak (out), 2.0) << hpf << " " << lpf;
        if (hpf <= 20.0f)
        {
            // A low-pass at or above 0.45 x rate is off: the signal passes unchanged after the fade-in.
            const std::span<const float> tail (out.data() + 4096, out.size() - 4096);
            // The reference takes its length from the output and has no offset, so any added
            // latency would fail the comparison too.
            const std::span<const float> ref (in.data() + 4096, out.size() - 4096);
            EXPECT_LT (testkit::differenceDb (tail, ref), -120.0) << lpf;
        }
    }
}

TEST (ChannelFilter, filterSwitchThresholdsAndSidechainMove)
{
    struct Case
    {
        float hpf, lpf;
        bool hpfOn, lpfOn;
    };
    // Both limits are exclusive: the high-pass turns on only above 20.5 Hz and the low-pass only
    // below 19950 Hz. At 48 kHz the 0.45 x rate limit is 21600 Hz, so it does not interfere.
    for (auto [hpf, lpf, hpfOn, lpfOn] : { Case { 20.5f, 20000.0f, false, false }, Case { 20.6f, 20000.0f, true, false },
                                           Case { 20.0f, 19950.0f, false, false }, Case { 20.0f, 19949.0f, false, true } })
    {
        EngineRig rig (48000.0, 256, 2, 2);
        rig.start();
        auto& ch = rig.add (0, 1, 1, 10);
        ch.hpfFreq.store (hpf);
        ch.lpfFreq.store (lpf);
        rig.render (blockSize);
        EXPECT_EQ (ch.hpfWasOn, hpfOn) << hpf;
        EXPECT_EQ (ch.lpfWasOn, lpfOn) << lpf;
    }

    // A key 12 dB or more above the threshold with amount 0.5 and range 2 doubles the cutoff.
    EngineRig rig (48000.0, 256, 2, 2);
    rig.start();
    rig.add (0, 1, 1, 26); // the key: Audio 1, code 2
    auto& ch = rig.add (0, 2, 2, 10);
    ch.hpfFreq.store (100.0f);
    ch.hpfSc.src.store (RoutingIds::channelCodeFor (0, 1));
    ch.hpfSc.amount.store (0.5f);
    ch.hpfSc.range.store (2.0f);
    ch.hpfSc.thresh.store (-40.0f);
    ch.hpfSc.attack.store (0.5f);
    // A constant 0.5 measures 20 log10(0.5) = -6.02 dB, about 34 dB above the -40 dB threshold and
    // so well past the 12 dB needed for the full shift.
    rig.fillInput (0, 0.5f, blockSize);
    for (int b = 0; b < 20; ++b)
        rig.render (blockSize);
    EXPECT_NEAR (ch.hpfSc.liveCutoff.load(), 200.0f, 0.01f);
    EXPECT_NEAR (ch.hpfSc.levelDb.load(), -6.02f, 0.01f);

    // A source that no channel has measures -120 dB and releases back to the base.
    ch.hpfSc.src.store (RoutingIds::channelCodeFor (0, 9));
    ch.hpfSc.release.store (0.5f);
    for (int b = 0; b < 20; ++b)
        rig.render (blockSize);
    EXPECT_EQ (ch.hpfSc.levelDb.load(), -120.0f);
    EXPECT_NEAR (ch.hpfSc.liveCutoff.load(), 100.0f, 0.01f);
}

TEST (ChannelFilter, alignmentDelayDelaysTheInputAndClampsTo32767)
{
    for (auto [setting, expected] : { std::pair { 300, 300 }, std::pair { 40000, 32767 } })
    {
        EngineRig rig (48000.0, 256, 2, 2);
        rig.start();
        auto& ch = rig.add (0, 1, 1, 10);
        ch.inputDelay.store (setting);
        // This gives 134 blocks, or 34304 samples, enough to hold the latest expected arrival at
        // 1000 + 32767 = 33767.
        std::vector<float> in ((size_t) (34000 / blockSize + 2) * blockSize, 0.0f);
        // The impulse sits well after the channel's initial fade-in, which would otherwise scale
        // it down.
        in[1000] = 1.0f;
        const auto out = renderThrough (rig, in);
        EXPECT_EQ (testkit::impulseDelay (out), 1000 + expected) << setting;
    }
}
