// The built-in effect table against what the registry really does: every code
// it names or makes has its row and no other code does, a made effect carries
// its row's code, name and parameter layout, the FX Chain's catalogue only
// holds codes of the table, and the tail flag says whether the effect rings on
// after a burst.

#include "effects/core/BuiltInEffects.h"
#include "effects/registry/EffectRegistry.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{
using BuiltInEffects::Role;

/** Every code the registry could name: the built-in range and a margin either side. */
constexpr int lastCodeWalked = 200;

/** Mean power of both channels over [from, to), in dB (-300 for silence). */
double powerDb (const testkit::StereoSignal& s, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) s.left[(size_t) i] * s.left[(size_t) i] + (double) s.right[(size_t) i] * s.right[(size_t) i];
    return 10.0 * std::log10 (sum / (2.0 * (to - from)) + 1.0e-30);
}
} // namespace

TEST (BuiltInEffects, theRegistryNamesAndMakesExactlyTheTablesCodes)
{
    std::set<int> seen;
    for (const auto& row : BuiltInEffects::table)
        EXPECT_TRUE (seen.insert (row.code).second) << "code " << row.code << " has two rows";

    for (int code = -1; code <= lastCodeWalked; ++code)
    {
        SCOPED_TRACE (code);
        const auto* row = BuiltInEffects::find (code);
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, code);

        const bool named = row != nullptr && row->role != Role::catalogueOnly;
        EXPECT_EQ (insertEffectName (code), named ? juce::String (row->name) : juce::String ("- Empty -"));
        ASSERT_EQ (fx != nullptr, row != nullptr && row->role == Role::made);
        if (fx == nullptr)
            continue;
        EXPECT_EQ (fx->typeCode(), code);
        EXPECT_EQ (fx->name(), juce::String (row->faceName != nullptr ? row->faceName : row->name));
        EXPECT_EQ (fx->numParams(), row->layout.numParams);
        EXPECT_EQ (fx->keyParamIndex(), row->layout.keyParam);
    }

    // The type-code table the tools and benchmarks walk is the table's made and name-only rows.
    std::set<int> listed;
    for (const auto& type : insertEffectTypes())
    {
        const auto* row = BuiltInEffects::find (type.code);
        ASSERT_NE (row, nullptr) << type.code;
        EXPECT_STREQ (type.name, row->name);
        EXPECT_EQ (type.create != nullptr, row->role == Role::made) << type.code;
        listed.insert (type.code);
    }
    for (const auto& row : BuiltInEffects::table)
        EXPECT_EQ (listed.count (row.code) == 1, row.role != Role::catalogueOnly) << row.code;
}

TEST (BuiltInEffects, theCataloguesKindsAreTableCodesWithTheirRowsLayout)
{
    std::set<int> reached;
    for (int kind = 0; kind < numEffectKinds; ++kind)
    {
        SCOPED_TRACE (kind);
        std::unique_ptr<InsertEffect> fx;
        createEffectByKind (fx, kind);
        ASSERT_NE (fx, nullptr);
        if (fx->typeCode() == 50) // the Retired effect keeps an old kind's place; it has no row
            continue;
        const auto* row = BuiltInEffects::find (fx->typeCode());
        ASSERT_NE (row, nullptr) << fx->typeCode();
        EXPECT_EQ (effectKindTypeCode (kind), row->code);
        EXPECT_EQ (fx->numParams(), row->layout.numParams);
        EXPECT_EQ (fx->keyParamIndex(), row->layout.keyParam);
        reached.insert (row->code);
    }
    // A catalogue-only row that no kind reaches would be a code nothing uses.
    for (const auto& row : BuiltInEffects::table)
        EXPECT_TRUE (row.role != Role::catalogueOnly || reached.count (row.code) == 1) << row.code;
}

TEST (BuiltInEffects, anEffectRingsOnAfterABurstExactlyWhenItsRowSaysItHasATail)
{
    // A 50 ms noise burst, then silence; the window 0.1 to 0.8 s after the burst (the delay's first echo comes after 0.3 s) is measured
    // against a twin fed only silence, so generators (the test tone, the vinyl noise) do not
    // count as ringing. Reverbs and the delay sit above -55 dB there; filters and the
    // oversamplers die below -80 dB.
    constexpr double rate = 48000.0;
    constexpr int burst = 2400, windowStart = burst + 4800, windowEnd = burst + 38400, total = 48000;
    constexpr double ringingDb = -65.0;
    for (const auto& row : BuiltInEffects::table)
    {
        if (row.role != Role::made)
            continue;
        SCOPED_TRACE (row.name);
        auto tailDb = [&] (bool withBurst)
        {
            std::unique_ptr<InsertEffect> fx;
            createInsertEffect (fx, row.code);
            testkit::FakeEffectHost host (*fx, rate, 512);
            host.prepare();
            auto signal = testkit::StereoSignal::silence (total);
            if (withBurst)
            {
                const auto noise = testkit::whiteNoise (burst, 7, 0.5f);
                std::copy (noise.begin(), noise.end(), signal.left.begin());
                std::copy (noise.begin(), noise.end(), signal.right.begin());
            }
            host.process (signal, testkit::FakeEffectHost::BlockLengths::fixed);
            return powerDb (signal, windowStart, windowEnd);
        };
        const double afterBurst = tailDb (true), afterSilence = tailDb (false);
        const bool rings = afterBurst > ringingDb && afterBurst > afterSilence + 10.0;
        EXPECT_EQ (rings, BuiltInEffects::ringsOn (row.code)) << afterBurst << " dB after the burst, " << afterSilence << " dB after silence";
    }
    EXPECT_FALSE (BuiltInEffects::ringsOn (firstPluginTypeCode));
    EXPECT_FALSE (BuiltInEffects::ringsOn (0));
}
