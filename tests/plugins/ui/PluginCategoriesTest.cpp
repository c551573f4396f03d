// Plug-in categories: word splitting, the two word tables with their order, the
// exact-word check, maker-word removal and the stored choice.

#include "plugins/PluginCategories.h"
#include "plugins/PluginHost.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// The plain const char* constructor of juce::String expects ASCII, so the escaped bytes must be
// decoded explicitly.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Format and path are filled in because the identifier string, the key for stored choices, is
// built from them and the name.
juce::PluginDescription describe (const juce::String& name, const juce::String& category, const juce::String& maker, bool instrument)
{
    juce::PluginDescription d;
    d.name = name;
    d.category = category;
    d.manufacturerName = maker;
    d.isInstrument = instrument;
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/plugins/" + name + ".vst3";
    return d;
}
} // namespace

// A capital starts a new word after a small letter, or when it ends a run of capitals and a small
// letter follows: "EQPro" gives "eq" and "pro", while "ABC" stays whole. A digit does not split,
// so "Pro2EQ" is one word.
TEST (PluginCategories, textsSplitIntoLowerCaseWordsAtHumpsAndNonWordCharacters)
{
    const struct
    {
        juce::String text;
        juce::StringArray words;
    } cases[] = {
        { "AcmeSound Pro-Q 3", { "acme", "sound", "pro", "q", "3" } },
        { "SpringVintageVerb", { "spring", "vintage", "verb" } },
        { "EQPro", { "eq", "pro" } },
        { "Pro2EQ", { "pro2eq" } },
        { "Fx|Dynamics", { "fx", "dynamics" } },
        { "", {} },
        { "  --  ", {} },
        { "ABC", { "abc" } },
        { "a  b", { "a", "b" } },
        // Outside ASCII every character is a letter without case: it neither splits nor
        // starts a hump, and the whole word is still lower-cased.
        { utf8 ("R\xc3\xa9verbe\xc3\x89t\xc3\xa9"), { utf8 ("r\xc3\xa9verbe\xc3\xa9t\xc3\xa9") } },
        { utf8 ("\xc3\x89QPro"), { utf8 ("\xc3\xa9q"), "pro" } },
        { utf8 ("\xe6\xb7\xb7\xe9\x9f\xbf Hall"), { utf8 ("\xe6\xb7\xb7\xe9\x9f\xbf"), "hall" } },
        { utf8 ("Boom\xf0\x9f\x92\xa5"
                "Box"),
          { utf8 ("boom\xf0\x9f\x92\xa5"
                  "box") } },
        { utf8 ("\xef\xbf\xbf|\xf0\x9f\x8e\xb8 Amp"), { utf8 ("\xef\xbf\xbf"), utf8 ("\xf0\x9f\x8e\xb8"), "amp" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (splitCategoryWords (c.text), c.words) << c.text;
}

// Row order decides between several matching words, not their order in the text:
// "Fx|Dynamics|Mono" is expected to give Utility although Dynamics comes first.
TEST (PluginCategories, theGuessFollowsTheTablesInRowOrderCategoryWordsFirst)
{
    const struct
    {
        const char* name;
        // A telling category beats the name: "Reverb Deluxe" under "Fx|Delay" is a Delay. A
        // general one leaves the name to decide: "Big Sampler" is a Sampler under "Instrument" but
        // a Synth under "Instrument|Synth".
        const char* category;
        // The maker's words are taken out of the name before matching. "AcmeFilter Pro-Q 3" by
        // AcmeFilter therefore gets nothing from "filter" and ends as Specialized, while
        // "SpringVintageVerb" by Spring DSP still has "verb" left and is a Reverb.
        const char* maker;
        // This flag picks the word table: "Drum Bus" is Drums as an instrument and Specialized as
        // an effect.
        bool instrument;
        // When no word matches, an effect is expected to be Specialized and an instrument Other.
        const char* expected;
    } cases[] = {
        { "Chromatic Tuner", "", "", false, "Pitch" },
        { "Phaser One", "", "", false, "Modulation" },
        { "Phase Flip", "", "", false, "Utility" },
        { "Multiband Box", "", "", false, "Dynamics" },
        { "Multi Box", "", "", false, "Multi Effects" },
        { "MultiFX Rack", "", "", false, "Multi Effects" },
        { "Channel Strip", "", "", false, "Multi Effects" },
        { "Amp", "", "", false, "Amps and Pedals" },
        { "Amps", "", "", false, "Amps and Pedals" },
        { "Amplifier", "", "", false, "Specialized" },
        { "Right", "", "", false, "Amps and Pedals" },
        { "Eq", "", "", false, "EQ" },
        { "Eq3", "", "", false, "EQ" },
        { "Eq10", "", "", false, "EQ" },
        { "Eqx", "", "", false, "Specialized" },
        { "Eqx Parametric", "", "", false, "EQ" },
        { "Tape Delay", "", "", false, "Delay" },
        { "Thing", "Fx|Dynamics|Mono", "", false, "Utility" },
        { "Thing", "Fx|Mastering|Dynamics", "", false, "Specialized" },
        { "Compressor", "Fx|Restoration", "", false, "Specialized" },
        { "Room Designer", "Effect", "", false, "Specialized" },
        { "Room", "Generator", "", false, "Utility" },
        { "Room", "Mixer", "", false, "Utility" },
        { "Room", "Panner", "", false, "Imaging" },
        { "Reverb Deluxe", "Fx|Delay", "", false, "Delay" },
        { "Plain", "Effect", "", false, "Specialized" },
        { "AcmeFilter Pro-Q 3", "Fx|EQ", "AcmeFilter", false, "EQ" },
        { "AcmeFilter Pro-Q 3", "", "AcmeFilter", false, "Specialized" },
        { "SpringVintageVerb", "", "Spring DSP", false, "Reverb" },
        { "Drum Bus", "", "", true, "Drums" },
        { "Drum Bus", "", "", false, "Specialized" },
        { "Nothing Here", "", "", true, "Other" },
        { "Super 808", "", "", true, "Drums" },
        { "Big Sampler", "Instrument|Synth", "", true, "Synth" },
        { "Big Sampler", "Instrument", "", true, "Sampler" },
        { "Fm", "", "", true, "Synth" },
        { "Fmx", "", "", true, "Other" },
        { "Poly String Machine", "", "", true, "Orchestral" },
        // Characters outside ASCII neither break the guess nor make a word match.
        { "R\xc3\xa9verb", "", "", false, "Reverb" },
        { "\xe6\xb7\xb7\xe9\x9f\xbf", "", "", false, "Specialized" },
        { "\xf0\x9f\x92\xa5 Drive", "", "", false, "Distortion" },
        { "\xf0\x9f\xa5\x81", "", "", true, "Other" },
    };
    // Only the names go through utf8, because the categories and makers in the table are plain
    // ASCII.
    for (const auto& c : cases)
        EXPECT_EQ (PluginHost::guessCategory (describe (utf8 (c.name), c.category, c.maker, c.instrument)), c.expected)
            << c.name << " / " << c.category << " / " << c.maker << (c.instrument ? " (instrument)" : "");
}

// These calls skip guessCategory, so the words must be given as the splitter would deliver them,
// already in lower case.
TEST (PluginCategories, tableRowsAnswerOnTheirOwn)
{
    // With no match the tables answer an empty text; the Specialized and Other fallbacks belong to
    // guessCategory.
    EXPECT_EQ (matchEffectWords ({}), "");
    EXPECT_EQ (matchInstrumentWords ({}), "");
    EXPECT_EQ (matchEffectWords ({ "tape", "echo" }), "Delay");
    EXPECT_EQ (matchEffectWords ({ "my", "reverbs" }), "Reverb");
    EXPECT_EQ (matchEffectWords ({ "superverb" }), "Reverb");
    EXPECT_TRUE (hasMultiEffectWord ({ "multieffects" }));
    // This keeps "multiband" free for Dynamics, as "Multiband Box" in the guess table expects,
    // while "Multi Box" goes to Multi Effects.
    EXPECT_FALSE (hasMultiEffectWord ({ "multiband" }));
    EXPECT_FALSE (hasMultiEffectWord ({ "multis" }));
    EXPECT_TRUE (hasUtilityWord ({ "midi" }));
    // The utility check does not accept a mere beginning of a listed word.
    EXPECT_FALSE (hasUtilityWord ({ "mid" }));
}

TEST (PluginCategories, aStoredChoiceIsReturnedUnchangedAndItsRemovalBringsBackTheGuess)
{
    testkit::TempDataFolder temp;
    PluginHost::Options options;
    options.dataFolder = temp.root().getChildFile ("ZantuMix");
    PluginHost host (options);
    const auto d = describe ("Big Hall", "Fx", "Acme", false);
    EXPECT_EQ (host.categoryFor (d), "Reverb");
    // The choice is keyed by the identifier string, and categoryFor must return its text as
    // stored.
    host.userCategories[d.createIdentifierString()] = "Guitar FX";
    EXPECT_EQ (host.categoryFor (d), "Guitar FX");
    // guessCategory is static and sees only the description, so a stored choice cannot change its
    // answer.
    EXPECT_EQ (PluginHost::guessCategory (d), "Reverb");
    host.userCategories.erase (d.createIdentifierString());
    EXPECT_EQ (host.categoryFor (d), "Reverb");
}
