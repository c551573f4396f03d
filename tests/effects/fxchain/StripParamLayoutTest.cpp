// The FX Chain's parameter table is a saved format: its anchors, what it leaves
// out, and the re-indexing of values saved under older, shorter tables.

#include "effects/fxchain/StripParamLayout.h"
#include "effects/registry/EffectRegistry.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace ChannelStrip;

namespace
{
// Gives the tests short access to the layout. It is returned by reference, so get has to hand out
// an object that outlives the call.
const StripParamLayout& L()
{
    return StripParamLayout::get (registryEffectFactory());
}

// Returns a std::string so that EXPECT_EQ compares text. The index is not checked and must lie
// within the table.
std::string nameAt (int i)
{
    return L().entries[(size_t) i].name;
}

// Creates one effect on its own, outside a chain, so its own descriptors can be compared with the
// mirrored ones.
std::unique_ptr<InsertEffect> kind (int k)
{
    std::unique_ptr<InsertEffect> fx;
    createEffectByKind (fx, k);
    return fx;
}
} // namespace

TEST (StripParamLayout, fixedEntriesAreTheSlotsStripControlsBypassesAndKeySource)
{
    ASSERT_EQ (L().size(), 959);
    const char* names[20] = { "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5", "Slot 6", "EQ Mode", "Live", "In Trim", "Out Trim",
                              "Voice Denoise Bypass", "Gate Bypass", "Expander Bypass", "De-esser Bypass", "Compressor Bypass",
                              "EQ Bypass", "Saturator Bypass", "Analog Warmer Bypass", "Limiter Bypass", "Key Source" };
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (nameAt (i), names[i]) << i;
        // A source kind of -1 marks an entry that belongs to the chain itself and mirrors no inner
        // effect.
        EXPECT_EQ (L().sources[(size_t) i].kind, -1) << i;
    }

    // A slot stores 0 for empty and otherwise the kind plus one, matching the choice list. Gate is
    // kind 1 and is stored as 2, so the defaults 2, 6, 5 mean Gate, EQ, Compressor and three empty
    // slots.
    const float slotDefaults[6] = { 2, 6, 5, 0, 0, 0 };
    for (int s = 0; s < 6; ++s)
    {
        const auto& e = L().entries[(size_t) s];
        EXPECT_EQ (e.min, 0.0f);
        EXPECT_EQ (e.max, 72.0f);
        EXPECT_EQ (e.def, slotDefaults[s]);
        EXPECT_STREQ (e.section, "SLOTS");
        EXPECT_EQ (e.step, 1.0f);
        EXPECT_EQ (e.enableIfParam, -1);
        const std::string choices = e.choices;
        // rfind with position 0 can only match at the start, so this is a prefix test: the first
        // choices must keep their order, or saved slot values would select other effects.
        EXPECT_EQ (choices.rfind ("- Empty -|Voice Denoise|Gate|Expander|", 0), 0u);
        EXPECT_NE (choices.find ("|Dimension Chorus|Digital Hall"), std::string::npos);
    }

    EXPECT_STREQ (L().entries[6].choices, "Standard|Dynamic");
    EXPECT_STREQ (L().entries[7].choices, "Off|On");
    for (int i : { 8, 9 })
    {
        const auto& e = L().entries[(size_t) i];
        EXPECT_EQ (e.min, -24.0f);
        EXPECT_EQ (e.max, 24.0f);
        EXPECT_STREQ (e.unit, "dB");
        EXPECT_EQ (e.decimals, 1);
        EXPECT_STREQ (e.section, "STRIP");
        EXPECT_FLOAT_EQ (e.step, 0.1f);
        EXPECT_EQ (e.choices, nullptr);
    }
    for (int i = 10; i <= 18; ++i)
    {
        const auto& e = L().entries[(size_t) i];
        EXPECT_EQ (e.def, 1.0f);
        EXPECT_STREQ (e.section, "BYPASS");
        EXPECT_STREQ (e.choices, "Off|On");
        // For kinds 0 to 8 the bypass sits at the kind plus 10. That rule ends there, since kind 9
        // has its bypass at 159, so lookups have to go through bypassIndex.
        EXPECT_EQ (L().bypassIndex[(size_t) (i - 10)], i);
    }
    const auto& key = L().entries[19];
    EXPECT_EQ (key.max, 6000.0f);
    EXPECT_STREQ (key.section, "KEY");
    EXPECT_TRUE (key.isKeySource());
}

TEST (StripParamLayout, mirroredBlocksSitAtTheirSavedIndexes)
{
    struct Anchor
    {
        int index;
        const char* name;
        int kind, inner;
    };
    // Spot checks near the edges of each kind's block. If an entry were inserted or dropped inside
    // a block, the anchors after it would shift and fail.
    const Anchor anchors[] = {
        { 20, "Voice Denoise Amount", 0, 0 },
        { 25, "Voice Denoise Latency", 0, 5 },
        { 26, "Gate Threshold", 1, 0 },
        { 36, "Gate Live Mode", 1, 11 }, // the key source (10) is skipped
        { 37, "Expander Threshold", 2, 0 },
        { 52, "De-esser Frequency", 3, 0 },
        { 60, "Compressor Threshold", 4, 0 },
        { 69, "EQ HP On", 5, 0 },
        { 105, "EQ B6 Shape", 5, 36 },
        { 106, nullptr, 6, 0 },
        { 118, "Limiter Gain", 8, 0 },
        { 122, "Limiter Live Mode", 8, 4 },
    };
    for (const auto& a : anchors)
    {
        SCOPED_TRACE (a.index);
        if (a.name != nullptr)
        {
            EXPECT_EQ (nameAt (a.index), a.name);
        }
        // Both directions are checked: sources leads from a chain index to the kind and inner
        // index, and mirrorOf has to lead back to the same place.
        EXPECT_EQ (L().sources[(size_t) a.index].kind, a.kind);
        EXPECT_EQ (L().sources[(size_t) a.index].innerIndex, a.inner);
        EXPECT_EQ (L().mirrorOf (a.kind, a.inner), a.index);
    }

    // The dynamic EQ's bands follow the last limiter entry at 122 and fill 123 to 158, 36 entries
    // for six bands.
    EXPECT_EQ (L().firstEqBand, 123);
    EXPECT_EQ (nameAt (123).rfind ("EQ Band 1 B1 ", 0), 0u);
    EXPECT_EQ (nameAt (158).rfind ("EQ Band 6 B6 ", 0), 0u);
    EXPECT_TRUE (L().sources[123].dynEqBand);
    EXPECT_STREQ (L().entries[123].section, "EQ");

    // From kind 9 on, all the bypasses come first, at 159 to 221, and the mirrored parameters
    // start after them at 222.
    EXPECT_EQ (nameAt (159), "Compander Bypass");
    EXPECT_EQ (L().bypassIndex[9], 159);
    EXPECT_EQ (nameAt (221), "Digital Hall Bypass");
    EXPECT_EQ (L().sources[222].kind, 9);
    EXPECT_EQ (L().sources[222].innerIndex, 0);
    EXPECT_EQ (L().mirrorOf (9, 15), -1); // the Compander's key source

    // Parameters 8 and 9 of the chorus sit at the very end of the table, apart from its earlier
    // ones, which leaves the indexes before them unchanged.
    EXPECT_EQ (L().sources[957].kind, kindChorus);
    EXPECT_EQ (L().sources[957].innerIndex, 8);
    EXPECT_EQ (L().sources[958].innerIndex, 9);
    EXPECT_LT (L().mirrorOf (kindChorus, 7), 900); // with the other kinds

    // A mirrored entry carries the inner descriptor under the kind's name, unlinked.
    auto gate = kind (kindGate);
    const auto& mirrored = L().entries[26];
    const auto* inner = gate->paramInfo (0);
    EXPECT_EQ (mirrored.min, inner->min);
    EXPECT_EQ (mirrored.max, inner->max);
    EXPECT_EQ (mirrored.def, inner->def);
    EXPECT_STREQ (mirrored.unit, inner->unit);
    EXPECT_STREQ (mirrored.section, "Gate");
    // An inner link is an index into the effect's own table. Copied as it is, it would point at an
    // unrelated entry of the chain, so it is dropped.
    EXPECT_EQ (mirrored.enableIfParam, -1);
}

TEST (StripParamLayout, keySourcesToolbarSwitchesAndRtaAreNotMirrored)
{
    for (int k = 0; k < numKinds; ++k)
    {
        auto fx = kind (k);
        ASSERT_NE (fx, nullptr) << k;
        // perKindIndex has one place for each inner parameter, including the ones left out, for
        // which mirrorOf answers -1.
        ASSERT_EQ ((int) L().perKindIndex[(size_t) k].size(), fx->numParams()) << k;
        if (fx->keyParamIndex() >= 0)
        {
            EXPECT_EQ (L().mirrorOf (k, fx->keyParamIndex()), -1) << k;
        }
        for (int i = 0; i < fx->numParams(); ++i)
        {
            if (std::string (fx->paramInfo (i)->name) == "Toolbar")
            {
                EXPECT_EQ (L().mirrorOf (k, i), -1) << k;
            }
        }
    }
    EXPECT_EQ (L().mirrorOf (kindEq, 37), -1);
    EXPECT_EQ (L().toolbarIndex[11], 5);
    EXPECT_EQ (L().toolbarIndex[19], 4);
    EXPECT_EQ (L().toolbarIndex[kindGate], -1);
}

TEST (StripParamLayout, valuesOfOlderTablesAreReindexed)
{
    struct Case
    {
        int savedIndex, savedCount, expected;
    };
    // The table of 550 entries had 22 bypasses from 159 on, the current one has 63. Parameters
    // behind them therefore move up by 41: 181 becomes 222 and 549 becomes 590.
    const Case cases[] = {
        { 158, 159, 158 }, // the first table: unchanged
        { 0, 159, 0 },
        { 159, 550, 159 }, // table up to kind 30: its bypasses 159..180 stay
        { 180, 550, 180 },
        { 181, 550, 222 }, // its mirrored parameters move up by 41
        { 549, 550, 590 },
        { 500, 959, 500 }, // the current table
        { 300, 777, 300 }, // no older table has 777 entries: kept
    };
    for (const auto& c : cases)
        EXPECT_EQ (L().mapParamIndex (c.savedIndex, c.savedCount), c.expected) << c.savedIndex << " of " << c.savedCount;

    // A count between known tables falls back to the largest one that fits: 966 is read as 959,
    // and 400, which is less than 550, as 159.
    EXPECT_EQ (L().paramCountForValues (959), 959);
    EXPECT_EQ (L().paramCountForValues (966), 959);
    EXPECT_EQ (L().paramCountForValues (400), 159);
}
