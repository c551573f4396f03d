// Properties every effect of the library must have, checked over the whole
// set: identity, finite output at parameter extremes and odd block sizes, no
// allocation while processing, a silent input giving a decaying tail.

#include "TimeTestUtil.h"

#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/Signals.h"

#include <limits>
#include <random>

namespace
{
// The identity an effect must report after creation. The params count is checked against both the
// return value of create and numParams().
struct Entry
{
    CreateFunction create;
    int code;
    const char* name;
    int params;
};

// Written by hand and not read from the registry, so a new effect is covered by the tests below
// only once it has a row here. The names are those the effects give themselves: code 80 says "Wide
// Chorus", though the registry's row is called "Dimension Chorus".
const std::vector<Entry> allEffects {
    { createReverbEffect, 5, "Reverb", 11 },
    { createDelay, 6, "Delay", 9 },
    { createChorus, 7, "Chorus", 10 },
    { createAutoPan, 18, "Auto Pan", 8 },
    { createEnvShaper, 20, "Envelope Shaper", 75 },
    { createPhaser, 21, "Phaser", 9 },
    { createFlanger, 22, "Flanger", 9 },
    { createTremolo, 26, "Tremolo", 8 },
    { createGateReverb, 38, "Gate Reverb", 13 },
    { createNonLinReverb, 39, "Non-Lin Reverb", 8 },
    { createVocalReverb, 40, "Vocal Reverb", 12 },
    { createSampleDelay, 60, "Sample Delay", 5 },
    { createAutoWah, 66, "Auto Wah", 8 },
    { createPlateReverb, 73, "Plate Reverb", 6 },
    { createDimensionChorus, 80, "Wide Chorus", 3 },
    { createDigitalHall, 81, "Digital Hall", 8 },
    { createHalo, 106, "Halo", 26 },
};
} // namespace

TEST (TimeEffects, CreateFunctionsGiveTheirCodeNameAndDefaults)
{
    for (const auto& e : allEffects)
    {
        std::unique_ptr<InsertEffect> fx;
        EXPECT_EQ (e.create (fx), e.params) << e.name;
        ASSERT_NE (fx, nullptr) << e.name;
        EXPECT_EQ (fx->typeCode(), e.code) << e.name;
        EXPECT_EQ (fx->name(), juce::String (e.name));
        EXPECT_EQ (fx->numParams(), e.params) << e.name;
        EXPECT_EQ (fx->latencySamples(), 0) << e.name;
        for (int i = 0; i < fx->numParams(); ++i)
        {
            // Each index below numParams() must have an entry. The assertion comes first because
            // the checks after it read through the pointer.
            const auto* info = fx->paramInfo (i);
            ASSERT_NE (info, nullptr) << e.name << " " << i;
            EXPECT_EQ (fx->getParam (i), info->def) << e.name << " " << info->name;
            EXPECT_LE (info->min, info->def) << e.name << " " << info->name;
            EXPECT_GE (info->max, info->def) << e.name << " " << info->name;
        }
        // One past the last index must give null instead of reading beyond the table.
        EXPECT_EQ (fx->paramInfo (e.params), nullptr) << e.name;
    }
}

TEST (TimeEffects, OutputStaysFiniteAtParameterExtremesAndAnyBlockLength)
{
    // The clock stays in scope for all effects and trials. Its 300 BPM makes tempo-synced times
    // short.
    timetest::BeatClock clock (true, 3.7, 300.0f);
    // The fixed seed makes the random trial repeatable. One generator serves the whole list, so
    // adding, removing or reordering an effect or parameter changes the values drawn for those
    // after it.
    std::mt19937 rng (20261221);
    for (const auto& e : allEffects)
    {
        for (const double rate : { 16000.0, 44100.0, 192000.0 })
        {
            for (int trial = 0; trial < 3; ++trial)
            {
                auto fx = timetest::make (e.create, rate, 512);
                // trial 0: every minimum, 1: every maximum, 2: random values
                for (int i = 0; i < fx->numParams(); ++i)
                {
                    const auto* info = fx->paramInfo (i);
                    // Key source parameters stay at their default, since their value selects a
                    // source and is not a setting to sweep.
                    if (info->isKeySource())
                        continue;
                    const float v = trial == 0 ? info->min : trial == 1 ? info->max
                                                                        : std::uniform_real_distribution<float> (info->min, info->max) (rng);
                    fx->setParamClamped (i, v);
                }
                // A quarter of a second at any rate: 4000 samples at 16 kHz, 48000 at 192 kHz.
                auto noise = testkit::whiteNoise ((int) (rate * 0.25), 7, 1.0f);
                timetest::Stereo in { noise, testkit::whiteNoise ((int) (rate * 0.25), 8, 1.0f) };
                testkit::BlockRunner runner (512, 99 + (uint32_t) trial);
                // The runner picks each length n and the effect writes in place, so in holds the
                // output once the run ends.
                runner.run (in.left, in.right, [&] (float* l, float* r, int n)
                            { fx->process (l, r, n); });
                ASSERT_TRUE (testkit::allFinite (in.left) && testkit::allFinite (in.right)) << e.name << " at " << rate << " trial " << trial;
                // 64 is about 36 dB above full scale. The limit catches runaway feedback and
                // leaves room for loud but stable settings.
                EXPECT_LT (testkit::peak (in.left), 64.0) << e.name << " at " << rate << " trial " << trial;
            }
        }
    }
}

TEST (TimeEffects, NonFiniteValuesWrittenStraightIntoTheParametersStaySafe)
{
    // Writers clamp, but a stored value can still bypass them; no effect may index,
    // loop or filter with a non-finite value.
    timetest::BeatClock clock (true, 1.5);
    for (const auto& e : allEffects)
    {
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        {
            auto fx = timetest::make (e.create, 48000.0, 512);
            // Storing into params directly skips setParamClamped, which is how a non-finite value
            // gets in. Key source parameters are included here.
            for (int i = 0; i < fx->numParams(); ++i)
                fx->params[(size_t) i].store (bad);
            auto in = timetest::stereo (testkit::whiteNoise (9600, 12, 0.5f));
            const auto out = timetest::run (*fx, in, 480);
            // The tick also runs with the bad values in place, because an effect may size its
            // buffers from its parameters there, as the delay does with its lines.
            fx->messageThreadTick();
            EXPECT_TRUE (testkit::allFinite (out.left) && testkit::allFinite (out.right)) << e.name << " with " << bad;
        }
    }
}

TEST (TimeEffects, ProcessAllocatesNothing)
{
    timetest::BeatClock clock (true);
    for (const auto& e : allEffects)
    {
        auto fx = timetest::make (e.create, 48000.0, 512);
        auto in = timetest::stereo (testkit::whiteNoise (4096, 3, 0.5f));
        // Only work inside the lambda is counted. Creating and preparing the effect and making the
        // noise happen before it and may allocate.
        const auto count = testkit::AllocationGuard::countAllocations ([&]
                                                                       {
            // Eight calls: one of a single sample at 0, then seven of 511 samples at 512 to 3584.
            // Neither length is the prepared 512.
            for (int start = 0; start + 512 <= 4096; start += 512)
                fx->process (in.left.data() + start, in.right.data() + start, start == 0 ? 1 : 511);
            // reset() falls under the same rule as process, and the block of length 0 after it
            // must be accepted without allocating.
            fx->reset();
            fx->process (in.left.data(), in.right.data(), 0); });
        EXPECT_EQ (count, 0) << e.name;
    }
}

TEST (TimeEffects, SilenceInGivesSilenceOrADecayingTail)
{
    timetest::BeatClock clock (false);
    for (const auto& e : allEffects)
    {
        auto fx = timetest::make (e.create, 48000.0, 512);
        auto burst = testkit::whiteNoise (4800, 4, 0.5f);
        // 0.1 s of noise followed by zeros up to 12 s in total.
        burst.resize (48000 * 12, 0.0f);
        const auto out = timetest::run (*fx, timetest::stereo (burst), 512);
        // Samples 528000 to 575999. The burst ends at 4800, so a tail has 10.9 s to fall before it
        // is measured, and even the reverbs at their defaults must be below -60 dB by then.
        const std::span<const float> lastSecond (out.left.data() + out.left.size() - 48000, 48000);
        EXPECT_LT (testkit::peakDb (lastSecond), -60.0) << e.name;
    }
}
