/*
 * Supplies the texts and colours that depend on an effect's name or a parameter's description.
 * Name lookups go through categoriesNamed, which yields a menu category and an accent category;
 * the public functions pick one and fall back to "Utility". categoryColour builds on the accent
 * category, and formatParamValue builds on numberText. Category names stay in English between
 * these functions, and translation serves only sorting and the "Off" text.
 */
#include "ui/controls/EffectTexts.h"

#include "effects/core/BuiltInEffects.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
/** A name outside the built-in effect table that editors still ask about. */
struct OtherName
{
    const char* name;
    const char* category;
    // The two categories can differ: "Vocal Remover" is listed under Imaging but takes the Utility
    // accent.
    const char* accentCategory;
};

// The FX Chain's dynamic EQ (made inside the chain, never by code), and "Vocal
// Remover", which the Imaging category holds though no built-in effect has it.
constexpr OtherName otherNames[] = {
    { "Dynamic EQ", "Equaliser", "Equaliser" },
    { "Vocal Remover", "Imaging", "Utility" },
};

/** The categories of an effect known by name (its display name, menu text or the name
    it gives itself), as { menu category, accent category }, or two nulls. */
std::pair<const char*, const char*> categoriesNamed (juce::StringRef effectName)
{
    const juce::String name (effectName);
    // Matching is exact, including case, and the first matching row wins. The menu and face names
    // may be null, so each is tested before it is compared.
    for (const auto& row : BuiltInEffects::table)
        if (name == row.name || (row.menuName != nullptr && name == row.menuName) || (row.faceName != nullptr && name == row.faceName))
            return { row.category, row.accentCategory };
    for (const auto& other : otherNames)
        if (name == other.name)
            return { other.category, other.accentCategory };
    return { nullptr, nullptr };
}

double roundHalfAway (double v)
{
    // Negative values are mirrored so that halves move away from zero: -2.5 gives -3, where floor
    // (v + 0.5) would give -2.
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}
} // namespace

namespace EffectUi
{
juce::String categoryOf (juce::StringRef effectName)
{
    const auto* category = categoriesNamed (effectName).second;
    return category != nullptr ? category : "Utility";
}

juce::String categoryOfDetailed (juce::StringRef effectName)
{
    const auto* category = categoriesNamed (effectName).first;
    return category != nullptr ? category : "Utility";
}

juce::StringArray menuCategories()
{
    // Each pair holds the translation to sort by and the English name to return. Callers thus get
    // names that still match categoryOfDetailed, in the order the user's language calls for.
    std::vector<std::pair<juce::String, juce::String>> pairs;
    for (const auto name : BuiltInEffects::categories)
    {
        const auto english = juce::String (name.data(), name.size());
        pairs.emplace_back (tr (english), english);
    }

    // Code-point order of the translations: juce::String's compare works on code points.
    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b)
                      { return a.first.compare (b.first) < 0; });

    juce::StringArray result;
    for (const auto& [translated, name] : pairs)
        result.add (name);
    return result;
}

juce::uint32 categoryColour (juce::StringRef effectName)
{
    const auto category = categoryOf (effectName);
    if (category == "Dynamics")
        return accDynamics;
    if (category == "Equaliser")
        return accEq;
    if (category == "Time and space")
        return accTime;
    if (category == "Modulation")
        return accModulation;
    if (category == "Pitch")
        return accPitch;
    if (category == "Colour")
        return accColour;
    return accUtility;
}

juce::String numberText (double v, int keepDecimal)
{
    // NaN and infinity leave here, before the rounding to a whole number below, which has no
    // defined result for them.
    if (! std::isfinite (v))
        return juce::String (v);

    // One decimal is tried first and kept if it lies within 0.002 of the value: 2.501 gives "2.5",
    // but 3.14159 is 0.04 away from 3.1 and gives "3.14".
    auto r = roundHalfAway (v * 10.0) / 10.0;
    if (std::abs (v - r) > 0.002)
        return juce::String (v, 2);

    // Clears a negative zero: -0.001 rounds to -0.0, which could otherwise show a minus sign.
    if (std::abs (r) < 1.0e-9)
        r = 0.0;
    // A whole number loses its decimal unless keepDecimal is positive: 4.0 gives "4" with 0 and
    // "4.0" with 1.
    if (keepDecimal <= 0 && std::abs (r - std::round (r)) < 1.0e-9)
        return juce::String (static_cast<long long> (std::llround (r)));
    return juce::String (r, 1);
}

juce::String formatParamValue (const ParamInfo& info, double value)
{
    if (info.choices != nullptr)
    {
        juce::StringArray entries;
        const juce::String list (juce::CharPointer_UTF8 (info.choices));
        if (list.isNotEmpty())
            entries.addTokens (list, "|", "");
        if (entries.isEmpty())
            return {};
        // The value is limited before lround so that the result fits a 32-bit long; NaN and
        // infinity select the first entry. With "Low|Mid|High", 1.6 rounds to 2 and gives "High",
        // and 7 is clamped to the same entry.
        const auto index = std::isfinite (value) ? std::lround (juce::jlimit (-1.0e9, 1.0e9, value)) : 0L;
        return entries[(int) juce::jlimit (0L, (long) entries.size() - 1, index)];
    }

    const juce::String unit (juce::CharPointer_UTF8 (info.unit != nullptr ? info.unit : ""));
    const juce::String name (juce::CharPointer_UTF8 (info.name != nullptr ? info.name : ""));
    // Only these level names read "Off" at the bottom of their range: with a minimum of -80,
    // values up to -79.95 do, while a minimum of -60 keeps the number.
    if (unit == "dB" && info.min <= -79.5f && value <= info.min + 0.05
        && (name == "Noise" || name == "Hiss" || name == "Rumble" || name == "Hum" || name == "Tick"))
        return tr ("Off");

    const auto n = numberText (value, info.decimals);
    if (unit.isEmpty())
        return n;
    // A ratio is written without a space, as in "4:1", where other units get one, as in "-6 dB".
    if (unit == ":1")
        return n + ":1";
    return n + " " + unit;
}
} // namespace EffectUi
