// The lane-parallel oversampler renders exactly as the framework's oversampler
// with the same settings: up-sampled samples, down-sampled samples and latency,
// over block lengths from 1 to the prepared maximum and across a reset.

#include "effects/colour/HalfBandOversampler.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <random>

// Feeds identical noise to JUCE's oversampler and to the lane version side by side, block by
// block: up, through one shared tanh, and down again into the buffers the noise came from. The
// raised-rate samples are compared inside the loop, the finished buffers at the end, both with
// exact equality. The generators have fixed seeds, so a failing run can be repeated.
TEST (HalfBandOversampler, RendersBitIdenticallyToTheFrameworkOversampler)
{
    struct Case
    {
        int channels, stages;
        bool maximumQuality, integerLatency;
    };
    const Case cases[] = {
        { 2, 1, true, true }, // the drive effects
        { 2, 2, true, true }, // the preamp
        { 10, 2, true, false }, // the four-band saturator
        { 1, 1, false, false },
        { 3, 3, false, true },
    };
    constexpr int maxBlock = 96, total = 3000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, " << c.stages << " stages, quality " << c.maximumQuality << ", integer latency " << c.integerLatency);
        using OS = juce::dsp::Oversampling<float>;
        OS reference ((size_t) c.channels, (size_t) c.stages, OS::filterHalfBandPolyphaseIIR, c.maximumQuality, c.integerLatency);
        reference.initProcessing (maxBlock);
        colour::HalfBandOversampler lanes;
        lanes.prepare (c.channels, c.stages, c.maximumQuality, c.integerLatency, maxBlock);
        EXPECT_EQ (lanes.latencyInSamples(), reference.getLatencyInSamples());
        // Stops here on a mismatch, because the factor bounds the loop that reads both raised-rate
        // buffers; with two stages, 96 samples become 384.
        ASSERT_EQ (lanes.factor(), (int) reference.getOversamplingFactor());

        std::vector<std::vector<float>> a, b;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            // A different seed for each channel, so lanes that got swapped would show up as
            // mismatches.
            a.push_back (testkit::whiteNoise (total, (uint32_t) (5 + ch), 0.8f));
            b.push_back (a.back());
        }
        std::mt19937 rng (3);
        std::uniform_int_distribution<int> length (1, maxBlock);
        int upMismatches = 0;
        for (int pos = 0; pos < total;)
        {
            // The window covers positions 1501 to 1595, so several short blocks may start in it
            // and each resets both sides.
            if (pos > total / 2 && pos < total / 2 + maxBlock)
            {
                reference.reset(); // mid-signal reset: both forget everything
                lanes.reset();
            }
            const int n = std::min (length (rng), total - pos);
            std::vector<float*> pa, pb;
            for (int ch = 0; ch < c.channels; ++ch)
            {
                pa.push_back (a[(size_t) ch].data() + pos);
                pb.push_back (b[(size_t) ch].data() + pos);
            }
            // The block refers to the samples behind pa without copying them, so the down pass
            // below writes its result into a.
            juce::dsp::AudioBlock<float> block (pa.data(), (size_t) c.channels, (size_t) n);
            auto up = reference.processSamplesUp (block);
            lanes.processUp (pb.data(), n);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n * lanes.factor(); ++i)
                {
                    upMismatches += up.getSample (ch, i) != lanes.channel (ch)[i];
                    // Shape both the same way, so the down path sees a changed signal.
                    const float shaped = std::tanh (2.0f * up.getSample (ch, i));
                    // Both sides get the value computed from the reference, so an error in the up
                    // path cannot also disturb the comparison of the down paths.
                    up.setSample (ch, i, shaped);
                    lanes.channel (ch)[i] = shaped;
                }
            reference.processSamplesDown (block);
            lanes.processDown (pb.data(), n);
            pos += n;
        }
        EXPECT_EQ (upMismatches, 0);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_TRUE (a[(size_t) ch] == b[(size_t) ch]) << "channel " << ch;
    }
}
