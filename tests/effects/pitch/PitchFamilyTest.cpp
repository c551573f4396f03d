/*
 * Stores extreme values in one parameter at a time for five effects and checks that the output
 * stays finite and bounded and the latency stays within range.
 */
#include "effects/pitch/PitchEffects.h"
#include "tests/effects/pitch/PitchTestHelpers.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <limits>

using namespace pitchtest;

// Values written straight into the parameter array (a bad preset, a peer that
// skipped setParamClamped) must leave every pitch effect memory-safe and its
// output finite: each parameter in turn, with the others at their defaults.
TEST (PitchFamily, NonFiniteAndHugeParameterValuesKeepTheOutputFinite)
{
    const std::pair<const char*, CreateFunction> effects[] { { "Harmonizer", createHarmonizer },
                                                             { "Pitch Corrector", createPitchCorrector },
                                                             { "Voice Changer", createVoiceChanger },
                                                             { "Transposer", createTransposerEffect },
                                                             { "DJ FX", createDjFx } };
    const float values[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0e9f, 1.0e9f };
    const auto tone = harmonicTone (200.0, 48000.0, 6144, 0.5f);
    for (auto [name, create] : effects)
    {
        // One instance serves all values of an effect without being prepared again, so damage left
        // in its buffers by one value would also show in later runs.
        std::unique_ptr<InsertEffect> fx;
        create (fx);
        fx->prepare (48000.0, 512);
        for (int p = 0; p < fx->numParams(); ++p)
            for (float value : values)
            {
                // Defaults come back before each store; otherwise the previous parameter would
                // keep its extreme value and a failure could not be pinned on p.
                fx->setParamsToDefaults();
                fx->params[(size_t) p].store (value);
                auto left = tone;
                auto right = tone;
                runBlocks (*fx, left, right, 512, &tone, nullptr);
                ASSERT_TRUE (testkit::allFinite (left)) << name << " parameter " << p << " = " << value;
                ASSERT_TRUE (testkit::allFinite (right)) << name << " parameter " << p << " = " << value;
                // A loose ceiling: it leaves room for large gains but catches finite output that
                // is running away.
                ASSERT_LT (testkit::peak (left), 50.0) << name << " parameter " << p << " = " << value;
                const int latency = fx->latencySamples();
                ASSERT_GE (latency, 0) << name;
                ASSERT_LT (latency, 8192) << name;
            }
        // The last parameter still holds 1.0e9 here, so reset must cope with an extreme value too.
        fx->reset();
    }
}
