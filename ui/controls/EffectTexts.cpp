#include "ui/controls/EffectTexts.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
struct CategoryList
{
    const char* category;
    std::initializer_list<const char*> names;
};

// The effect of code 80 names itself "Wide Chorus" while the registry lists it as "Dimension
// Chorus"; both names are Modulation so that its frame and knobs get the right colour.
const CategoryList plainTable[] = {
    { "Dynamics", { "De-plosive + De-click", "Tube Comp", "Gate", "Compressor", "Opto Comp", "FET Comp", "Vizera Div-a", "Limiter", "Compander", "De-esser", "Expander", "Sibilance Control" } },
    { "Equaliser", { "Passive EQ", "EQ", "EQ 32", "Dynamic EQ", "Console EQ" } },
    { "Time and space", { "Sample Delay", "Plate Reverb", "Digital Hall", "Reverb", "Delay", "Gate Reverb", "Non-Lin Reverb", "Vocal Reverb", "Studio Vocal Reverb", "Halo" } },
    { "Modulation", { "Chorus", "Flanger", "Phaser", "Tremolo", "Auto Pan", "Env Shaper", "Envelope Shaper", "Vinyl Noise", "Auto Wah", "Dimension Chorus", "Wide Chorus", "DJ FX" } },
    { "Pitch", { "Harmonizer", "Voice Changer", "Pitch Corrector", "Transposer" } },
    { "Colour", { "Tape Machine", "Distortion", "Saturator", "Analog Warmer", "Tape Stop", "Bass Contour", "Studio Preamp", "Sub Booster", "Bitcrusher", "Megaphone", "Vazad Ozovi" } },
};

const CategoryList detailedTable[] = {
    { "Dynamics", { "Multiband Compressor", "Ducking", "Loudness Target" } },
    { "Cleanup", { "Voice Denoise", "Hum Remover", "Feedback Killer", "De-plosive + De-click", "De-esser" } },
    { "Colour", { "Vinyl Noise" } },
    { "Imaging", { "Stereo Image", "Vocal Remover" } },
    { "Metering", { "Meter", "Meter Suite", "VU Meter", "Spectrum", "Tempo Detector" } },
};

template <size_t N>
const char* lookUp (const CategoryList (&table)[N], juce::StringRef name)
{
    for (const auto& list : table)
        for (const auto* candidate : list.names)
            if (juce::String (name) == candidate)
                return list.category;
    return nullptr;
}

double roundHalfAway (double v)
{
    return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5);
}
} // namespace

namespace EffectUi
{
juce::String categoryOf (juce::StringRef effectName)
{
    if (const auto* category = lookUp (plainTable, effectName))
        return category;
    return "Utility";
}

juce::String categoryOfDetailed (juce::StringRef effectName)
{
    if (const auto* category = lookUp (detailedTable, effectName))
        return category;
    return categoryOf (effectName);
}

juce::StringArray menuCategories()
{
    const juce::StringArray fixed { "Dynamics", "Cleanup", "Equaliser", "Time and space", "Modulation",
                                    "Pitch", "Colour", "Imaging", "Metering", "Utility" };
    std::vector<std::pair<juce::String, juce::String>> pairs;
    for (const auto& name : fixed)
        pairs.emplace_back (tr (name), name);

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
    if (! std::isfinite (v))
        return juce::String (v);

    auto r = roundHalfAway (v * 10.0) / 10.0;
    if (std::abs (v - r) > 0.002)
        return juce::String (v, 2);

    if (std::abs (r) < 1.0e-9)
        r = 0.0;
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
        const auto index = std::isfinite (value) ? std::lround (juce::jlimit (-1.0e9, 1.0e9, value)) : 0L;
        return entries[(int) juce::jlimit (0L, (long) entries.size() - 1, index)];
    }

    const juce::String unit (juce::CharPointer_UTF8 (info.unit != nullptr ? info.unit : ""));
    const juce::String name (juce::CharPointer_UTF8 (info.name != nullptr ? info.name : ""));
    if (unit == "dB" && info.min <= -79.5f && value <= info.min + 0.05
        && (name == "Noise" || name == "Hiss" || name == "Rumble" || name == "Hum" || name == "Tick"))
        return tr ("Off");

    const auto n = numberText (value, info.decimals);
    if (unit.isEmpty())
        return n;
    if (unit == ":1")
        return n + ":1";
    return n + " " + unit;
}
} // namespace EffectUi
