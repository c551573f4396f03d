/*
 * Checks that installJuceTranslations() makes JUCE's own texts follow uiLanguage, where 1 gives
 * Indonesian and 0 removes the mapping, and that the program's table agrees with the framework's
 * pairs. The tests set uiLanguage before they install or read a table. The language and JUCE's
 * current mappings are shared by the whole process, so the fixture resets both after each test.
 */
#include "common/base/JuceTranslations.h"

#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
struct JuceTranslations : ::testing::Test
{
    void TearDown() override
    {
        uiLanguage = 0;
        // JUCE owns the current mappings, so passing nullptr also deletes the installed object.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
};
} // namespace

TEST_F (JuceTranslations, indonesianMapsTheFrameworkTextsIgnoringCase)
{
    uiLanguage = 1;
    installJuceTranslations();

    auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    ASSERT_NE (mappings, nullptr);
    EXPECT_EQ (mappings->getLanguageName(), "Indonesian");
    EXPECT_EQ (mappings->getCountryCodes(), juce::StringArray ("id"));
    // An English text listed twice, even with different case, would become one entry and make the
    // mapping smaller than the list of pairs.
    EXPECT_EQ (mappings->getMappings().size(), (int) juceTranslationPairs().size());

    const std::pair<const char*, const char*> cases[] = {
        { "cancel", "Batal" },
        { "Cancel", "Batal" },
        { "DELETE", "Hapus" },
        { "Options...", "Opsi..." },
        { "Scan for new or updated VST3 plug-ins", "Pindai plug-in VST3 baru atau yang diperbarui" },
        { "Remove all LV2 plug-ins", "Hapus semua plug-in LV2" },
        { "Plugins", "Plug-In" },
        { "hue", "rona" },
        { "file:", "nama file:" },
        { "There's already a file called: FLNM", "Sudah ada file bernama: FLNM" },
        { "Not a framework text", "Not a framework text" },
    };
    for (auto& [english, indonesian] : cases)
        EXPECT_EQ (juce::translate (english), indonesian) << english;
}

TEST_F (JuceTranslations, installingTwiceLeavesOneEqualMappingAndEnglishClearsIt)
{
    uiLanguage = 1;
    installJuceTranslations();
    ASSERT_NE (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    // A copy, because the second install may delete the object these mappings belong to.
    const auto first = juce::LocalisedStrings::getCurrentMappings()->getMappings();

    installJuceTranslations();
    auto* second = juce::LocalisedStrings::getCurrentMappings();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getMappings(), first);

    uiLanguage = 0;
    installJuceTranslations();
    EXPECT_EQ (juce::LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
}

TEST_F (JuceTranslations, theProgramsOwnTableUsesTheSameTermsAsTheFramework)
{
    // A button reads "Batal" whether the framework or the program draws it.
    // Rows still in English (kept) are not compared.
    uiLanguage = 1;
    const auto table = TranslationDetail::sortedTable();
    for (auto& pair : juceTranslationPairs())
    {
        // The empty second string sorts before any translation, so the search lands on the first
        // row with this English text. This needs a table sorted by the same pair order.
        auto it = std::lower_bound (table.begin(), table.end(), std::make_pair (std::string (pair.english), std::string()));
        if (it != table.end() && it->first == pair.english && it->second != it->first)
        {
            EXPECT_EQ (it->second, pair.indonesian) << pair.english;
        }
    }
}
