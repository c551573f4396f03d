// Regression: design frequencies above 0.45 x rate (key low-pass, de-esser and
// sibilance bands, multiband crossovers, K-weighting) gave unstable biquads at
// low device rates. Every dynamics effect stays finite with its parameters at
// their extremes at rates well below the usual ones.

#include "effects/dynamics/DynamicsEffects.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>

TEST (DynamicsAtLowRates, OutputStaysFiniteAtParameterExtremes)
{
    const CreateFunction effects[] = { createCompressor, createCompander, createExpander, createGate,
                                       createBusComp, createLimiter, createLoudnessTarget, createDucking,
                                       createMultibandComp, createDeEsser, createSibilanceControl, createHumRemover };
    for (auto create : effects)
        for (double rate : { 8000.0, 16000.0, 22050.0 })
            EXPECT_TRUE (testkit::outputFiniteAtParameterExtremes (testkit::factoryFor (create), rate, 256)) << rate;
}
