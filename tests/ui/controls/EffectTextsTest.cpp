/*
 * Tests the functions that turn parameter values, effect categories and help keys into text,
 * mostly through tables of input and expected result. Many results depend on the global language,
 * 0 for English and 1 for Indonesian, so tests set it through a scope object that puts the earlier
 * one back. The last tests check the help table itself and the notice that tells listeners to
 * fetch their texts again.
 */
#include "ui/controls/EffectTexts.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
// The exchange stores the new language and returns the old one in a single step. Scopes may be
// nested: they end in reverse order, so each restores what it found, even when a check leaves the
// test early.
struct LanguageScope
{
    explicit LanguageScope (int language) : before (uiLanguage.exchange (language)) {}
    ~LanguageScope() { uiLanguage.store (before); }
    int before;
};

ParamInfo info (const char* name, float min, float max, const char* unit, int decimals, const char* choices = nullptr)
{
    ParamInfo p;
    p.name = name;
    p.min = min;
    p.max = max;
    p.unit = unit;
    p.decimals = decimals;
    p.choices = choices;
    return p;
}
} // namespace

TEST (EffectTexts, numberTextKeepsOneDecimalTwoWhereOneWouldLoseAndNoneForWholeNumbers)
{
    const struct
    {
        double value;
        int keepDecimal;
        const char* expected;
    } cases[] = {
        { 3.0, 0, "3" },
        { 3.0, 1, "3.0" },
        { 2.5, 0, "2.5" },
        { 0.25, 0, "0.25" },
        { -0.04, 0, "-0.04" },
        { -0.001, 0, "0" },
        { -0.001, 1, "0.0" },
        { 1.999, 0, "2" },
        { 1.999, 1, "2.0" },
        { 1.234, 0, "1.23" },
        { -24.0, 1, "-24.0" },
        { -80.0, 0, "-80" },
        { 12.35, 0, "12.35" },
        { 1000.0, 0, "1000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EffectUi::numberText (c.value, c.keepDecimal), c.expected) << c.value << " / " << c.keepDecimal;
}

TEST (EffectTexts, valueTextsOfChoicesNoiseLevelsRatiosAndUnits)
{
    LanguageScope english (0);
    const auto polarity = info ("Polarity", 0, 1, "", 0, "Normal|Inverted");
    const auto hum = info ("Hum", -80, 0, "dB", 0);
    const auto level = info ("Level", -80, 0, "dB", 0);
    const auto ratio = info ("Ratio", 1, 20, ":1", 0);
    const auto ratioKept = info ("Ratio", 1, 20, ":1", 1);
    const auto freq = info ("Freq", 20, 20000, "Hz", 0);
    const auto mix = info ("Mix", 0, 100, "%", 0);
    const auto empty = info ("Mode", 0, 2, "", 0, "");

    // Choices round to the nearest index and are held within the list: 0.4 is the first, 0.6 the
    // second, and -3 and 7 give the first and last. "Hum" and "Level" have the same range and
    // unit, so the "Off" at the bottom depends on the name. The unit ":1" follows the number
    // without a space, unlike Hz or %.
    const struct
    {
        const ParamInfo& p;
        double value;
        const char* expected;
    } cases[] = {
        { polarity, 0.4, "Normal" },
        { polarity, 0.6, "Inverted" },
        { polarity, -3.0, "Normal" },
        { polarity, 7.0, "Inverted" },
        { hum, -80.0, "Off" },
        { hum, -79.96, "Off" },
        { hum, -79.9, "-79.9 dB" },
        { level, -80.0, "-80 dB" },
        { ratio, 4.0, "4:1" },
        { ratioKept, 4.0, "4.0:1" },
        { ratio, 2.25, "2.25:1" },
        { freq, 440.0, "440 Hz" },
        { mix, 35.0, "35 %" },
        { empty, 1.0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EffectUi::formatParamValue (c.p, c.value), c.expected) << c.p.name << " at " << c.value;

    // This scope is inside the English one; it ends first and returns the language to 0 before the
    // outer scope restores the original.
    LanguageScope indonesian (1);
    EXPECT_EQ (EffectUi::formatParamValue (hum, -80.0), tr ("Off"));
}

// The detailed grouping splits up some effects that the plain one puts together: "Meter" is
// "Utility" in one and "Metering" in the other. Unknown names fall back to "Utility" in both, and
// so does "compressor", because case counts.
TEST (EffectTexts, categoriesPlainAndDetailed)
{
    const struct
    {
        const char* name;
        const char* plain;
        const char* detailed;
    } cases[] = {
        { "Vinyl Noise", "Modulation", "Colour" },
        { "De-esser", "Dynamics", "Cleanup" },
        { "Meter", "Utility", "Metering" },
        { "Utility", "Utility", "Utility" },
        { "Some Hosted Plug-In", "Utility", "Utility" },
        { "Wide Chorus", "Modulation", "Modulation" }, // the name code 80 gives itself
        { "Dimension Chorus", "Modulation", "Modulation" },
        { "Ducking", "Utility", "Dynamics" },
        { "Non-Lin Reverb", "Time and space", "Time and space" },
        { "compressor", "Utility", "Utility" }, // compared exactly
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (EffectUi::categoryOf (c.name), c.plain) << c.name;
        EXPECT_EQ (EffectUi::categoryOfDetailed (c.name), c.detailed) << c.name;
    }
}

TEST (EffectTexts, categoryColourFollowsThePlainCategoryAndTheTheme)
{
    EXPECT_EQ (EffectUi::categoryColour ("Meter"), accUtility);
    EXPECT_EQ (EffectUi::categoryColour ("Wide Chorus"), accModulation);
    EXPECT_EQ (EffectUi::categoryColour ("Compressor"), accDynamics);

    // A changed theme colour has to show at the next call, so the function may not keep an earlier
    // copy. The colour is global and is put back for the tests that follow.
    const auto saved = accTime;
    accTime = 0xFF123456;
    EXPECT_EQ (EffectUi::categoryColour ("Reverb"), 0xFF123456u);
    accTime = saved;
}

TEST (EffectTexts, menuCategoriesAreSortedByTheNamesTheMenuShows)
{
    // The keys come back, in the order of their shown (translated) names.
    const std::pair<int, juce::StringArray> cases[] = {
        { 0, { "Cleanup", "Colour", "Dynamics", "Equaliser", "Imaging", "Metering", "Modulation", "Pitch", "Time and space", "Utility" } },
        { 1, { "Imaging", "Dynamics", "Equaliser", "Modulation", "Pitch", "Cleanup", "Metering", "Utility", "Time and space", "Colour" } },
    };
    // The scope is inside the loop, so each row sorts under its own language. Joining each list
    // into one string compares the order as well as the contents and prints both in full on
    // failure.
    for (const auto& [language, expected] : cases)
    {
        LanguageScope scope (language);
        EXPECT_EQ (EffectUi::menuCategories().joinIntoString ("|"), expected.joinIntoString ("|")) << "language " << language;
    }

    // Every heading is in Indonesian: four of them once stayed English among translated ones.
    LanguageScope indonesian (1);
    for (const auto& category : EffectUi::menuCategories())
        EXPECT_NE (tr (category), category) << category.toStdString();
}

// An unknown key comes back as it is in either language, so a missing text shows up as its key and
// not as a blank. The inner block ends the English scope before the Indonesian one begins.
TEST (HelpText, followsTheLanguageAndReturnsUnknownKeysUnchanged)
{
    {
        LanguageScope english (0);
        EXPECT_TRUE (helpText ("h.fx.knob").startsWith ("Drag or scroll: whole steps"));
        EXPECT_EQ (helpText ("h.fx.copy"), "Copy the settings of this effect.");
        EXPECT_EQ (helpText ("h.no.such.key"), "h.no.such.key");
        EXPECT_EQ (helpText (""), "");
    }
    LanguageScope indonesian (1);
    EXPECT_EQ (helpText ("h.fx.copy"), "Salin setelan efek ini.");
    EXPECT_EQ (helpText ("h.no.such.key"), "h.no.such.key");
}

TEST (HelpText, tableKeysAreUniqueAndTextsNotEmpty)
{
    // Inserting a key that is already there returns false in second, which is how a duplicate row
    // shows up. The row's key is added to the message to name the culprit.
    std::set<std::string> keys;
    for (const auto& row : buildHelpTable())
    {
        EXPECT_TRUE (keys.insert (row.key).second) << row.key;
        EXPECT_GT (std::strlen (row.english), 0u) << row.key;
        EXPECT_GT (std::strlen (row.indonesian), 0u) << row.key;
    }
    for (const auto* key : { "h.fx.bypass", "h.fx.undo", "h.fx.redo", "h.fx.size", "h.fx.top", "h.fx.copy",
                             "h.fx.paste", "h.fx.reset", "h.fx.knob" })
        EXPECT_EQ (keys.count (key), 1u) << key;
}

// The inner block destroys one listener before the refresh, so refreshAll has to pass over it and
// must not call a dead object. The two that remain, one on the stack and one on the heap, are each
// called exactly once.
TEST (HelpText, refreshAllReachesEveryLiveListenerOnce)
{
    struct Counting : ZantuHelp::Listener
    {
        void refreshHelpTexts() override { ++count; }
        int count = 0;
    };
    Counting a;
    {
        Counting gone;
    }
    auto b = std::make_unique<Counting>();
    ZantuHelp::Listener::refreshAll();
    EXPECT_EQ (a.count, 1);
    EXPECT_EQ (b->count, 1);
}
