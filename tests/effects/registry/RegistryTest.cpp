/*
 * Checks the effect registry from both of its entrances: type codes, through createInsertEffect
 * and insertEffectName, and catalogue kinds, through createEffectByKind and effectKindTypeCode.
 * The registry's rows link the two, since a row with a create function marks its code as built,
 * and several tests read that state instead of fixing it by hand. Each creation fills a unique_ptr
 * that starts empty, so a null pointer afterwards is how a refused code or kind shows. The
 * remaining tests pin the exact shape of placeholder effects and of the retired one, and that
 * those rendered leave audio bit-identical.
 */
#include "effects/registry/EffectRegistry.h"
#include "effects/registry/HostedPluginHook.h"
#include "tests/support/Signals.h"
#include "tests/support/effects/EffectTestKit.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// The outcome a code must have when it is created. A whenBuilt case accepts two results, and the
// registry's row decides which one applies.
enum class Made
{
    never, ///< a name only, or no effect at all
    whenBuilt ///< the effect of the code once its family registers it
};

// The name and the creation are separate expectations: code 53 has a real name yet must make
// nothing.
struct CodeCase
{
    int code;
    const char* name;
    Made made;
};

// Returns the first row with the code, or null when no row has it. Callers must test for null
// before they read create.
const InsertEffectType* rowFor (int code)
{
    for (const auto& row : insertEffectTypes())
        if (row.code == code)
            return &row;
    return nullptr;
}
} // namespace

TEST (EffectRegistry, namesAndCreationFollowTheTypeCodeTable)
{
    // The values on both sides of 0x40000000 matter: 0x3FFFFFFF is still an empty name, while
    // 0x40000000 itself already reads as a plug-in.
    const CodeCase cases[] = {
        { 2, "Gate", Made::whenBuilt },
        { 8, "Distortion", Made::never }, // the old code of the name: makes nothing
        { 23, "Distortion", Made::whenBuilt },
        { 35, "- Empty -", Made::never }, // the FX Chain's dynamic EQ is not creatable by code
        { 50, "- Empty -", Made::never }, // Retired: only through kind 40
        { 53, "De-plosive + De-click", Made::never },
        { 58, "Tape Machine", Made::never },
        { 59, "Tube Comp", Made::never },
        { 80, "Dimension Chorus", Made::whenBuilt },
        { 121, "Studio Preamp", Made::whenBuilt },
        { 0x3FFFFFFF, "- Empty -", Made::never },
        { 0x40000000, "Plug-In", Made::never }, // the host knows no plug-ins
        { -1, "- Empty -", Made::never },
        { 0, "- Empty -", Made::never },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (insertEffectName (c.code), juce::String (c.name));

        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, c.code);
        const auto* row = rowFor (c.code);
        // Read from the registry, so a whenBuilt case holds both before and after its family
        // registers. A row without a create function counts as not built, just like a missing row.
        const bool built = row != nullptr && row->create != nullptr;
        if (c.made == Made::never)
        {
            // A never code must be refused twice over: no row may offer a create function for it,
            // and the creation by code must leave the pointer empty.
            EXPECT_FALSE (built);
            EXPECT_EQ (fx, nullptr);
        }
        else if (built)
        {
            ASSERT_NE (fx, nullptr);
            EXPECT_EQ (fx->typeCode(), c.code);
        }
        else
        {
            EXPECT_EQ (fx, nullptr);
        }
    }
}

TEST (EffectRegistry, everyBuiltEffectCarriesItsCodeAndRegistryName)
{
    for (const auto& row : insertEffectTypes())
    {
        if (row.create == nullptr)
            continue;
        SCOPED_TRACE (row.code);
        std::unique_ptr<InsertEffect> fx;
        // The create function returns the parameter count, which has to agree with what the new
        // effect reports.
        const int count = row.create (fx);
        ASSERT_NE (fx, nullptr);
        EXPECT_EQ (count, fx->numParams());
        EXPECT_EQ (fx->typeCode(), row.code);
        // The dimension chorus calls itself by its face name.
        EXPECT_EQ (fx->name(), juce::String (row.code == 80 ? "Wide Chorus" : row.name));
    }
}

TEST (EffectRegistry, pluginCodesWithoutAKnownPluginGiveNoEffectAndThePlainName)
{
    // The first code above 0x40000000 and the largest positive 32-bit int, so both ends of the
    // plug-in range fall back to the plain name.
    for (int code : { 0x40000001, 0x7FFFFFFF })
    {
        std::unique_ptr<InsertEffect> fx;
        createInsertEffect (fx, code);
        EXPECT_EQ (fx, nullptr);
        EXPECT_EQ (insertEffectName (code), "Plug-In");
    }
}

TEST (EffectRegistry, kindsOutsideTheCatalogueGiveNull)
{
    // Kinds start at 0, so -1 lies just below them. The code lookup answers -1 for a kind it does
    // not know, which is no effect's code.
    for (int kind : { -1, 72, 1000 })
    {
        std::unique_ptr<InsertEffect> fx;
        createEffectByKind (fx, kind);
        EXPECT_EQ (fx, nullptr) << kind;
        EXPECT_EQ (effectKindTypeCode (kind), -1);
    }
}

TEST (EffectRegistry, everyKindMakesAnEffectOfItsCodeWhenBuilt)
{
    std::set<int> codes;
    for (int kind = 0; kind < numEffectKinds; ++kind)
    {
        SCOPED_TRACE (kind);
        const int code = effectKindTypeCode (kind);
        // insert gives second == false when the code is already in the set, so two kinds sharing
        // one code fail here.
        EXPECT_TRUE (codes.insert (code).second) << "code " << code << " appears twice";

        std::unique_ptr<InsertEffect> fx;
        createEffectByKind (fx, kind);
        if (fx == nullptr)
        {
            // Only kinds whose effect is not built yet may be missing.
            const auto* row = rowFor (code);
            // A kind may come back empty only while its code has no create function. Once the
            // registry can build the code, a kind that still gives null fails.
            EXPECT_TRUE (row == nullptr || row->create == nullptr);
            continue;
        }
        EXPECT_EQ (fx->typeCode(), code);
        // The helper takes a factory rather than an effect, so the lambda builds a new instance of
        // this kind on every call.
        EXPECT_TRUE (testkit::freshEffectHoldsDefaults ([kind]
                                                        {
            std::unique_ptr<InsertEffect> e;
            createEffectByKind (e, kind);
            return e; }));
    }
}

TEST (EffectRegistry, gateReverbKindIsAPlaceholderThatPassesAudio)
{
    std::unique_ptr<InsertEffect> fx;
    createEffectByKind (fx, 24);
    ASSERT_NE (fx, nullptr);
    EXPECT_NE (dynamic_cast<ReservedEffect*> (fx.get()), nullptr);
    EXPECT_EQ (fx->typeCode(), 38);
    EXPECT_EQ (fx->name(), "Gate Reverb");
    EXPECT_EQ (fx->numParams(), 13);
    // Indices count from 0, so the key parameter at 12 is the last of the 13 and carries the name
    // "Reserved 13".
    EXPECT_EQ (fx->keyParamIndex(), 12);

    const ParamInfo expected { "Reserved 13", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "RESERVED", 0.0f, nullptr, -1, 0 };
    EXPECT_STREQ (fx->paramInfo (0)->name, "Reserved 1");
    const auto* last = fx->paramInfo (12);
    EXPECT_STREQ (last->name, expected.name);
    EXPECT_STREQ (last->section, "RESERVED");
    EXPECT_EQ (last->max, 1.0f);
    EXPECT_EQ (last->choices, nullptr);

    fx->prepare (48000.0, 256);
    // Different seeds give the two sides different noise, so swapped or mixed channels would break
    // the equality below.
    auto l = testkit::whiteNoise (256, 1), r = testkit::whiteNoise (256, 2);
    const auto inL = l, inR = r;
    // Processing works in place, hence the copies taken before. The key is the right input and not
    // silence, so a key leaking into the left output would show.
    fx->processWithKey (l.data(), r.data(), inR.data(), inR.data(), 256);
    EXPECT_EQ (l, inL);
    EXPECT_EQ (r, inR);

    // Placeholders hold values like any effect, clamped to their 0..1 range.
    fx->setParamClamped (3, 0.25f);
    // 7.0 lies above the range and must be stored as 1.0, while 0.25 on the line before is kept
    // exactly.
    fx->setParamClamped (4, 7.0f);
    EXPECT_EQ (fx->getParam (3), 0.25f);
    EXPECT_EQ (fx->getParam (4), 1.0f);
}

TEST (EffectRegistry, placeholdersCarryTheCatalogueShapes)
{
    struct Shape
    {
        int kind, code;
        const char* name;
        int params, keyParam;
    };
    // A keyParam of -1 means the effect has no key input. Spectral Ducking has one at index 6, the
    // last of its 7 parameters.
    const Shape shapes[] = {
        { 25, 39, "Non-Lin Reverb", 8, -1 },
        { 27, 41, "Studio Vocal Reverb", 19, -1 },
        { 32, 36, "Stereo Image", 30, -1 },
        { 52, 62, "M/S EQ", 27, -1 },
        { 55, 65, "Spectral Ducking", 7, 6 },
        { 68, 78, "Space Echo", 8, -1 },
    };
    for (const auto& s : shapes)
    {
        SCOPED_TRACE (s.kind);
        std::unique_ptr<InsertEffect> fx;
        createEffectByKind (fx, s.kind);
        ASSERT_NE (fx, nullptr);
        EXPECT_EQ (fx->typeCode(), s.code);
        EXPECT_EQ (fx->name(), s.name);
        EXPECT_EQ (fx->numParams(), s.params);
        EXPECT_EQ (fx->keyParamIndex(), s.keyParam);
        EXPECT_TRUE (testkit::paramTableWellFormed (*fx));
    }
}

TEST (EffectRegistry, retiredEffectKeepsKindFortyAndPassesAudio)
{
    std::unique_ptr<InsertEffect> fx;
    // Kind 40 is the way to reach code 50, which createInsertEffect refuses in the type code table
    // above.
    createEffectByKind (fx, 40);
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->typeCode(), 50);
    EXPECT_EQ (fx->name(), "(unused)");
    EXPECT_FALSE (fx->hasVisual());

    const ParamInfo table[] = {
        { "Unused 1", 0.0f, 2000.0f, 0.0f, "", 0.0f, 0, "UNUSED", 0.0f, nullptr, -1, 0 },
        { "Unused 2", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "UNUSED", 1.0f, nullptr, -1, 0 },
    };
    EXPECT_TRUE (testkit::paramTableMatches (*fx, table));

    std::unique_ptr<InsertEffect> direct;
    // The direct create function follows the same convention as the registry's: it fills the
    // pointer and returns the parameter count, here 2.
    EXPECT_EQ (createRetired (direct), 2);
    ASSERT_NE (direct, nullptr);
    direct->prepare (44100.0, 64);
    // Two different frequencies, so that a swap or a sum of the channels could not pass as
    // unchanged audio.
    auto l = testkit::sine (440.0, 44100.0, 64), r = testkit::sine (550.0, 44100.0, 64);
    const auto inL = l, inR = r;
    direct->process (l.data(), r.data(), 64);
    EXPECT_EQ (l, inL);
    EXPECT_EQ (r, inR);
}
