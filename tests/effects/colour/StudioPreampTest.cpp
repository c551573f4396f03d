/*
 * Sends quiet tones, impulses, constants and noise through newly made preamps and checks level,
 * delay, polarity, gain limits, metering and the high-pass slope. Each case sets parameters by
 * name, then compares the rendered buffer with the input, with a second instance or with a
 * computed figure. Parameters a case does not set keep the state make leaves them in, so several
 * expectations depend on the defaults.
 */
#include "ColourTestSupport.h"

#include "effects/colour/StudioPreamp.h"
#include "tests/support/effects/EffectTestKit.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

using namespace colourtest;

namespace
{
int expectedLatency()
{
    // The second argument is an exponent: 2 stages give 2^2 = 4 times oversampling. The last flag
    // requests whole-sample latency, so the rounding below mainly turns a float into an int.
    juce::dsp::Oversampling<float> os (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    os.initProcessing (512);
    return (int) std::lround (os.getLatencyInSamples());
}
} // namespace

TEST (StudioPreamp, nominalGainWithAutoLevelKeepsAQuietToneAtItsLevel)
{
    const auto in = Stereo::mono (testkit::sine (1000.0, 48000.0, 48000, 0.01f));
    for (int model = 0; model < 3; ++model)
    {
        auto fx = make (createStudioPreamp);
        set (*fx, "Model", (float) model);
        set (*fx, "Gain", StudioPreamp::modelSpecs[(size_t) model].nominalGainDb);
        const auto out = render (*fx, in);
        // Only half of the one-second render is measured, which keeps the start-up transient out
        // of the 0.2 dB tolerance.
        EXPECT_NEAR (testkit::rmsDb (tail (out.left, 24000)), testkit::rmsDb (tail (in.left, 24000)), 0.2) << "model " << model;
    }
}

TEST (StudioPreamp, latencyIsTheRoundedOversamplerLatencyAndTheMeasuredDelay)
{
    for (bool on : { false, true })
    {
        HighQuality flag (on); // the preamp oversamples whatever the flag says
        auto fx = make (createStudioPreamp);
        EXPECT_EQ (fx->latencySamples(), expectedLatency());
        auto s = Stereo::silence (4096);
        s.left[1000] = s.right[1000] = 0.01f;
        run (*fx, s, 128);
        EXPECT_EQ (testkit::impulseOnset (s.left) - 1000, expectedLatency());
    }
}

// Regression: "Invert" negated both gains, which left the output polarity as
// it was (only the even-order products flipped).
TEST (StudioPreamp, phaseInvertNegatesTheWholeOutput)
{
    const auto in = Stereo { testkit::sine (220.0, 48000.0, 8192, 0.3f), testkit::whiteNoise (8192, 14, 0.3f) };
    for (int model = 0; model < 3; ++model)
        for (float mix : { 100.0f, 40.0f })
        {
            // Two instances are needed because filter and smoothing state left by one render would
            // break the exact comparison below.
            auto normal = make (createStudioPreamp), inverted = make (createStudioPreamp);
            for (auto* fx : { normal.get(), inverted.get() })
            {
                set (*fx, "Model", (float) model);
                set (*fx, "Gain", 60.0f);
                set (*fx, "Mix", mix);
            }
            set (*inverted, "Phase", 1.0f);
            const auto a = render (*normal, in), b = render (*inverted, in);
            for (size_t i = 0; i < a.left.size(); ++i)
            {
                // Exact equality is intended: inversion may only flip the sign. At 40 % mix this
                // fails if the dry share keeps its polarity.
                ASSERT_EQ (b.left[i], -a.left[i]) << "model " << model << " mix " << mix << " sample " << i;
                ASSERT_EQ (b.right[i], -a.right[i]);
            }
            // Silence would pass the loop above, since 0 equals -0, so the output must also carry
            // signal.
            EXPECT_GT (testkit::rmsDb (a.left), -30.0);
        }
}

TEST (StudioPreamp, gainOutsideTheModelRangeActsAsTheRangeLimit)
{
    const auto in = Stereo::mono (testkit::sine (300.0, 48000.0, 8192, 0.2f));
    auto low = make (createStudioPreamp), limit = make (createStudioPreamp);
    set (*low, "Gain", 10.0f);
    set (*limit, "Gain", 20.0f);
    EXPECT_EQ (render (*low, in).left, render (*limit, in).left);
}

TEST (StudioPreamp, meterShowsTheInputPeakOfTheLastChunkAndMinus100ForSilence)
{
    auto fx = make (createStudioPreamp);
    render (*fx, Stereo::silence (1024));
    EXPECT_FLOAT_EQ (fx->readouts[1].load(), -100.0f);
    // Class A at its nominal 40 dB with a +18 dBu reference: input gain 10^(18/20).
    render (*fx, Stereo::mono (std::vector<float> (1024, 0.01f)));
    // The constant 0.01 is -40 dBFS, so the expected reading is -22. Being constant, it gives the
    // same peak whatever the length of the last chunk.
    EXPECT_NEAR (fx->readouts[1].load(), -40.0f + 18.0f, 0.1f);
}

TEST (StudioPreamp, highPassSwitchAttenuatesLowsAt18DbPerOctave)
{
    auto measure = [] (float index, double hz)
    {
        auto fx = make (createStudioPreamp);
        set (*fx, "High-Pass", index);
        const auto in = Stereo::mono (testkit::sine (hz, 48000.0, 96000, 0.001f));
        return testkit::rmsDb (tail (render (*fx, in).left, 48000)) - testkit::rmsDb (tail (in.left, 48000));
    };
    // Third-order Butterworth at 160 Hz: about -3 dB at the corner, -18 dB an octave below.
    EXPECT_NEAR (measure (3.0f, 160.0), -3.0, 0.5);
    // Subtracting the reading at index 0 cancels the level change the rest of the path makes at 80
    // Hz. One octave below the corner the filter gives -10 log10 (1 + 2^6) = -18.1 dB.
    EXPECT_NEAR (measure (3.0f, 80.0) - measure (0.0f, 80.0), -18.1, 1.0);
}
