#include "effects/registry/EffectRegistry.h"

#include "effects/eq/EqEffects.h"
#include "effects/fxchain/FxChainEffects.h"
#include "effects/registry/CreateFunctions.h"
#include "effects/registry/HostedPluginHook.h"

#include <algorithm>

namespace
{
// The type-code table: one row per code that has a name, in ascending code
// order. A family registers an effect by putting its create function in place
// of nullptr in the effect's row (and declaring it in CreateFunctions.h).
// Rows marked "name only" stay null for good: stored codes of effects this
// program never makes still show their names. Codes missing here (35, the
// FX Chain's dynamic EQ; 50, the Retired effect; and all others) are empty.
constexpr InsertEffectType typeCodeTable[] = {
    { 2, "Gate", createGate },
    { 3, "EQ", createEqEffect },
    { 4, "Compressor", createCompressor },
    { 5, "Reverb", createReverbEffect },
    { 6, "Delay", createDelay },
    { 7, "Chorus", createChorus },
    { 8, "Distortion", nullptr }, // name only
    { 9, "Limiter", createLimiter },
    { 10, "Compander", createCompander },
    { 11, "De-esser", createDeEsser },
    { 12, "Tempo Detector", createTempoDetect },
    { 13, "Meter", createMeter },
    { 14, "Spectrum", createSpectrum },
    { 16, "Expander", createExpander },
    { 17, "Harmonizer", createHarmonizer },
    { 18, "Auto Pan", createAutoPan },
    { 20, "Envelope Shaper", createEnvShaper },
    { 21, "Phaser", createPhaser },
    { 22, "Flanger", createFlanger },
    { 23, "Distortion", createDistortion },
    { 24, "Saturator", createSaturator },
    { 25, "Analog Warmer", createAnalogWarmer },
    { 26, "Tremolo", createTremolo },
    { 27, "Test Tone", createTestTone },
    { 28, "Multiband Compressor", createMultibandComp },
    { 29, "Ducking", createDucking },
    { 30, "Voice Denoise", createVoiceDenoise },
    { 31, "Output Router", createCableOut },
    { 32, "Transposer", createTransposerEffect },
    { 33, "EQ 32", createEq32Effect },
    { 37, "FX Chain", createStripEffect },
    { 38, "Gate Reverb", createGateReverb },
    { 39, "Non-Lin Reverb", createNonLinReverb },
    { 40, "Vocal Reverb", createVocalReverb },
    { 42, "Channel Strip", createStripG },
    { 43, "VU Meter", createVuMeter },
    { 44, "Vizera Div-a", createBusComp },
    { 45, "Vinyl Noise", createVinylNoise },
    { 46, "Tape Stop", createTapeStop },
    { 49, "Utility", createUtility },
    { 51, "Hum Remover", createHumRemover },
    { 52, "Loudness Target", createLoudnessTarget },
    { 53, "De-plosive + De-click", nullptr }, // name only
    { 54, "Feedback Killer", createFeedbackKiller },
    { 55, "Voice Changer", createVoiceChanger },
    { 56, "Pitch Corrector", createPitchCorrector },
    { 57, "Passive EQ", createPassiveEq },
    { 58, "Tape Machine", nullptr }, // name only
    { 59, "Tube Comp", nullptr }, // name only
    { 60, "Sample Delay", createSampleDelay },
    { 66, "Auto Wah", createAutoWah },
    { 67, "Bitcrusher", createBitcrusher },
    { 68, "Sub Booster", createSubBooster },
    { 69, "Megaphone", createMegaphone },
    { 72, "Console EQ", createConsoleEq },
    { 73, "Plate Reverb", createPlateReverb },
    { 74, "Bass Contour", createBassContour },
    { 79, "Sibilance Control", createSibilanceControl },
    { 80, "Dimension Chorus", createDimensionChorus },
    { 81, "Digital Hall", createDigitalHall },
    { 106, "Halo", createHalo },
    { 114, "Vazad Ozovi", createVazadOzovi },
    { 115, "Meter Suite", createMeterSuite },
    { 116, "DJ FX", createDjFx },
    { 121, "Studio Preamp", createStudioPreamp },
};

constexpr bool tableIsAscending()
{
    for (size_t i = 1; i < std::size (typeCodeTable); ++i)
        if (typeCodeTable[i - 1].code >= typeCodeTable[i].code)
            return false;
    return true;
}
static_assert (tableIsAscending(), "the type-code table must be in ascending code order without duplicates");

const InsertEffectType* findType (int code)
{
    const auto* end = std::end (typeCodeTable);
    const auto* row = std::lower_bound (std::begin (typeCodeTable), end, code, [] (const InsertEffectType& t, int c)
                                        { return t.code < c; });
    return row != end && row->code == code ? row : nullptr;
}

// The FX Chain's catalogue; the index is the kind (persistent in the chain's
// slot choices). A row either names a type code whose effect comes from the
// type-code table, or describes a placeholder, or (kind 40) the Retired effect.
struct KindEntry
{
    int code;
    const char* placeholderName = nullptr; // non-null: a ReservedEffect
    int placeholderParams = 0;
    int placeholderKeyParam = -1;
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
    { 38, "Gate Reverb", 13, 12 }, // 24
    { 39, "Non-Lin Reverb", 8 }, // 25
    { 40 }, // 26 vocal reverb
    { 41, "Studio Vocal Reverb", 19 }, // 27
    { 12 }, // 28 tempo detector
    { 13 }, // 29 meter
    { 14 }, // 30 spectrum
    { 27 }, // 31 test tone
    { 36, "Stereo Image", 30 }, // 32
    { 44 }, // 33 bus compressor
    { 43 }, // 34 VU meter
    { 45 }, // 35 vinyl noise
    { 46 }, // 36 tape stop
    { 47, "Opto Comp", 7 }, // 37
    { 48, "FET Comp", 10 }, // 38
    { 49 }, // 39 utility
    { 50, nullptr, 0, -1, createRetired }, // 40
    { 51 }, // 41 hum remover
    { 52 }, // 42 loudness target
    { 53, "De-plosive + De-click", 8 }, // 43
    { 54 }, // 44 feedback killer
    { 55 }, // 45 voice changer
    { 56 }, // 46 pitch corrector
    { 57 }, // 47 passive EQ
    { 58, "Tape Machine", 8 }, // 48
    { 59, "Tube Comp", 8 }, // 49
    { 60 }, // 50 sample delay
    { 61, "Bass Mono", 3 }, // 51
    { 62, "M/S EQ", 27 }, // 52
    { 63, "Exciter", 5 }, // 53
    { 64, "Vocal Rider", 9 }, // 54
    { 65, "Spectral Ducking", 7, 6 }, // 55
    { 66 }, // 56 auto wah
    { 67 }, // 57 bitcrusher
    { 68 }, // 58 sub booster
    { 69 }, // 59 megaphone
    { 70, "Convolution", 7 }, // 60
    { 71, "VCA Comp", 4 }, // 61
    { 72 }, // 62 console EQ
    { 73 }, // 63 plate reverb
    { 74 }, // 64 bass contour
    { 75, "Spectral Exciter", 12 }, // 65
    { 76, "Thrust Comp", 10 }, // 66
    { 77, "Character Comp", 8 }, // 67
    { 78, "Space Echo", 8 }, // 68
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
    if (entry.placeholderName != nullptr)
    {
        createEffect<ReservedEffect> (out, entry.code, juce::String (entry.placeholderName), entry.placeholderParams, entry.placeholderKeyParam);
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
    return { typeCodeTable, std::size (typeCodeTable) };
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
