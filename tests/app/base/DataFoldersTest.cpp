/*
 * Checks where the settings, library and music paths point and how the settings openers store
 * values. Each test first creates a TempDataFolder, and the path functions called after it resolve
 * under its temporary home, so that order matters. Values go in through one opener, reach the disk
 * when it closes, and are read back through a freshly opened object.
 */
#include "app/base/DataFolders.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Adds the visible top-level entries to a recursive listing, so a visible top-level folder counts
// twice. The figure only has meaning when compared with another one from the same function.
int countEntries (const juce::File& root)
{
    return root.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
           + (int) root.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size();
}
} // namespace

TEST (DataFolders, buildsEveryPathFromTheXdgFoldersAndCreatesNothing)
{
    testkit::TempDataFolder temp;
    auto home = temp.home();
    const auto entriesBefore = countEntries (temp.root());

    const auto folders = makeDataFolders();
    const std::pair<juce::File, juce::String> expected[] = {
        { languageSettingsFile(), ".config/ZantuMix/Zantu Mix.settings" },
        { folders.settingsFile, ".config/ZantuMixDuvu/Zantu Mix Duvu.settings" },
        { folders.libraryFolder, ".local/share/ZantuMixDuvu" },
        { folders.pluginDataFolder, ".local/share/ZantuMix" },
        { folders.musicFolder, "Music/ZantuMix-Duvu" },
        { proMusicFolder(), "Music/ZantuMix-Pro" },
        { recordingFolder(), "Music/ZantuMix-Pro/Recording" },
        { samplePadsFolder(), "Music/ZantuMix-Pro/Sample Pads" },
    };
    for (auto& [file, relative] : expected)
    {
        EXPECT_EQ (file, home.getChildFile (relative)) << relative;
        // Working out a path must not create it, or merely asking for the folders would leave
        // traces in the user's home.
        EXPECT_FALSE (file.exists()) << relative;
    }

    // Catches entries created anywhere else under the root, beyond the eight paths checked above.
    EXPECT_EQ (countEntries (temp.root()), entriesBefore);
}

TEST (DataFolders, optionsNameTheFilesTheOpenersUse)
{
    testkit::TempDataFolder temp;

    const auto lang = makeSettingsOptions();
    EXPECT_EQ (lang.applicationName, "Zantu Mix");
    EXPECT_EQ (lang.filenameSuffix, ".settings");
    EXPECT_EQ (lang.folderName, "ZantuMix");
    EXPECT_EQ (lang.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (lang.commonToAllUsers);
    EXPECT_FALSE (lang.ignoreCaseOfKeyNames);
    EXPECT_FALSE (lang.doNotSave);
    EXPECT_EQ (lang.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (lang.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (lang.processLock, nullptr);

    const auto main = makeMainSettingsOptions();
    EXPECT_EQ (main.applicationName, "Zantu Mix Duvu");
    EXPECT_EQ (main.folderName, "ZantuMixDuvu");
    EXPECT_EQ (main.filenameSuffix, ".settings");
}

TEST (DataFolders, aValueWrittenThroughOneOpenerIsReadThroughAnother)
{
    testkit::TempDataFolder temp;

    {
        auto main = openMainSettings();
        main->setValue ("helpLang", "id");
        auto lang = openLanguageSettings();
        lang->setValue ("langChosen", true);
        // Both save when they close, creating their folders.
    }
    ASSERT_TRUE (makeDataFolders().settingsFile.existsAsFile());
    ASSERT_TRUE (languageSettingsFile().existsAsFile());

    // Built straight from the file and options without an opener, so the two must agree on name
    // and format.
    juce::PropertiesFile mainAgain (makeDataFolders().settingsFile, makeMainSettingsOptions());
    EXPECT_EQ (mainAgain.getValue ("helpLang"), "id");
    // Each key must stay in the file it was set in; the two openers do not share a store.
    EXPECT_FALSE (mainAgain.containsKey ("langChosen"));

    auto langAgain = openSettingsFile (languageSettingsFile(), makeSettingsOptions());
    EXPECT_TRUE (langAgain->getBoolValue ("langChosen", false));
    EXPECT_FALSE (langAgain->containsKey ("helpLang"));

    // The language file is the framework's XML properties file.
    auto xml = juce::parseXML (languageSettingsFile().loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
}

TEST (DataFolders, anOversizedSettingsFileIsSetAsideUnreadAndKept)
{
    testkit::TempDataFolder temp;
    auto file = languageSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::String block = juce::String::repeatedString ("x", 1 << 20);
        // Writes one block of 1 MiB more than the cap holds: a cap of 4 MiB, for example, would
        // give 4 + 1 blocks, 5 MiB in all.
        for (int i = 0; i < (int) (maxSettingsFileBytes >> 20) + 1; ++i)
            out << block;
    }

    auto settings = openLanguageSettings();
    // The opener still returns a usable object, only without values from the file.
    EXPECT_TRUE (settings->getAllProperties().size() == 0);
    const auto aside = file.getSiblingFile ("Zantu Mix.settings.too-large");
    EXPECT_TRUE (aside.existsAsFile());
    // The size shows that the file was moved whole, not cut down to the cap.
    EXPECT_GT (aside.getSize(), maxSettingsFileBytes);
}
