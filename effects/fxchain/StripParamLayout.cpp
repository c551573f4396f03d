/*
 * Builds the chain's flat parameter table by instantiating each catalogue kind and copying its
 * parameter descriptions, then answers lookups on the finished table. The builder fills one layout
 * in a strict sequence: probe the kinds, append the chain's own entries, append the mirrors, then
 * count them. Position is meaning here, because an entry's index is simply the table size at the
 * moment it is added. The lookups translate saved indexes and value counts using the positions and
 * counts recorded during that build.
 */
#include "effects/fxchain/StripParamLayout.h"

#include "effects/core/BuiltInEffects.h"

#include <memory>

namespace ChannelStrip
{
namespace
{
static_assert (numKinds == BuiltInEffects::numKinds, "the chain runs every kind of the catalogue");

constexpr int chorusTailStart = 8; // Chorus parameters from here on sit at the very end of the table
} // namespace

const char* kindName (int kind) noexcept
{
    const auto* name = BuiltInEffects::kindName (kind);
    return name != nullptr ? name : "- Empty -";
}

bool isReservedKind (int kind) noexcept
{
    return kind >= 0 && kind < numKinds && BuiltInEffects::catalogue[(size_t) kind].made == BuiltInEffects::KindMade::placeholder;
}

struct StripParamLayoutBuilder
{
    StripParamLayout& layout;
    EffectFactory& factory;
    std::array<std::unique_ptr<InsertEffect>, numKinds> kinds;
    std::unique_ptr<InsertEffect> dynEq;

    // Copies a text into the layout's deque and returns a pointer that stays valid while the
    // layout lives, since appending to a deque does not move its elements. Null stays null, so an
    // absent unit or choice list is still absent in the mirror.
    const char* keep (const char* text)
    {
        if (text == nullptr)
            return nullptr;
        layout.texts.emplace_back (text);
        return layout.texts.back().c_str();
    }

    const char* keep (const std::string& text)
    {
        layout.texts.push_back (text);
        return layout.texts.back().c_str();
    }

    // Appends to both vectors together, so entries[i] and sources[i] describe the same parameter.
    void add (ParamInfo info, ParamSource source)
    {
        layout.entries.push_back (info);
        layout.sources.push_back (source);
    }

    void addBypass (int kind)
    {
        // The index has to be taken before add, while size() is still the position of the new
        // entry. The entry defaults to 1, which its choices show as On.
        layout.bypassIndex[(size_t) kind] = layout.size();
        add ({ keep (std::string (kindName (kind)) + " Bypass"), 0.0f, 1.0f, 1.0f, "", 0.0f, 0, "BYPASS", 1.0f, "Off|On", -1, 0 }, {});
    }

    // Leaves out the inner key choice (the chain has its own Key Source entry), toolbar switches
    // and the EQ's last parameter, index 37. The kind must have been created, as its pointer is
    // used unchecked.
    bool isMirrored (int kind, int inner) const
    {
        const auto* fx = kinds[(size_t) kind].get();
        if (inner == fx->keyParamIndex())
            return false;
        if (std::string (fx->paramInfo (inner)->name) == "Toolbar")
            return false;
        return ! (kind == kindEq && inner == eqParamCount - 1); // "RTA"
    }

    /** Mirrors the inner parameters [from, to) of kind. */
    void addMirrors (int kind, int from, int to)
    {
        const auto* fx = kinds[(size_t) kind].get();
        if (fx == nullptr)
            return;
        for (int i = from; i < juce::jmin (to, fx->numParams()); ++i)
        {
            if (! isMirrored (kind, i))
                continue;
            ParamInfo info = *fx->paramInfo (i);
            // The texts are copied because the inner effects are destroyed with the builder, while
            // the layout lives on.
            info.name = keep (std::string (kindName (kind)) + " " + info.name);
            info.unit = keep (info.unit);
            info.section = keep (kindName (kind));
            info.choices = keep (info.choices);
            // An enable-if index counts within the inner effect's own table and would hit an
            // unrelated entry here, so the link is dropped.
            info.enableIfParam = -1;
            info.enableIfValue = 0;
            layout.perKindIndex[(size_t) kind][(size_t) i] = layout.size();
            add (info, { kind, i, false });
        }
    }

    void build()
    {
        for (int k = 0; k < numKinds; ++k)
        {
            factory.createEffectByKind (kinds[(size_t) k], k);
            const int n = kinds[(size_t) k] != nullptr ? kinds[(size_t) k]->numParams() : 0;
            // Each inner parameter starts as not mirrored; a kind the factory did not make gets an
            // empty table.
            layout.perKindIndex[(size_t) k].assign ((size_t) n, -1);
            layout.toolbarIndex[(size_t) k] = -1;
            for (int i = 0; i < n; ++i)
                if (std::string (kinds[(size_t) k]->paramInfo (i)->name) == "Toolbar")
                {
                    layout.toolbarIndex[(size_t) k] = i;
                    break;
                }
        }
        factory.createDynamicEq (dynEq);
        if (const auto& denoise = kinds[(size_t) kindVoiceDenoise]; denoise != nullptr)
            layout.voiceDenoiseStateCount = juce::jmax (0, denoise->stateValueCount());

        std::string slotChoices = "- Empty -";
        for (int k = 0; k < numKinds; ++k)
            slotChoices += std::string ("|") + kindName (k);
        const char* choices = keep (slotChoices);
        // A slot value is the kind plus 1, with 0 for empty: 2, 6 and 5 put kinds 1 (gate), 5 (EQ)
        // and 4 (compressor) in the first three slots.
        constexpr float slotDefaults[numSlots] = { 2.0f, 6.0f, 5.0f, 0.0f, 0.0f, 0.0f };
        for (int s = 0; s < numSlots; ++s)
            add ({ keep ("Slot " + std::to_string (s + 1)), 0.0f, 72.0f, slotDefaults[s], "", 0.0f, 0, "SLOTS", 1.0f, choices, -1, 0 }, {});

        add ({ "EQ Mode", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "STRIP", 1.0f, "Standard|Dynamic", -1, 0 }, {});
        add ({ "Live", 0.0f, 1.0f, 0.0f, "", 0.0f, 0, "STRIP", 1.0f, "Off|On", -1, 0 }, {});
        add ({ "In Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "STRIP", 0.1f, nullptr, -1, 0 }, {});
        add ({ "Out Trim", -24.0f, 24.0f, 0.0f, "dB", 0.0f, 1, "STRIP", 0.1f, nullptr, -1, 0 }, {});
        for (int k = 0; k <= kindLimiter; ++k)
            addBypass (k);
        add ({ "Key Source", 0.0f, 6000.0f, 0.0f, "", 0.0f, 0, "KEY", 1.0f, "@key", -1, 0 }, {});

        for (int k = 0; k <= kindLimiter; ++k)
            addMirrors (k, 0, 1 << 30);

        layout.firstEqBand = layout.size();
        if (dynEq != nullptr)
            for (int i = 0; i < dynEqBandParams && eqParamCount + i < dynEq->numParams(); ++i)
            {
                // The 36 band parameters form groups of six: i = 13 is dynamic EQ parameter 51 and
                // is named as band 3. They are not entered in perKindIndex, so they are found from
                // firstEqBand.
                ParamInfo info = *dynEq->paramInfo (eqParamCount + i);
                info.name = keep ("EQ Band " + std::to_string (i / 6 + 1) + " " + info.name);
                info.unit = keep (info.unit);
                info.section = "EQ";
                info.choices = keep (info.choices);
                info.enableIfParam = -1;
                info.enableIfValue = 0;
                add (info, { kindEq, i, true });
            }

        // Bypasses of the later kinds form one block, followed by their mirrors in kind order.
        // mapParamIndex relies on exactly this arrangement.
        for (int k = kindLimiter + 1; k < numKinds; ++k)
            addBypass (k);
        for (int k = kindLimiter + 1; k < numKinds; ++k)
            addMirrors (k, 0, k == kindChorus ? chorusTailStart : 1 << 30);
        addMirrors (kindChorus, chorusTailStart, 1 << 30);

        for (int k = 0; k < numKinds; ++k)
        {
            int count = 0;
            const auto& table = layout.perKindIndex[(size_t) k];
            for (size_t i = 0; i < table.size(); ++i)
                if (table[i] >= 0 && (k != kindChorus || (int) i < chorusTailStart))
                    ++count;
            layout.mirroredCount[(size_t) k] = count;
        }
        jassert (layout.size() <= InsertEffect::maxParams);
    }
};

// Recognises an older table by its size alone. A table ending at kind m had m - 8 bypasses in the
// later block, where 63 stand now, so indexes behind that block move up by 71 - m. For m = 70, the
// first 62 bypasses stay and what follows moves by 1. An unmatched size leaves the index as it is.
int StripParamLayout::mapParamIndex (int savedIndex, int savedCount) const noexcept
{
    if (savedCount == size())
        return savedIndex;

    const int firstTable = bypassIndex[9];
    int sizeOfM = firstTable;
    for (int m = 9; m <= 70; ++m)
    {
        sizeOfM += mirroredCount[(size_t) m] + 1;
        if (sizeOfM == savedCount)
            return savedIndex < firstTable + (m - 8) ? savedIndex : savedIndex + (71 - m);
    }
    return savedIndex;
}

// Accepts the full table with or without the extra key source values; any other count is taken as
// the table that ended before the bypass of kind 9.
int StripParamLayout::paramCountForValues (int valueCount) const noexcept
{
    if (valueCount == size() || valueCount == size() + InsertEffect::numExtraKeySources)
        return size();
    return bypassIndex[9];
}

int StripParamLayout::mirrorOf (int kind, int innerIndex) const noexcept
{
    if (kind < 0 || kind >= numKinds || innerIndex < 0)
        return -1;
    const auto& table = perKindIndex[(size_t) kind];
    return innerIndex < (int) table.size() ? table[(size_t) innerIndex] : -1;
}

const StripParamLayout& StripParamLayout::get (EffectFactory& factory)
{
    static const StripParamLayout layout = [&factory]
    {
        StripParamLayout built;
        StripParamLayoutBuilder builder { built, factory, {}, {} };
        builder.build();
        // Returning elides or moves the layout, and a moved deque keeps its strings in place. A
        // copy would leave the entries pointing into the destroyed original.
        return built;
    }();
    return layout;
}
} // namespace ChannelStrip
