// Regression: design frequencies above 0.45 x rate (key low-pass, de-esser and
// sibilance bands, multiband crossovers, K-weighting) gave unstable biquads at
// low device rates. Every dynamics effect stays finite with its parameters at
// their extremes at rates well below the usual ones.

#include "effects/dynamics/DynamicsEffects.h"
#include "tests/support/effects/EffectTestKit.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <limits>

TEST (DynamicsAtLowRates, OutputStaysFiniteAtParameterExtremes)
{
    const CreateFunction effects[] = { createCompressor, createCompander, createExpander, createGate,
                                       createBusComp, createLimiter, createLoudnessTarget, createDucking,
                                       createMultibandComp, createDeEsser, createSibilanceControl, createHumRemover };
    for (auto create : effects)
        for (double rate : { 8000.0, 16000.0, 22050.0 })
            EXPECT_TRUE (testkit::outputBoundedAtParameterExtremes (testkit::factoryFor (create), rate, 256)) << rate;
}

// A non-finite value stored straight into a parameter (bypassing the clamping
// writer) reads as the parameter's default, so no coefficient design or
// integer cast ever sees it: the render equals the render at defaults.
TEST (DynamicsParameters, NonFiniteStoredValuesReadAsDefaults)
{
    const CreateFunction effects[] = { createCompressor, createCompander, createExpander, createGate,
                                       createBusComp, createLimiter, createLoudnessTarget, createDucking,
                                       createMultibandComp, createDeEsser, createSibilanceControl, createHumRemover };
    const auto noise = testkit::StereoSignal::fromMono (testkit::whiteNoise (48000, 61, 0.5f));
    for (auto create : effects)
    {
        std::unique_ptr<InsertEffect> reference, poisoned;
        create (reference);
        create (poisoned);
        for (int i = 0; i < poisoned->numParams(); ++i)
            poisoned->params[(size_t) i].store (i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());
        testkit::FakeEffectHost a (*reference, 48000.0, 512, 3), b (*poisoned, 48000.0, 512, 3);
        a.prepare();
        b.prepare();
        EXPECT_EQ (poisoned->latencySamples(), reference->latencySamples()) << reference->name();
        const auto expected = a.render (noise), actual = b.render (noise);
        EXPECT_TRUE (actual.allFinite()) << reference->name();
        EXPECT_EQ (actual.left, expected.left) << reference->name();
        EXPECT_EQ (actual.right, expected.right) << reference->name();
    }
}
