// The generic family test: every effect the registry can make (plus the
// catalogue's placeholder and Retired shapes and the test kit's dummy) must
// keep the contracts every insert slot relies on, at every common device rate
// (16 kHz and 22.05 kHz too, where fixed frequencies come closest to Nyquist)
// and at block lengths from 1 to the engine's largest prepared block. An effect
// joins simply by being registered.

#include "effects/registry/EffectRegistry.h"
#include "engine/core/ProgramFlags.h"
#include "tests/support/effects/DummyEffect.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// Effects whose impulse response at defaults does not show their latency
// (beyond generators): not linear at their defaults, or fully wet, so the first
// arrival is a designed delay. Each with the reason.
const std::set<int> latencyNotMeasurable = {
    5, // Reverb: fully wet, the first arrival is the pre-delay
    23, // Distortion: 14 dB of drive into a waveshaper
    24, // Saturator: 8 dB of drive
    25, // Analog Warmer: 30 % saturation
    38, // Gate Reverb: fully wet and gated
    39, // Non-Lin Reverb: fully wet and gated
    55, // Voice Changer: pitch-shifting grains spread an impulse over a window
    56, // Pitch Corrector: the same grain core, steered by pitch detection
    69, // Megaphone: 55 % drive inside a 450..3200 Hz band-pass
    73, // Plate Reverb: fully wet
    81, // Digital Hall: fully wet
    114, // Vazad Ozovi: multiband saturation
    40, // Vocal Reverb: fully wet, the first arrival is the pre-delay
};

// Effects whose impulse response shows their latency at 32 kHz and above but not
// at 16 and 22.05 kHz; each with the reason.
const std::set<int> latencyNotMeasurableBelow32k = {
    28, // Multiband Compressor: its crossovers sum to an all-pass whose phase near
    // Nyquist moves the impulse's half-peak a sample late (a phase shift, no delay)
};

// Effects whose live-mode latency is reported differently from the delay, by
// their description. Each with the reason.
const std::set<int> liveModeLatencyDiffers = {
    9, // Limiter: keeps a one-sample look-ahead in live mode but reports 0
    42, // Channel Strip: its limiter, in live mode, likewise
};

// Effects that, beyond generators (isGenerator), legitimately make sound from
// silence at their defaults; each with the reason.
const std::set<int> soundFromSilence = {};

// The engine prepares inserts with max(512, 2 x device buffer); 4096 stands for
// the largest device buffers.
constexpr int blockSizes[] = { 1, 64, 512, 4096 };

struct EffectCase
{
    std::string label;
    int code;
    testkit::EffectFactory make;
    bool registered = true; // false: a catalogue shape or the dummy, which the opt-outs above do not cover
};

testkit::EffectFactory kindFactory (int kind)
{
    return [kind]
    {
        std::unique_ptr<InsertEffect> fx;
        createEffectByKind (fx, kind);
        return fx;
    };
}

std::string identifier (const std::string& text)
{
    std::string out;
    for (char c : text)
        out += (std::isalnum ((unsigned char) c) != 0) ? c : '_';
    return out;
}

std::vector<EffectCase> effectCases()
{
    std::vector<EffectCase> cases;
    for (const auto& row : insertEffectTypes())
        if (row.create != nullptr)
            cases.push_back ({ identifier (row.name) + "_" + std::to_string (row.code), row.code, testkit::factoryFor (row.create) });

    // One placeholder with a key parameter, one large one, and Retired.
    for (int kind : { 24, 27, 40 })
        cases.push_back ({ "kind_" + std::to_string (kind) + "_" + std::to_string (effectKindTypeCode (kind)), effectKindTypeCode (kind), kindFactory (kind), false });

    cases.push_back ({ "TestDummy_" + std::to_string (testkit::dummyTypeCode), testkit::dummyTypeCode, testkit::factoryFor (testkit::createDummyEffect), false });
    return cases;
}

const std::vector<EffectCase>& allCases()
{
    static const auto cases = effectCases();
    return cases;
}

std::vector<size_t> caseIndices()
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < allCases().size(); ++i)
        indices.push_back (i);
    return indices;
}

const EffectCase& caseAt (size_t index)
{
    return allCases()[index];
}

class GenericEffect : public ::testing::TestWithParam<size_t>
{
protected:
    const EffectCase& effect() const { return caseAt (GetParam()); }
};

class GenericEffectAtRate : public ::testing::TestWithParam<std::tuple<size_t, double>>
{
protected:
    const EffectCase& effect() const { return caseAt (std::get<0> (GetParam())); }
    double rate() const { return std::get<1> (GetParam()); }

    template <typename Check>
    void forEachBlockSize (Check&& check)
    {
        for (int block : blockSizes)
        {
            SCOPED_TRACE ("block " + std::to_string (block) + " at " + std::to_string ((int) rate()) + " Hz");
            EXPECT_TRUE (check (effect().make, rate(), block));
        }
    }
};

/** Sets the program-wide processing switches for one scope (look-ahead and
    oversampling depend on them, and so does the latency). */
struct ScopedProgramFlags
{
    ScopedProgramFlags (bool live, bool highQuality)
        : oldLive (ProgramFlags::liveMode.exchange (live)), oldHighQuality (ProgramFlags::processing64.exchange (highQuality))
    {
    }
    ~ScopedProgramFlags()
    {
        ProgramFlags::liveMode.store (oldLive);
        ProgramFlags::processing64.store (oldHighQuality);
    }
    bool oldLive, oldHighQuality;
};

std::string effectName (const ::testing::TestParamInfo<size_t>& info)
{
    return caseAt (info.param).label;
}

std::string effectAtRateName (const ::testing::TestParamInfo<std::tuple<size_t, double>>& info)
{
    return caseAt (std::get<0> (info.param)).label + "_at_" + std::to_string ((int) std::get<1> (info.param));
}
} // namespace

TEST_P (GenericEffect, parameterTableIsWellFormedAndFreshEffectHoldsDefaults)
{
    auto fx = effect().make();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->typeCode(), effect().code);
    EXPECT_TRUE (testkit::paramTableWellFormed (*fx));
    EXPECT_TRUE (testkit::freshEffectHoldsDefaults (effect().make));
}

TEST_P (GenericEffect, outputStaysBoundedWithEachParameterAloneAtItsExtremes)
{
    EXPECT_TRUE (testkit::outputBoundedWithEachParameterAtItsExtremes (effect().make, 48000.0, 64));
    EXPECT_TRUE (testkit::outputBoundedWithEachParameterAtItsExtremes (effect().make, 32000.0, 512));
}

TEST_P (GenericEffect, processWithKeyWithoutKeyRendersAsProcess)
{
    auto fx = effect().make();
    ASSERT_NE (fx, nullptr);
    if (fx->isGenerator())
        GTEST_SKIP() << "random content differs between instances";
    EXPECT_TRUE (testkit::processWithKeyMatchesProcess (effect().make, 48000.0, 512));
}

TEST_P (GenericEffectAtRate, silenceGivesSilenceAndTailsDecay)
{
    auto fx = effect().make();
    ASSERT_NE (fx, nullptr);
    if (fx->isGenerator() || (effect().registered && soundFromSilence.count (effect().code) != 0))
        GTEST_SKIP() << "makes sound without input";
    forEachBlockSize (testkit::silenceGivesSilence);
    // The decay does not depend on the block length, and the run is long.
    EXPECT_TRUE (testkit::tailDecaysAfterBurst (effect().make, rate(), 512));
}

TEST_P (GenericEffectAtRate, outputStaysBoundedAtParameterExtremes)
{
    forEachBlockSize (testkit::outputBoundedAtParameterExtremes);
}

TEST_P (GenericEffectAtRate, processAllocatesNothing)
{
    forEachBlockSize (testkit::processAllocatesNothing);
}

TEST_P (GenericEffectAtRate, restoredStateReproducesTheRender)
{
    forEachBlockSize (testkit::stateRoundTripReproducesRender);
}

TEST_P (GenericEffectAtRate, reportedLatencyEqualsImpulseDelay)
{
    auto fx = effect().make();
    ASSERT_NE (fx, nullptr);
    if (fx->isGenerator() || (effect().registered && latencyNotMeasurable.count (effect().code) != 0))
        GTEST_SKIP() << "the impulse response at defaults does not show the latency";
    if (effect().registered && rate() < 32000.0 && latencyNotMeasurableBelow32k.count (effect().code) != 0)
        GTEST_SKIP() << "the impulse response at defaults does not show the latency at this rate";
    forEachBlockSize (testkit::latencyMatchesImpulseDelay);

    // Live mode drops look-ahead and the quality switch drops oversampling:
    // the reported latency must follow.
    if (effect().registered && liveModeLatencyDiffers.count (effect().code) != 0)
        return;
    ScopedProgramFlags flags (true, false);
    SCOPED_TRACE ("live mode, 32-bit processing");
    EXPECT_TRUE (testkit::latencyMatchesImpulseDelay (effect().make, rate(), 512));
}

INSTANTIATE_TEST_SUITE_P (Registered, GenericEffect, ::testing::ValuesIn (caseIndices()), effectName);
INSTANTIATE_TEST_SUITE_P (Registered, GenericEffectAtRate,
                          ::testing::Combine (::testing::ValuesIn (caseIndices()), ::testing::Values (16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0)),
                          effectAtRateName);
