/*
 * Turns a type code or an FX Chain kind into a newly made effect, and a type code into a display
 * name. At compile time the maker list is checked against the built-in table and joined with it
 * into one sorted table, which findType searches for the lookups by code. Codes that are not in it
 * and lie in the plug-in range go to HostedPluginHook. A kind is first looked up in the catalogue,
 * where retired and placeholder entries take their own paths and the others continue through their
 * type code. Channel Strip effects receive a factory that leads back into these functions, so they
 * can make further effects by kind.
 */
#include "effects/registry/EffectRegistry.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/eq/EqEffects.h"
#include "effects/fxchain/FxChainEffects.h"
#include "effects/registry/CreateFunctions.h"
#include "effects/registry/HostedPluginHook.h"

#include <algorithm>
#include <array>

namespace
{
using BuiltInEffects::Role;

// The create function of every built-in effect the registry makes, ascending by
// type code. A family registers an effect by giving it a row of role made in
// BuiltInEffects::table and its create function here (declared in
// CreateFunctions.h); the check below holds the two lists to each other.
struct Maker
{
    int code;
    CreateFunction create;
};

constexpr Maker makers[] = {
    { 2, createGate },
    { 3, createEqEffect },
    { 4, createCompressor },
    { 5, createReverbEffect },
    { 6, createDelay },
    { 7, createChorus },
    { 9, createLimiter },
    { 10, createCompander },
    { 11, createDeEsser },
    { 12, createTempoDetect },
    { 13, createMeter },
    { 14, createSpectrum },
    { 16, createExpander },
    { 17, createHarmonizer },
    { 18, createAutoPan },
    { 20, createEnvShaper },
    { 21, createPhaser },
    { 22, createFlanger },
    { 23, createDistortion },
    { 24, createSaturator },
    { 25, createAnalogWarmer },
    { 26, createTremolo },
    { 27, createTestTone },
    { 28, createMultibandComp },
    { 29, createDucking },
    { 30, createVoiceDenoise },
    { 31, createCableOut },
    { 32, createTransposerEffect },
    { 33, createEq32Effect },
    { 37, createStripEffect },
    { 38, createGateReverb },
    { 39, createNonLinReverb },
    { 40, createVocalReverb },
    { 42, createStripG },
    { 43, createVuMeter },
    { 44, createBusComp },
    { 45, createVinylNoise },
    { 46, createTapeStop },
    { 49, createUtility },
    { 51, createHumRemover },
    { 52, createLoudnessTarget },
    { 54, createFeedbackKiller },
    { 55, createVoiceChanger },
    { 56, createPitchCorrector },
    { 57, createPassiveEq },
    { 60, createSampleDelay },
    { 66, createAutoWah },
    { 67, createBitcrusher },
    { 68, createSubBooster },
    { 69, createMegaphone },
    { 72, createConsoleEq },
    { 73, createPlateReverb },
    { 74, createBassContour },
    { 79, createSibilanceControl },
    { 80, createDimensionChorus },
    { 81, createDigitalHall },
    { 106, createHalo },
    { 114, createVazadOzovi },
    { 115, createMeterSuite },
    { 116, createDjFx },
    { 121, createStudioPreamp },
};

// A plain search is enough, as it serves to build the constant table. A null result is a normal
// answer and marks a name-only code.
constexpr CreateFunction createFunctionOf (int code)
{
    for (const auto& maker : makers)
        if (maker.code == code)
            return maker.create;
    return nullptr;
}

// Tests three things: the maker codes rise strictly, which also rules out duplicates (2 followed
// by 2 fails), every maker has a row of role made, and every such row has a maker. A mismatch
// stops the build through the static_assert below.
constexpr bool everyMakerHasAMadeRowAndTheOtherWayRound()
{
    for (size_t i = 1; i < std::size (makers); ++i)
        if (makers[i - 1].code >= makers[i].code)
            return false;
    for (const auto& maker : makers)
        if (const int index = BuiltInEffects::indexOf (maker.code); index < 0 || BuiltInEffects::table[(size_t) index].role != Role::made)
            return false;
    for (const auto& row : BuiltInEffects::table)
        if (row.role == Role::made && std::none_of (std::begin (makers), std::end (makers), [&row] (const auto& maker)
                                                    { return maker.code == row.code; }))
            return false;
    return true;
}
static_assert (everyMakerHasAMadeRowAndTheOtherWayRound(), "each made row of the built-in table needs one create function, and each create function a made row");

// Must count with the same condition that fills typeCodeTable. A smaller count would overrun the
// array, and a larger one would leave blank rows at the end that break the binary search.
constexpr auto numTypeCodes = (size_t) std::count_if (std::begin (BuiltInEffects::table), std::end (BuiltInEffects::table), [] (const BuiltInEffects::Descriptor& d)
                                                      { return d.role != Role::catalogueOnly; });

// The type-code table: the built-in table's rows an insert slot can name (made
// and name-only ones), in ascending code order, with their create functions
// (null for name-only codes: stored codes of effects this program never makes
// still show their names). Codes missing here (35, the FX Chain's dynamic EQ;
// 50, the Retired effect; the catalogue's placeholders; and all others) are
// empty.
constexpr auto typeCodeTable = []
{
    std::array<InsertEffectType, numTypeCodes> rows {};
    size_t next = 0;
    for (const auto& row : BuiltInEffects::table)
        if (row.role != Role::catalogueOnly)
            rows[next++] = { row.code, row.name, createFunctionOf (row.code) };
    return rows;
}();

// Binary search, so the rows must ascend by code; they keep the order of BuiltInEffects::table.
// lower_bound gives the first row not below the code, so the code must be compared again: for 35
// it stops at a higher row, and the answer is null. Past the last row it gives end, which is ruled
// out before the row is read. The pointer stays valid for the whole run.
const InsertEffectType* findType (int code)
{
    const auto* end = std::end (typeCodeTable);
    const auto* row = std::lower_bound (std::begin (typeCodeTable), end, code, [] (const InsertEffectType& t, int c)
                                        { return t.code < c; });
    return row != end && row->code == code ? row : nullptr;
}

// The FX Chain's catalogue is BuiltInEffects::catalogue; the Retired effect of
// its kind 40 is the registry's own.
static_assert (BuiltInEffects::numKinds == numEffectKinds, "the catalogue has 72 kinds");

// The factory the registry gives the FX Chain and Channel Strip effects.
class RegistryEffectFactory final : public EffectFactory
{
public:
    // The leading :: is essential. Without it the name would find this member first, and the call
    // would repeat itself without end.
    void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind) override { ::createEffectByKind (out, kind); }
    // The dynamic EQ has no row in the type-code table, so it needs a way of its own.
    void createDynamicEq (std::unique_ptr<InsertEffect>& out) override { createDynEqEffect (out); }
};

constexpr ParamInfo retiredParams[] = {
    { "Unused 1", 0.0f, 2000.0f, 0.0f, "", 0.0f, 0, "UNUSED", 0.0f, nullptr, -1, 0 },
    { "Unused 2", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "UNUSED", 1.0f, nullptr, -1, 0 },
};
} // namespace

// Empties out first, so a null out afterwards tells the caller that nothing was made.
void createInsertEffect (std::unique_ptr<InsertEffect>& out, int code)
{
    out.reset();
    if (const auto* row = findType (code))
    {
        // A name-only row makes nothing, and the return below keeps such a code from being offered
        // to the plug-in hook.
        if (row->create != nullptr)
            row->create (out);
        return;
    }

    if (code >= firstPluginTypeCode)
    {
        // The hook's error text is dropped, so the caller has only out to judge the result by.
        juce::String discardedError;
        HostedPluginHook::create (out, code, discardedError);
    }
}

// Built-in names win over plug-in names. A plug-in code for which the hook has no name still shows
// as "Plug-In", which tells it apart from an empty slot.
juce::String insertEffectName (int code)
{
    if (const auto* row = findType (code))
        return row->name;

    if (code >= firstPluginTypeCode)
    {
        const auto pluginName = HostedPluginHook::name (code);
        return pluginName.isNotEmpty() ? pluginName : juce::String ("Plug-In");
    }

    return "- Empty -";
}

void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind)
{
    out.reset();
    // The kind indexes the catalogue directly below, so it must be in range here; anything else
    // leaves out empty.
    if (kind < 0 || kind >= numEffectKinds)
        return;

    const auto& entry = BuiltInEffects::catalogue[(size_t) kind];
    // Handled before the lookup by code, because the Retired effect has no row in the type-code
    // table and findType would not find it.
    if (entry.made == BuiltInEffects::KindMade::retired)
    {
        createRetired (out);
        return;
    }

    if (entry.made == BuiltInEffects::KindMade::placeholder)
    {
        if (const auto* row = BuiltInEffects::find (entry.code))
            createEffect<ReservedEffect> (out, entry.code, juce::String (row->name), row->layout.numParams, row->layout.keyParam);
        return;
    }

    if (const auto* row = findType (entry.code); row != nullptr && row->create != nullptr)
        row->create (out);
}

// Gives -1 for a kind outside the catalogue, so callers may pass an unchecked number.
int effectKindTypeCode (int kind)
{
    return kind >= 0 && kind < numEffectKinds ? BuiltInEffects::catalogue[(size_t) kind].code : -1;
}

// The factory is built on the first call, which C++ guarantees to happen once even across threads,
// and lives until the program ends. Effects may therefore keep the reference.
EffectFactory& registryEffectFactory()
{
    static RegistryEffectFactory factory;
    return factory;
}

int createStripEffect (std::unique_ptr<InsertEffect>& out)
{
    // Picks the two-argument overload from FxChainEffects.h, so this is not a call to itself. The
    // one-argument form exists to fit the CreateFunction type of the maker list.
    return createStripEffect (out, registryEffectFactory());
}

int createStripG (std::unique_ptr<InsertEffect>& out)
{
    return createStripG (out, registryEffectFactory());
}

// The span views a constant with static lifetime, so it may be kept.
std::span<const InsertEffectType> insertEffectTypes()
{
    return typeCodeTable;
}

ReservedEffect::ReservedEffect (int typeCodeIn, juce::String nameIn, int numParamsIn, int keyParamIndexIn)
    : code (typeCodeIn), displayName (std::move (nameIn)), keyIndex (keyParamIndexIn)
{
    // Limits the count to 0..maxParams: 3 gives "Reserved 1" to "Reserved 3", and a negative count
    // gives no parameters.
    const int n = juce::jlimit (0, maxParams, numParamsIn);
    names.reserve ((size_t) n);
    for (int i = 1; i <= n; ++i)
        names.push_back ("Reserved " + std::to_string (i));

    // Built after every name is in place so the pointers stay valid.
    infos.reserve ((size_t) n);
    // Each info points at the characters inside an element of names. Short strings hold their text
    // within the string object itself, so growing or changing names later would leave these
    // pointers dangling.
    for (const auto& text : names)
        infos.push_back ({ text.c_str(), 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "RESERVED", 0.0f, nullptr, -1, 0 });
}

// Index must be 0 or 1, the two rows of retiredParams.
const ParamInfo* Retired::paramInfo (int index) const
{
    return &retiredParams[(size_t) index];
}

int createRetired (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Retired> (out);
}
