/*
 * Turns free plug-in text into one fixed category name by matching lower-case words against
 * ordered keyword tables. Text passes through splitCategoryWords, then firstMatchingRow walks a
 * table and returns the first row that one of the words fits, so a row's place counts for more
 * than a word's place in the text. guessCategory runs this for instruments and effects with
 * separate tables and fallbacks, and categoryFor puts the user's stored choice ahead of the guess.
 * The tables are constant; the one thing made at run time and kept is a locale for lower-casing.
 */
#include "plugins/PluginCategories.h"

#include "plugins/PluginHost.h"

#include <cctype>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
// How a list word is compared with a plug-in word. Prefix suits stems, so "compress" also takes
// "compressor" and "compression". Short words such as "amp" need exact, or "ample" would count as
// an amplifier.
enum class Match
{
    prefix, // the plug-in word begins with the list word
    exact, // the plug-in word equals the list word
    eqNumber, // "eq" followed by nothing or only digits
    endsWithVerb // any word ending in "verb"
};

struct Word
{
    const char* text;
    Match match = Match::prefix;
};

struct Row
{
    const char* category;
    std::initializer_list<Word> words;
};

// Rows are tried in order; the first row with a matching word decides.
const std::initializer_list<Row> instrumentTable {
    { "Drums", { { "drum" }, { "kick" }, { "snare" }, { "beat" }, { "perc" }, { "808" }, { "909" } } },
    { "Sampler", { { "sampler" }, { "sample" }, { "kontakt" }, { "sfz" }, { "soundfont" }, { "rompler" } } },
    { "Orchestral", { { "orchestr" }, { "string" }, { "brass" }, { "woodwind" }, { "choir" }, { "violin" }, { "cello" } } },
    { "Synth", { { "synth" }, { "wavetable" }, { "modular" }, { "analog" }, { "poly" }, { "fm", Match::exact } } },
};

// This row and utilityRow stand apart from effectTable, which copies them in, so that
// hasMultiEffectWord and hasUtilityWord use the same words as the table.
const Row multiEffectRow { "Multi Effects", { { "multi", Match::exact }, { "multieffect" }, { "multifx" }, { "strip" } } };
const Row utilityRow { "Utility",
                       { { "utility" }, { "gain" }, { "trim" }, { "mono" }, { "mixer" }, { "tool" }, { "phase" }, { "polarity" }, { "generator" }, { "midi" } } };

// Row order settles overlaps. "phaser" fits both "phaser" and "phase", and gives Modulation
// because that row precedes Utility; "Tape Delay" gives Delay because that row precedes
// Distortion. "esser" is listed beside "deess" because "DeEsser" splits into "de" and "esser".
const std::initializer_list<Row> effectTable {
    { "Dynamics", { { "compress" }, { "limit" }, { "gate" }, { "expand" }, { "dynamic" }, { "deess" }, { "esser" }, { "declip" }, { "clipper" }, { "transient" }, { "leveler" }, { "leveller" }, { "leveling" }, { "duck" }, { "multiband" }, { "maximi" } } },
    { "EQ", { { "equal" }, { "eq", Match::eqNumber }, { "parametric" } } },
    { "Reverb", { { "reverb" }, { "hall" }, { "plate" }, { "chamber" }, { "convol" }, { "verb", Match::endsWithVerb } } },
    { "Delay", { { "delay" }, { "echo" }, { "slapback" } } },
    { "Modulation", { { "chorus" }, { "flang" }, { "phaser" }, { "trem" }, { "vibrato" }, { "modul" }, { "rotary" }, { "ensemble" }, { "leslie" } } },
    { "Distortion", { { "distort" }, { "saturat" }, { "overdrive" }, { "fuzz" }, { "crush" }, { "lofi" }, { "drive" }, { "tube" }, { "warm" }, { "tape" }, { "exciter" } } },
    { "Pitch", { { "pitch" }, { "tune" }, { "harmoniz" }, { "transpos" }, { "octav" }, { "formant" }, { "whammy" }, { "shift" } } },
    { "Filter", { { "filter" }, { "wah" }, { "lowpass" }, { "highpass" }, { "bandpass" }, { "sweep" } } },
    { "Imaging", { { "stereo" }, { "imag" }, { "width" }, { "widen" }, { "pan" }, { "surround" }, { "spatial" }, { "binaural" } } },
    { "Metering", { { "meter" }, { "analy" }, { "spectr" }, { "scope" }, { "lufs" }, { "loudness" }, { "oscillo" }, { "correlat" } } },
    { "Amps and Pedals", { { "amp", Match::exact }, { "amps", Match::exact }, { "cab" }, { "guitar" }, { "pedal" }, { "stomp" }, { "rig" } } },
    multiEffectRow,
    utilityRow,
};

bool matches (const Word& listWord, const juce::String& word)
{
    switch (listWord.match)
    {
        case Match::prefix:
            return word.startsWith (listWord.text);
        case Match::exact:
            return word == listWord.text;
        case Match::eqNumber:
            // containsOnly is true for an empty string, so plain "eq" passes as well as "eq8",
            // while "equip" leaves "uip" and fails.
            return word.startsWith ("eq") && word.substring (2).containsOnly ("0123456789");
        case Match::endsWithVerb:
            return word.endsWith ("verb");
    }
    return false;
}

bool rowMatches (const Row& row, const juce::StringArray& words)
{
    for (const auto& listWord : row.words)
        for (const auto& word : words)
            if (matches (listWord, word))
                return true;
    return false;
}

juce::String firstMatchingRow (const std::initializer_list<Row>& table, const juce::StringArray& words)
{
    for (const auto& row : table)
        if (rowMatches (row, words))
            return row.category;
    // An empty result means that no row matched; guessCategory takes it as the signal to try its
    // next source.
    return {};
}

// The C library's tests are defined only for ASCII here; every other character is
// a letter without case (it neither splits a word nor starts a hump).
bool isAscii (juce::juce_wchar c)
{
    return c >= 0 && c < 128;
}

bool isUpper (juce::juce_wchar c)
{
    // A character is upper case when lower-casing changes it, so digits and punctuation are
    // neither upper nor lower case.
    return isAscii (c) && std::tolower ((int) c) != (int) c;
}

bool isLower (juce::juce_wchar c)
{
    return isAscii (c) && std::toupper ((int) c) != (int) c;
}

bool isWordCharacter (juce::juce_wchar c)
{
    return ! isAscii (c) || std::isalpha ((int) c) != 0 || std::isdigit ((int) c) != 0;
}

/** Unicode lower-casing. The framework's lower-casing follows the process locale,
    which is "C" (ASCII only) unless the program sets one; the C.UTF-8 locale has
    the full Unicode case tables and is made once, whatever the process locale. */
juce::String toUnicodeLowerCase (const juce::String& text)
{
    static const locale_t utf8Locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    // Without that locale the framework's lower-casing serves, and ASCII words still match the
    // tables.
    if (utf8Locale == (locale_t) nullptr)
        return text.toLowerCase();
    juce::String lower;
    lower.preallocateBytes ((size_t) text.getNumBytesAsUTF8() + 1);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto mapped = (juce::juce_wchar) towlower_l ((wint_t) c, utf8Locale);
        // A mapped value of zero or beyond U+10FFFF is no usable character, so the original is
        // kept.
        lower << juce::String::charToString (mapped > 0 && mapped <= 0x10FFFF ? mapped : c);
    }
    return lower;
}
} // namespace

juce::StringArray splitCategoryWords (const juce::String& text)
{
    // The loop below needs both neighbours of each character, and indexing a juce::String walks
    // from its start each time.
    juce::Array<juce::juce_wchar> characters;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        characters.add (*p);

    juce::String spaced;
    spaced.preallocateBytes ((size_t) text.getNumBytesAsUTF8() * 2 + 1);
    for (int i = 0; i < characters.size(); ++i)
    {
        const auto c = characters[i];
        const juce::juce_wchar previous = i > 0 ? characters[i - 1] : ' ';
        const juce::juce_wchar next = i + 1 < characters.size() ? characters[i + 1] : ' ';
        // A hump starts at a capital after a lower-case letter, or at the last capital of a run
        // when a lower-case letter follows. "ProEQ" becomes "Pro EQ", and "EQEight" becomes "EQ
        // Eight" because its second E follows Q and precedes i. "EQ8" stays one word.
        if (isUpper (c) && (isLower (previous) || (isUpper (previous) && isLower (next))))
            spaced << ' ';
        spaced << juce::String::charToString (isWordCharacter (c) ? c : ' ');
    }

    juce::StringArray words;
    // Lower-casing has to follow the split, since it erases the humps. Neighbouring separators
    // produce empty tokens, which are dropped here.
    for (const auto& word : juce::StringArray::fromTokens (toUnicodeLowerCase (spaced), " ", ""))
        if (! word.trim().isEmpty())
            words.add (word);
    return words;
}

juce::String matchInstrumentWords (const juce::StringArray& words)
{
    return firstMatchingRow (instrumentTable, words);
}

juce::String matchEffectWords (const juce::StringArray& words)
{
    return firstMatchingRow (effectTable, words);
}

bool hasMultiEffectWord (const juce::StringArray& words)
{
    // Earlier rows play no part here: "Limiter Strip" is true, although matchEffectWords gives
    // Dynamics for it.
    return rowMatches (multiEffectRow, words);
}

bool hasUtilityWord (const juce::StringArray& words)
{
    return rowMatches (utilityRow, words);
}

//==============================================================================
juce::String PluginHost::guessCategory (const juce::PluginDescription& description)
{
    const auto categoryWords = splitCategoryWords (description.category);
    auto nameWords = splitCategoryWords (description.name);
    // A maker's name can hold a table word. If the maker is called "Echo", "Echo Drive" would
    // become a Delay; with "echo" removed, "drive" gives Distortion.
    for (const auto& makerWord : splitCategoryWords (description.manufacturerName))
        nameWords.removeString (makerWord);

    if (description.isInstrument)
    {
        auto found = matchInstrumentWords (categoryWords);
        if (found.isEmpty())
            found = matchInstrumentWords (nameWords);
        return found.isNotEmpty() ? found : juce::String ("Other");
    }

    // A few category words name the use outright and win over the tables (a VST3
    // "Fx|Dynamics|Mono" is a utility, not a dynamics processor).
    for (const auto& word : categoryWords)
    {
        // These are whole-word tests made in the order of the category text, so
        // "Fx|Mastering|Mono" returns Specialized and "Fx|Mono|Mastering" returns Utility.
        if (word == "mastering" || word == "restoration")
            return "Specialized";
        if (word == "tools" || word == "generator" || word == "network" || word == "mono")
            return "Utility";
    }
    auto found = matchEffectWords (categoryWords);
    if (found.isEmpty())
        found = matchEffectWords (nameWords);
    return found.isNotEmpty() ? found : juce::String ("Specialized");
}

juce::String PluginHost::categoryFor (const juce::PluginDescription& description) const
{
    // The user's choice is keyed by the description's identifier string and returned as stored,
    // without a check against the fixed lists.
    const auto stored = userCategories.find (description.createIdentifierString());
    return stored != userCategories.end() ? stored->second : guessCategory (description);
}
