/*
 * Checks the voice denoiser's delay, its noise reduction and the learned noise profile it saves as
 * state values. Signals are built from seeded noise and tones and processed in place, and input
 * and output are then compared with the mode's delay taken out. In the state values, number 0
 * marks a profile as present and numbers 1 to 257 are its points; the tests copy them between
 * effects or fill them with bad numbers. Latency modes are set either before prepare() or while
 * running.
 */
#include "MeteringTestSupport.h"
#include "effects/metering/MeteringEffects.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <limits>

namespace
{
using namespace metering_test;

// Parameter indices in the order of the effect's table. The enum is unscoped so that its names
// convert to int in setParamClamped() and params[].
enum
{
    pAmount,
    pRange,
    pAttack,
    pRelease,
    pLearn,
    pLatency
};

// Uniform noise with peak a has an RMS of a / sqrt(3), so the peak is raised by sqrt(3) to reach
// the wanted RMS. For -40 dB that is 0.01 * 1.732 = 0.0173.
std::vector<float> noiseAtRms (int numSamples, uint32_t seed, double rmsDb)
{
    return testkit::whiteNoise (numSamples, seed, (float) (testkit::dbToGain (rmsDb) * std::sqrt (3.0)));
}

// At 96 kHz the frame doubles, which keeps the delay the same in time: 512 / 48000 and 1024 /
// 96000 are both 10.7 ms.
TEST (VoiceDenoise, AmountZeroIsADelayOfOneFrameOrNoneInZeroMode)
{
    struct Case
    {
        int mode, delay48k, delay96k;
    };
    for (const auto& c : { Case { 0, 512, 1024 }, Case { 1, 256, 512 }, Case { 2, 128, 256 }, Case { 3, 0, 0 } })
    {
        for (double rate : { 48000.0, 96000.0 })
        {
            auto fx = make (createVoiceDenoise, rate);
            fx->setParamClamped (pAmount, 0.0f);
            fx->setParamClamped (pLatency, (float) c.mode);
            // Prepared again so that the chosen mode is in force when latencySamples() is read,
            // before any audio has run.
            fx->prepare (rate, 512);
            const int delay = rate < 70000.0 ? c.delay48k : c.delay96k;
            EXPECT_EQ (fx->latencySamples(), delay) << "mode " << c.mode << " at " << rate;

            const auto input = noiseAtRms (8192, 9u, -12.0);
            auto l = input, r = input;
            // Blocks of 500 do not line up with frames of 128, 256, 512 or 1024 samples, so block
            // and frame borders keep shifting against each other.
            run (*fx, l, r, 500);
            double maxError = 0.0;
            // Skips the start-up and keeps the index i - delay from going below zero, as the
            // longest delay is 1024.
            for (size_t i = 4096; i < input.size(); ++i)
                maxError = std::max (maxError, (double) std::abs (l[i] - input[i - (size_t) delay]));
            EXPECT_LT (maxError, 1e-4) << "mode " << c.mode << " at " << rate;
        }
    }
}

TEST (VoiceDenoise, ZeroModeWithAFlatGainCurveIsTheIdentityFilter)
{
    // Regression: the inverse-transform scale was measured with a unit
    // impulse, which made the zero-latency filter N times too loud.
    auto fx = make (createVoiceDenoise, 48000.0);
    fx->setParamClamped (pLatency, 3.0f);
    fx->setParamClamped (pAmount, 0.0f);
    const auto tone = testkit::sine (440.0, 48000.0, 16384, 0.5f);
    auto l = tone, r = tone;
    run (*fx, l, r);
    const std::span<const float> out (l), in (tone);
    // Zero mode has no delay, so both spans start at the same sample. The first half is left out
    // to let the switch of mode settle.
    EXPECT_LT (testkit::differenceDb (out.subspan (8192), in.subspan (8192)), -80.0);
}

TEST (VoiceDenoise, NoiseBetweenToneBurstsDropsWhileTheToneStays)
{
    for (int mode : { 0, 1, 2, 3 })
    {
        const double rate = 48000.0;
        const int second = 48000;
        // Seven seconds of noise at -40 dB run through the whole signal, and the tone bursts are
        // added on top of it.
        auto signal = noiseAtRms (7 * second, 21u, -40.0);
        const double toneHz = 1125.0; // on a bin centre at every frame size (375 Hz x 3)
        const auto tone = testkit::sine (toneHz, rate, 7 * second, 0.3f);
        for (int burst : { 2, 5 }) // bursts of 1 s at 2 s and 5 s
            for (int i = burst * second; i < (burst + 1) * second; ++i)
                signal[(size_t) i] += tone[(size_t) i];

        auto fx = make (createVoiceDenoise, rate);
        fx->setParamClamped (pLatency, (float) mode);
        fx->prepare (rate, 512);
        const int delay = fx->latencySamples();
        auto l = signal, r = signal;
        run (*fx, l, r);
        // Ends the test early, since levels measured on NaN samples would say nothing useful.
        ASSERT_TRUE (testkit::allFinite (l));

        const std::span<const float> in (signal), out (l);
        // The offset shifts the output window by the effect's delay, so that both windows cover
        // the same stretch of the signal.
        auto slice = [&] (std::span<const float> s, double fromSeconds, double seconds, int offset)
        {
            return s.subspan ((size_t) (fromSeconds * second) + (size_t) offset, (size_t) (seconds * second));
        };
        // From 3.9 to 4.9 s there is only noise: the first burst ended at 3 s, and the second
        // starts at 5 s.
        const double noiseDrop = testkit::rmsDb (slice (out, 3.9, 1.0, delay)) - testkit::rmsDb (slice (in, 3.9, 1.0, 0));
        EXPECT_LT (noiseDrop, -10.0) << "mode " << mode;
        // Starts 0.3 s into the second burst, when the filter has had time to open for the tone.
        const double toneChange = testkit::goertzelDb (slice (out, 5.3, 0.5, delay), toneHz, rate) - testkit::goertzelDb (slice (in, 5.3, 0.5, 0), toneHz, rate);
        EXPECT_LT (std::abs (toneChange), 1.0) << "mode " << mode;
    }
}

TEST (VoiceDenoise, NoiseThatStartsAfterSilenceIsStillTracked)
{
    // Regression: the first frame after a reset (mostly zeros) or digital
    // silence seeded the estimate far below the noise, where the hold above
    // four times the estimate kept it, so nothing was ever reduced.
    const double rate = 48000.0;
    // Half a second of digital silence, 24000 zeros, comes before the noise.
    std::vector<float> signal ((size_t) rate / 2, 0.0f);
    const auto noise = noiseAtRms ((int) (4 * rate), 17u, -40.0);
    signal.insert (signal.end(), noise.begin(), noise.end());

    auto fx = make (createVoiceDenoise, rate);
    fx->setParamClamped (pAmount, 100.0f);
    auto l = signal, r = signal;
    run (*fx, l, r);
    const std::span<const float> in (signal), out (l);
    const size_t from = signal.size() - (size_t) rate;
    // The input window starts 512 samples earlier because the default Quality mode delays by 512
    // at 48 kHz. It measures the last second, when the noise has been running for 3 s.
    EXPECT_LT (testkit::rmsDb (out.subspan (from, 40000)) - testkit::rmsDb (in.subspan (from - 512, 40000)), -10.0);
}

// Profile points must mean the same at both rates. The frame doubles with the rate, so the bins
// stay 48000 / 512 = 96000 / 1024 = 93.75 Hz apart, and point i can be compared directly. The 30 %
// tolerance allows for the random spread of noise.
TEST (VoiceDenoise, LearnedProfileRestoredAtAnotherRateReproducesTheEstimate)
{
    auto learnAt = [] (double rate)
    {
        auto fx = make (createVoiceDenoise, rate);
        fx->setParamClamped (pLearn, 1.0f);
        auto noise = noiseAtRms ((int) (2.5 * rate), 31u, -40.0);
        auto r = noise;
        run (*fx, noise, r);
        return fx;
    };

    auto learned48 = learnAt (48000.0);
    EXPECT_EQ (learned48->getParam (pLearn), 0.0f) << "Learn switches itself off";
    EXPECT_EQ (learned48->stateValue (0), 1.0);
    EXPECT_GT (learned48->stateValue (20), 0.0);

    // Receives the profile through the state values alone and never learns, as an effect does when
    // saved state is loaded into a session at another rate.
    auto restored96 = make (createVoiceDenoise, 96000.0);
    for (int i = 0; i < restored96->stateValueCount(); ++i)
        restored96->setStateValue (i, learned48->stateValue (i));
    auto learned96 = learnAt (96000.0);
    for (int i : { 1, 10, 100, 256, 257 })
        EXPECT_NEAR (learned96->stateValue (i), learned48->stateValue (i), learned48->stateValue (i) * 0.3) << "point " << i;

    // The same noise through both (long enough for the 250 ms release of a
    // fresh effect to settle): the reduction each reports agrees.
    auto noise = noiseAtRms (2 * 96000, 41u, -40.0);
    // run() overwrites its buffers, so each effect gets its own copies of the noise.
    auto a = noise, b = noise, ra = noise, rb = noise;
    run (*restored96, a, ra);
    run (*learned96, b, rb);
    // Rules out that the two agree merely because neither of them reduces anything.
    EXPECT_LT (restored96->reductionDb(), -5.0f);
    EXPECT_NEAR (restored96->reductionDb(), learned96->reductionDb(), 1.5f);
}

TEST (VoiceDenoise, BadStoredProfilePointsAreReadAsZero)
{
    auto fx = make (createVoiceDenoise, 48000.0);
    fx->setStateValue (0, 1.0);
    // The points repeat in threes: 3 is NaN, 4 is -5 and 5 is a valid 1e-6. Bad ones have to read
    // back as zero without disturbing the good ones beside them.
    for (int i = 1; i <= 257; ++i)
        fx->setStateValue (i, i % 3 == 0 ? std::numeric_limits<double>::quiet_NaN() : (i % 3 == 1 ? -5.0 : 1e-6));
    EXPECT_EQ (fx->stateValue (3), 0.0);
    EXPECT_EQ (fx->stateValue (4), 0.0);
    EXPECT_NEAR (fx->stateValue (5), 1e-6, 1e-12);

    // Audio then runs on a profile that is zero at two points out of three, which must not put NaN
    // or infinity into the output.
    auto noise = noiseAtRms (24000, 5u, -30.0);
    auto r = noise;
    run (*fx, noise, r);
    EXPECT_TRUE (testkit::allFinite (noise));
    EXPECT_TRUE (std::isfinite (fx->reductionDb()));
}

// Regression (found by fuzz_state_values): a stored point too large for a
// float became infinity in the profile and was saved back as infinity.
TEST (VoiceDenoise, StoredProfilePointTooLargeForAFloatIsReadAsZero)
{
    auto fx = make (createVoiceDenoise, 48000.0);
    fx->setStateValue (0, 1.0);
    // Point 7 is beyond the float range of about 3.4e38 and has to become zero. Point 8 is the
    // largest float itself, which still fits and must come back unchanged.
    for (int i = 1; i <= 257; ++i)
        fx->setStateValue (i, i == 7 ? 1.0e300 : (i == 8 ? (double) std::numeric_limits<float>::max() : 1e-6));
    EXPECT_EQ (fx->stateValue (7), 0.0);
    EXPECT_EQ (fx->stateValue (8), (double) std::numeric_limits<float>::max());
    for (int i = 0; i < fx->stateValueCount(); ++i)
        EXPECT_TRUE (std::isfinite (fx->stateValue (i))) << "value " << i;
}

// The modes are switched between runs without a new prepare(), so the buffers for all four must
// already exist by then. The last mode is Zero, hence the final latency of 0.
TEST (VoiceDenoise, ProcessAllocatesNothingAcrossModeChanges)
{
    auto fx = make (createVoiceDenoise, 48000.0);
    auto l = noiseAtRms (8192, 3u, -30.0), r = l;
    const auto allocations = testkit::AllocationGuard::countAllocations ([&]
                                                                         {
        for (int mode = 0; mode < 4; ++mode)
        {
            fx->params[pLatency].store ((float) mode);
            run (*fx, l, r);
        } });
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (fx->latencySamples(), 0);
}
} // namespace
