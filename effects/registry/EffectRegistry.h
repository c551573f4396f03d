#pragma once

// effects/registry (library zantu_effects): turns persistent type codes into
// new effects and display names, and makes the FX Chain's catalogue of 72
// effect kinds (BuiltInEffects::catalogue), for the chain through
// registryEffectFactory. It links every effect family, the FX Chain's
// included; nothing below it may include it.
// All functions run on the message thread (create functions fill their static
// tables on first use without a lock).
//
// Type codes are persistent (channel state, scenes, presets, the web remote
// and the insert menus store them): codes 2..121 name built-in effects through
// the built-in table (effects/core/BuiltInEffects.h, which the views read
// without this registry), codes from 0x40000000 name hosted plug-ins, every
// other code is empty.

#include "effects/core/BuiltInEffects.h"
#include "effects/core/EffectFactory.h"
#include "effects/core/InsertEffect.h"

#include <span>
#include <string>
#include <vector>

/** First type code of a hosted plug-in (codes are compared as signed 32-bit numbers). */
inline constexpr int firstPluginTypeCode = BuiltInEffects::firstHostedCode;

/** Number of kinds in the FX Chain's catalogue (kinds 0..numEffectKinds - 1). */
inline constexpr int numEffectKinds = 72;

/** One row of the type-code table: a made or name-only row of the built-in
    table with its create function (null for codes that are only names). */
struct InsertEffectType
{
    int code;
    const char* name;
    CreateFunction create;
};

/** Makes the effect of code with default parameters, or stores null (unknown
    code, a name-only code, a plug-in the host cannot make). The caller owns it. */
void createInsertEffect (std::unique_ptr<InsertEffect>& out, int code);

/** Display name of code: the table's name, the hosted plug-in's recorded name
    (or "Plug-In"), else "- Empty -". */
juce::String insertEffectName (int code);

/** Makes the effect or placeholder of catalogue kind 0..71 with default
    parameters; any other kind, or a kind whose effect is not built, gives null.
    The FX Chain reaches it through registryEffectFactory. */
void createEffectByKind (std::unique_ptr<InsertEffect>& out, int kind);

/** The registry's EffectFactory: kinds through createEffectByKind, the dynamic EQ
    from the EQ family. The create table's FX Chain and Channel Strip rows make
    their effects with it; a caller making those effects with a factory of its own
    passes this one to get the program's effects. It holds no state and lives as
    long as the program. Message thread. */
EffectFactory& registryEffectFactory();

/** Type code of catalogue kind 0..71, or -1 for any other kind. */
int effectKindTypeCode (int kind);

/** Every row of the type-code table, in ascending code order. */
std::span<const InsertEffectType> insertEffectTypes();

/** Stand-in for a kind the FX Chain lists but this program does not run: it
    carries the type code, name, parameter count and key parameter of such an
    effect and passes audio unchanged. Parameters are "Reserved 1".."Reserved n",
    0..1, default 0, section "RESERVED". */
class ReservedEffect : public InsertEffect
{
public:
    ReservedEffect (int typeCode, juce::String name, int numParams, int keyParamIndex = -1);

    int typeCode() const override { return code; }
    juce::String name() const override { return displayName; }
    int numParams() const override { return (int) infos.size(); }
    const ParamInfo* paramInfo (int index) const override { return &infos[(size_t) index]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    int keyParamIndex() const override { return keyIndex; }

private:
    int code;
    juce::String displayName;
    int keyIndex;
    std::vector<std::string> names; // owns the text each ParamInfo::name points to
    std::vector<ParamInfo> infos;
};

/** Keeps the place of an old catalogue kind (type code 50, "(unused)"): two
    unused parameters, passes audio unchanged. Reachable only through kind 40. */
class Retired : public InsertEffect
{
public:
    int typeCode() const override { return 50; }
    juce::String name() const override { return "(unused)"; }
    int numParams() const override { return 2; }
    const ParamInfo* paramInfo (int index) const override;
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    bool hasVisual() const override { return false; }
};

int createRetired (std::unique_ptr<InsertEffect>& out);
