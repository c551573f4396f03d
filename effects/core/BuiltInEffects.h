#pragma once

// BuiltInEffects: the one table of the built-in effects. Each row holds what
// the rest of the program knows of an effect without making it: its type code,
// its display name, its categories, its parameters' layout, whether it rings on
// after its input stops, and where the insert menu lists it; beside it the
// FX Chain's catalogue of kinds. The registry (effects/registry) makes effects
// and placeholders from them, the chain's parameter layout takes its kind names
// from them, the insert menus and the search popup list from the table, the
// effect texts take categories from it and the channel asks it which effects
// ring out. Header only and free of the registry, so the views read it without
// linking the effect families.
//
// A new built-in effect is one row here and its create function in the
// registry's create list; the registry checks at compile time that the two
// agree. Type codes are persistent (channel state, scenes, presets, the web
// remote and the insert menus store them); names are the English texts, the
// keys of their translations. Constant data: any thread.

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace BuiltInEffects
{
/** The first type code of a hosted plug-in: codes from it on name plug-ins, none a built-in
    effect (codes are compared as signed 32-bit numbers). */
inline constexpr int firstHostedCode = 0x40000000;

/** What the registry does with a code. */
enum class Role
{
    made, ///< createInsertEffect makes the effect of the code
    nameOnly, ///< a stored code shows its name, but nothing is made for it
    catalogueOnly ///< only the FX Chain's catalogue carries it, as a placeholder; as an insert code it is empty
};

/** Whether an effect's sound goes on after its input stops (reverbs, delays): such an
    effect leaving a slot, or a channel that goes, rings out instead of being cut off. */
enum class Tail
{
    none,
    ringsOn
};

/** The parameters an effect of the code has: a made effect's own table, a placeholder's
    count of "Reserved" parameters. keyParam is the key-source parameter, or -1. */
struct ParamLayout
{
    int numParams;
    int keyParam;
};

struct Descriptor
{
    int code;
    /** The display name (InsertEffect::name of the made effect, but see faceName). */
    const char* name;
    /** The insert menu's category: one of EffectUi::menuCategories. */
    const char* category;
    /** The category whose accent colours the effect's editor: the menu's category
        with Cleanup, Imaging and Metering folded into the plain seven. */
    const char* accentCategory;
    ParamLayout layout;
    Tail tail;
    Role role;
    /** Position in the insert menu's list of built-in effects (0 first), or -1 where the
        list does not hold it (the two multi-effects have places of their own). */
    int menuPlace;
    /** The insert menu's text where it differs from name, else null. */
    const char* menuName = nullptr;
    /** The name the made effect gives itself where it differs from name, else null. */
    const char* faceName = nullptr;
};

/** Ascending by code, each code once. */
inline constexpr Descriptor table[] = {
    { 2, "Gate", "Dynamics", "Dynamics", { 12, 10 }, Tail::none, Role::made, 2 },
    { 3, "EQ", "Equaliser", "Equaliser", { 38, -1 }, Tail::none, Role::made, 0 },
    { 4, "Compressor", "Dynamics", "Dynamics", { 10, 9 }, Tail::none, Role::made, 5 },
    { 5, "Reverb", "Time and space", "Time and space", { 11, -1 }, Tail::ringsOn, Role::made, 49 },
    { 6, "Delay", "Time and space", "Time and space", { 9, -1 }, Tail::ringsOn, Role::made, 45 },
    { 7, "Chorus", "Modulation", "Modulation", { 10, -1 }, Tail::none, Role::made, 37 },
    { 8, "Distortion", "Colour", "Colour", { 0, -1 }, Tail::none, Role::nameOnly, -1 },
    { 9, "Limiter", "Dynamics", "Dynamics", { 5, -1 }, Tail::none, Role::made, 13 },
    { 10, "Compander", "Dynamics", "Dynamics", { 17, 15 }, Tail::none, Role::made, 4 },
    { 11, "De-esser", "Cleanup", "Dynamics", { 9, 8 }, Tail::none, Role::made, 12 },
    { 12, "Tempo Detector", "Metering", "Utility", { 7, -1 }, Tail::none, Role::made, 54 },
    { 13, "Meter", "Metering", "Utility", { 3, -1 }, Tail::none, Role::made, 55 },
    { 14, "Spectrum", "Metering", "Utility", { 7, -1 }, Tail::none, Role::made, 59 },
    { 16, "Expander", "Dynamics", "Dynamics", { 16, 14 }, Tail::none, Role::made, 3 },
    { 17, "Harmonizer", "Pitch", "Pitch", { 36, 27 }, Tail::none, Role::made, 43 },
    { 18, "Auto Pan", "Modulation", "Modulation", { 8, -1 }, Tail::none, Role::made, 46 },
    { 20, "Envelope Shaper", "Modulation", "Modulation", { 75, 9 }, Tail::none, Role::made, 48, "Env Shaper" },
    { 21, "Phaser", "Modulation", "Modulation", { 9, -1 }, Tail::none, Role::made, 38 },
    { 22, "Flanger", "Modulation", "Modulation", { 9, -1 }, Tail::none, Role::made, 39 },
    { 23, "Distortion", "Colour", "Colour", { 8, -1 }, Tail::none, Role::made, 40 },
    { 24, "Saturator", "Colour", "Colour", { 6, -1 }, Tail::none, Role::made, 41 },
    { 25, "Analog Warmer", "Colour", "Colour", { 6, -1 }, Tail::none, Role::made, 42 },
    { 26, "Tremolo", "Modulation", "Modulation", { 8, -1 }, Tail::none, Role::made, 47 },
    { 27, "Test Tone", "Utility", "Utility", { 6, -1 }, Tail::none, Role::made, 61 },
    { 28, "Multiband Compressor", "Dynamics", "Utility", { 29, -1 }, Tail::none, Role::made, 9 },
    { 29, "Ducking", "Dynamics", "Utility", { 6, 4 }, Tail::none, Role::made, 10 },
    { 30, "Voice Denoise", "Cleanup", "Utility", { 6, -1 }, Tail::none, Role::made, 11 },
    { 31, "Output Router", "Utility", "Utility", { 9, -1 }, Tail::none, Role::made, 60 },
    { 32, "Transposer", "Pitch", "Pitch", { 5, -1 }, Tail::none, Role::made, 44 },
    { 33, "EQ 32", "Equaliser", "Equaliser", { 69, -1 }, Tail::none, Role::made, 1 },
    { 36, "Stereo Image", "Imaging", "Utility", { 30, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 37, "FX Chain", "Utility", "Utility", { 959, 19 }, Tail::none, Role::made, -1 },
    { 38, "Gate Reverb", "Time and space", "Time and space", { 13, 12 }, Tail::ringsOn, Role::made, 50 },
    { 39, "Non-Lin Reverb", "Time and space", "Time and space", { 8, -1 }, Tail::ringsOn, Role::made, 51 },
    { 40, "Vocal Reverb", "Time and space", "Time and space", { 12, -1 }, Tail::ringsOn, Role::made, 52 },
    // The strip effect's Studio Vocal Reverb kind: no insert makes it, but its code rings out.
    { 41, "Studio Vocal Reverb", "Time and space", "Time and space", { 19, -1 }, Tail::ringsOn, Role::catalogueOnly, 53 },
    { 42, "Channel Strip", "Utility", "Utility", { 50, -1 }, Tail::none, Role::made, -1 },
    { 43, "VU Meter", "Metering", "Utility", { 4, -1 }, Tail::none, Role::made, 56 },
    { 44, "Vizera Div-a", "Dynamics", "Dynamics", { 12, -1 }, Tail::none, Role::made, 8 },
    { 45, "Vinyl Noise", "Colour", "Modulation", { 21, -1 }, Tail::none, Role::made, 57 },
    { 46, "Tape Stop", "Colour", "Colour", { 14, -1 }, Tail::none, Role::made, 58 },
    { 47, "Opto Comp", "Dynamics", "Dynamics", { 7, -1 }, Tail::none, Role::catalogueOnly, 6 },
    { 48, "FET Comp", "Dynamics", "Dynamics", { 10, -1 }, Tail::none, Role::catalogueOnly, 7 },
    { 49, "Utility", "Utility", "Utility", { 11, -1 }, Tail::none, Role::made, 14 },
    { 51, "Hum Remover", "Cleanup", "Utility", { 4, -1 }, Tail::none, Role::made, 28 },
    { 52, "Loudness Target", "Dynamics", "Utility", { 5, -1 }, Tail::none, Role::made, 29 },
    { 53, "De-plosive + De-click", "Cleanup", "Dynamics", { 8, -1 }, Tail::none, Role::nameOnly, 33 },
    { 54, "Feedback Killer", "Cleanup", "Utility", { 8, -1 }, Tail::none, Role::made, 30 },
    { 55, "Voice Changer", "Pitch", "Pitch", { 9, -1 }, Tail::none, Role::made, 31 },
    { 56, "Pitch Corrector", "Pitch", "Pitch", { 13, 12 }, Tail::none, Role::made, 32 },
    { 57, "Passive EQ", "Equaliser", "Equaliser", { 10, -1 }, Tail::none, Role::made, 34 },
    { 58, "Tape Machine", "Colour", "Colour", { 8, -1 }, Tail::none, Role::nameOnly, 35 },
    { 59, "Tube Comp", "Dynamics", "Dynamics", { 8, -1 }, Tail::none, Role::nameOnly, 36 },
    { 60, "Sample Delay", "Time and space", "Time and space", { 5, -1 }, Tail::none, Role::made, 15 },
    { 61, "Bass Mono", "Utility", "Utility", { 3, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 62, "M/S EQ", "Utility", "Utility", { 27, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 63, "Exciter", "Utility", "Utility", { 5, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 64, "Vocal Rider", "Utility", "Utility", { 9, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 65, "Spectral Ducking", "Utility", "Utility", { 7, 6 }, Tail::none, Role::catalogueOnly, -1 },
    { 66, "Auto Wah", "Modulation", "Modulation", { 8, -1 }, Tail::none, Role::made, 22 },
    { 67, "Bitcrusher", "Colour", "Colour", { 4, -1 }, Tail::none, Role::made, 23 },
    { 68, "Sub Booster", "Colour", "Colour", { 14, -1 }, Tail::none, Role::made, 26 },
    { 69, "Megaphone", "Colour", "Colour", { 9, -1 }, Tail::none, Role::made, 27 },
    { 70, "Convolution", "Utility", "Utility", { 7, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 71, "VCA Comp", "Utility", "Utility", { 4, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 72, "Console EQ", "Equaliser", "Equaliser", { 10, -1 }, Tail::none, Role::made, 16 },
    { 73, "Plate Reverb", "Time and space", "Time and space", { 6, -1 }, Tail::ringsOn, Role::made, 17 },
    { 74, "Bass Contour", "Colour", "Colour", { 7, -1 }, Tail::none, Role::made, 19 },
    { 75, "Spectral Exciter", "Utility", "Utility", { 12, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 76, "Thrust Comp", "Utility", "Utility", { 10, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 77, "Character Comp", "Utility", "Utility", { 8, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 78, "Space Echo", "Utility", "Utility", { 8, -1 }, Tail::none, Role::catalogueOnly, -1 },
    { 79, "Sibilance Control", "Dynamics", "Dynamics", { 4, -1 }, Tail::none, Role::made, 21 },
    { 80, "Dimension Chorus", "Modulation", "Modulation", { 3, -1 }, Tail::none, Role::made, 25, nullptr, "Wide Chorus" },
    { 81, "Digital Hall", "Time and space", "Time and space", { 8, -1 }, Tail::ringsOn, Role::made, 20 },
    { 106, "Halo", "Time and space", "Time and space", { 26, -1 }, Tail::ringsOn, Role::made, 24 },
    { 114, "Vazad Ozovi", "Colour", "Colour", { 30, -1 }, Tail::none, Role::made, 62 },
    { 115, "Meter Suite", "Metering", "Utility", { 7, -1 }, Tail::none, Role::made, 63 },
    { 116, "DJ FX", "Modulation", "Modulation", { 31, -1 }, Tail::none, Role::made, 64 },
    { 121, "Studio Preamp", "Colour", "Colour", { 9, -1 }, Tail::none, Role::made, 18 },
};

/** The insert menu's categories (untranslated, before their sort by translation), and the
    seven of them an accent category may be. */
inline constexpr std::string_view categories[] = { "Dynamics", "Cleanup", "Equaliser", "Time and space", "Modulation",
                                                   "Pitch", "Colour", "Imaging", "Metering", "Utility" };
inline constexpr std::string_view accentCategories[] = { "Dynamics", "Equaliser", "Time and space", "Modulation",
                                                         "Pitch", "Colour", "Utility" };

/** Type codes the insert menus place apart, above the list. */
inline constexpr int channelStripCode = 42;
inline constexpr int fxChainCode = 37;

/** Number of effects the insert menu's list holds. */
inline constexpr int menuLength = (int) std::count_if (std::begin (table), std::end (table), [] (const Descriptor& d)
                                                       { return d.menuPlace >= 0; });

/** The index of code's row in the table, or -1. The checks below ask this rather than find:
    the compiler does not fold a comparison of a table address with null under the undefined
    behaviour sanitizer. */
constexpr int indexOf (int code) noexcept
{
    const auto* end = std::end (table);
    const auto* row = std::lower_bound (std::begin (table), end, code, [] (const Descriptor& d, int c)
                                        { return d.code < c; });
    return row != end && row->code == code ? (int) (row - std::begin (table)) : -1;
}

/** The row of code, or null. */
constexpr const Descriptor* find (int code) noexcept
{
    const int index = indexOf (code);
    return index >= 0 ? &table[(size_t) index] : nullptr;
}

/** Whether an effect of code rings on after its input stops (false for unknown codes
    and hosted plug-ins). */
constexpr bool ringsOn (int code) noexcept
{
    const auto* row = find (code);
    return row != nullptr && row->tail == Tail::ringsOn;
}

/** The text the insert menu shows for row (untranslated). */
constexpr const char* menuText (const Descriptor& row) noexcept
{
    return row.menuName != nullptr ? row.menuName : row.name;
}

/** The rows of the insert menu's list, in menu order. */
constexpr auto menuRows() noexcept
{
    std::array<const Descriptor*, (size_t) menuLength> rows {};
    for (const auto& d : table)
        if (d.menuPlace >= 0)
            rows[(size_t) d.menuPlace] = &d;
    return rows;
}

/** How the FX Chain's catalogue makes a kind. */
enum class KindMade
{
    byCode, ///< the effect of the kind's code, as the registry makes it
    placeholder, ///< a stand-in with the name and parameter layout of the code's row, passing audio unchanged
    retired ///< the Retired effect (code 50, no row), which keeps an old kind's place
};

struct Kind
{
    int code;
    KindMade made = KindMade::byCode;
    /** The chain's name of the kind where it differs from the code's row, else null. */
    const char* chainName = nullptr;
};

/** The FX Chain's catalogue of effect kinds; the index is the kind (persistent in the
    chain's slot choices, and the order of its parameter table). */
inline constexpr Kind catalogue[] = {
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
    { 28, KindMade::byCode, "Multiband Comp" }, // 10 multiband compressor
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
    { 38, KindMade::placeholder }, // 24 gate reverb
    { 39, KindMade::placeholder }, // 25 non-lin reverb
    { 40 }, // 26 vocal reverb
    { 41, KindMade::placeholder }, // 27 studio vocal reverb
    { 12 }, // 28 tempo detector
    { 13 }, // 29 meter
    { 14 }, // 30 spectrum
    { 27 }, // 31 test tone
    { 36, KindMade::placeholder }, // 32 stereo image
    { 44 }, // 33 bus compressor
    { 43 }, // 34 VU meter
    { 45 }, // 35 vinyl noise
    { 46 }, // 36 tape stop
    { 47, KindMade::placeholder }, // 37 opto comp
    { 48, KindMade::placeholder }, // 38 fet comp
    { 49 }, // 39 utility
    { 50, KindMade::retired, "(unused)" }, // 40
    { 51 }, // 41 hum remover
    { 52 }, // 42 loudness target
    { 53, KindMade::placeholder }, // 43 de-plosive + de-click
    { 54 }, // 44 feedback killer
    { 55 }, // 45 voice changer
    { 56 }, // 46 pitch corrector
    { 57 }, // 47 passive EQ
    { 58, KindMade::placeholder }, // 48 tape machine
    { 59, KindMade::placeholder }, // 49 tube comp
    { 60 }, // 50 sample delay
    { 61, KindMade::placeholder }, // 51 bass mono
    { 62, KindMade::placeholder }, // 52 m/s eq
    { 63, KindMade::placeholder }, // 53 exciter
    { 64, KindMade::placeholder }, // 54 vocal rider
    { 65, KindMade::placeholder }, // 55 spectral ducking
    { 66 }, // 56 auto wah
    { 67 }, // 57 bitcrusher
    { 68 }, // 58 sub booster
    { 69 }, // 59 megaphone
    { 70, KindMade::placeholder }, // 60 convolution
    { 71, KindMade::placeholder }, // 61 vca comp
    { 72 }, // 62 console EQ
    { 73 }, // 63 plate reverb
    { 74 }, // 64 bass contour
    { 75, KindMade::placeholder }, // 65 spectral exciter
    { 76, KindMade::placeholder }, // 66 thrust comp
    { 77, KindMade::placeholder }, // 67 character comp
    { 78, KindMade::placeholder }, // 68 space echo
    { 79 }, // 69 sibilance control
    { 80 }, // 70 dimension chorus
    { 81 }, // 71 digital hall
};

/** Number of kinds in the catalogue (kinds 0..numKinds - 1). */
inline constexpr int numKinds = (int) std::size (catalogue);

/** The chain's display name of kind 0..numKinds - 1, else null. */
constexpr const char* kindName (int kind) noexcept
{
    if (kind < 0 || kind >= numKinds)
        return nullptr;
    const auto& entry = catalogue[(size_t) kind];
    if (entry.chainName != nullptr)
        return entry.chainName;
    const auto* row = find (entry.code);
    return row != nullptr ? row->name : nullptr;
}

namespace Checks
{
constexpr bool ascendingWithoutRepeats()
{
    for (size_t i = 1; i < std::size (table); ++i)
        if (table[i - 1].code >= table[i].code)
            return false;
    return true;
}

constexpr bool menuPlacesAreOneList()
{
    for (int place = 0; place < menuLength; ++place)
        if (std::count_if (std::begin (table), std::end (table), [place] (const Descriptor& d)
                           { return d.menuPlace == place; })
            != 1)
            return false;
    return true;
}
template <size_t N>
constexpr bool holds (const std::string_view (&names)[N], std::string_view name)
{
    return std::find (std::begin (names), std::end (names), name) != std::end (names);
}

constexpr bool categoriesAreKnown()
{
    for (const auto& d : table)
        if (! holds (categories, d.category) || ! holds (accentCategories, d.accentCategory))
            return false;
    return true;
}
constexpr bool everyKindHasItsRow()
{
    for (const auto& kind : catalogue)
        if ((kind.made == KindMade::retired) != (indexOf (kind.code) < 0) || (kind.made == KindMade::retired && kind.chainName == nullptr))
            return false;
    return true;
}
} // namespace Checks

static_assert (Checks::ascendingWithoutRepeats(), "the built-in effect table must be in ascending code order, each code once");
static_assert (Checks::menuPlacesAreOneList(), "the menu places must run 0..menuLength - 1, each once");
static_assert (Checks::everyKindHasItsRow(), "every catalogue kind but the retired one needs the row of its code");
static_assert (Checks::categoriesAreKnown(), "a row's category must be one of the menu's categories, its accent category one of the seven");
} // namespace BuiltInEffects
