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

constexpr CreateFunction createFunctionOf (int code)
{
    for (const auto& maker : makers)
        if (maker.code == code)
            return maker.create;
    return nullptr;
}

constexpr bool everyMakerHasAMadeRowAndTheOtherWayRound()
{
    for (size_t i = 1; i < std::size (makers); ++i)
        if (makers[i - 1].code >= makers[i].code)
            return false;
    for (const auto& maker : makers)
        if (const auto* row = BuiltInEffects::find (maker.code); row == nullptr || row->role != Role::made)
            return false;
    for (const auto& row : BuiltInEffects::table)
        if (row.role == Role::made && createFunctionOf (row.code) == nullptr)
            return false;
    return true;
}
static_assert (everyMakerHasAMadeRowAndTheOtherWayRound(), "each made row of the built-in table needs one create function, and each create function a made row");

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

const InsertEffectType* findType (int code)
{
    const auto* end = std::end (typeCodeTable);
    const auto* row = std::lower_bound (std::begin (typeCodeTable), end, code, [] (const InsertEffectType& t, int c)
                                        { return t.code < c; });
    return row != end && row->code == code ? row : nullptr;
}

// The FX Chain's catalogue; the index is the kind (persistent in the chain's
// slot choices). A row either names a type code whose effect comes from the
// type-code table, or a placeholder carrying the name and parameter layout of
// the code's row in the built-in table, or (kind 40) the Retired effect.
enum class KindMade
{
    byCode,
    placeholder
};

struct KindEntry
{
    int code;
    KindMade made = KindMade::byCode;
    CreateFunction direct = nullptr; // made by this function instead of the table
};

const KindEntry kindTable[] = {
    { 30 }, // 0 voice denoise
    { 2 }, // 1 gate
    { 16 }, // 2 expander
    { 11 }, // 3 de-esser
    { 4 }, // 4 compressor
    { 3 }, // 5 EQ
    { 24 }, // 6 saturator
    { 25 }, // 7 analog warmer
    { 9 }, // 8 limiter
    { 10 }, // 9 compander
    { 28 }, // 10 multiband compressor
    { 29 }, // 11 ducking
    { 20 }, // 12 envelope shaper
    { 33 }, // 13 EQ 32
    { 7 }, // 14 chorus
    { 21 }, // 15 phaser
    { 22 }, // 16 flanger
    { 23 }, // 17 distortion
    { 17 }, // 18 harmonizer
    { 32 }, // 19 transposer
    { 6 }, // 20 delay
    { 18 }, // 21 auto pan
    { 26 }, // 22 tremolo
    { 5 }, // 23 reverb
    { 38, KindMade::placeholder }, // 24
    { 39, KindMade::placeholder }, // 25
    { 40 }, // 26 vocal reverb
    { 41, KindMade::placeholder }, // 27
    { 12 }, // 28 tempo detector
    { 13 }, // 29 meter
    { 14 }, // 30 spectrum
    { 27 }, // 31 test tone
    { 36, KindMade::placeholder }, // 32
    { 44 }, // 33 bus compressor
    { 43 }, // 34 VU meter
    { 45 }, // 35 vinyl noise
    { 46 }, // 36 tape stop
    { 47, KindMade::placeholder }, // 37
    { 48, KindMade::placeholder }, // 38
    { 49 }, // 39 utility
    { 50, KindMade::byCode, createRetired }, // 40
    { 51 }, // 41 hum remover
    { 52 }, // 42 loudness target
    { 53, KindMade::placeholder }, // 43
    { 54 }, // 44 feedback killer
    { 55 }, // 45 voice changer
    { 56 }, // 46 pitch corrector
    { 57 }, // 47 passive EQ
    { 58, KindMade::placeholder }, // 48
    { 59, KindMade::placeholder }, // 49
    { 60 }, // 50 sample delay
    { 61, KindMade::placeholder }, // 51
    { 62, KindMade::placeholder }, // 52
    { 63, KindMade::placeholder }, // 53
    { 64, KindMade::placeholder }, // 54
    { 65, KindMade::placeholder }, // 55
    { 66 }, // 56 auto wah
    { 67 }, // 57 bitcrusher
    { 68 }, // 58 sub booster
    { 69 }, // 59 megaphone
    { 70, KindMade::placeholder }, // 60
    { 71, KindMade::placeholder }, // 61
    { 72 }, // 62 console EQ
    { 73 }, // 63 plate reverb
    { 74 }, // 64 bass contour
    { 75, KindMade::placeholder }, // 65
    { 76, KindMade::placeholder }, // 66
    { 77, KindMade::placeholder }, // 67
    { 78, KindMade::placeholder }, // 68
    { 79 }, // 69 sibilance control
    { 80 }, // 70 dimension chorus
    { 81 }, // 71 digital hall
};
static_assert (std::size (kindTable) == (size_t) numEffectKinds, "the catalogue has 72 kinds");

// The factory the registry gives the FX Chain and Channel Strip effects.
class RegistryEffectFactory final : public EffectFactory
{
public:
    void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind) override { ::createEffectByKind (out, kind); }
    void createDynamicEq (std::unique_ptr<InsertEffect>& out) override { createDynEqEffect (out); }
};

constexpr ParamInfo retiredParams[] = {
    { "Unused 1", 0.0f, 2000.0f, 0.0f, "", 0.0f, 0, "UNUSED", 0.0f, nullptr, -1, 0 },
    { "Unused 2", 0.0f, 4.0f, 0.0f, "", 0.0f, 0, "UNUSED", 1.0f, nullptr, -1, 0 },
};
} // namespace

void createInsertEffect (std::unique_ptr<InsertEffect>& out, int code)
{
    out.reset();
    if (const auto* row = findType (code))
    {
        if (row->create != nullptr)
            row->create (out);
        return;
    }

    if (code >= firstPluginTypeCode)
    {
        juce::String discardedError;
        HostedPluginHook::create (out, code, discardedError);
    }
}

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
    if (kind < 0 || kind >= numEffectKinds)
        return;

    const auto& entry = kindTable[(size_t) kind];
    if (entry.made == KindMade::placeholder)
    {
        if (const auto* row = BuiltInEffects::find (entry.code))
            createEffect<ReservedEffect> (out, entry.code, juce::String (row->name), row->layout.numParams, row->layout.keyParam);
        return;
    }

    if (entry.direct != nullptr)
    {
        entry.direct (out);
        return;
    }

    if (const auto* row = findType (entry.code); row != nullptr && row->create != nullptr)
        row->create (out);
}

int effectKindTypeCode (int kind)
{
    return kind >= 0 && kind < numEffectKinds ? kindTable[(size_t) kind].code : -1;
}

EffectFactory& registryEffectFactory()
{
    static RegistryEffectFactory factory;
    return factory;
}

int createStripEffect (std::unique_ptr<InsertEffect>& out)
{
    return createStripEffect (out, registryEffectFactory());
}

int createStripG (std::unique_ptr<InsertEffect>& out)
{
    return createStripG (out, registryEffectFactory());
}

std::span<const InsertEffectType> insertEffectTypes()
{
    return typeCodeTable;
}

ReservedEffect::ReservedEffect (int typeCodeIn, juce::String nameIn, int numParamsIn, int keyParamIndexIn)
    : code (typeCodeIn), displayName (std::move (nameIn)), keyIndex (keyParamIndexIn)
{
    const int n = juce::jlimit (0, maxParams, numParamsIn);
    names.reserve ((size_t) n);
    for (int i = 1; i <= n; ++i)
        names.push_back ("Reserved " + std::to_string (i));

    // Built after every name is in place so the pointers stay valid.
    infos.reserve ((size_t) n);
    for (const auto& text : names)
        infos.push_back ({ text.c_str(), 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "RESERVED", 0.0f, nullptr, -1, 0 });
}

const ParamInfo* Retired::paramInfo (int index) const
{
    return &retiredParams[(size_t) index];
}

int createRetired (std::unique_ptr<InsertEffect>& out)
{
    return createEffect<Retired> (out);
}
