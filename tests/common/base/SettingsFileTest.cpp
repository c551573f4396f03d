/*
 * Exercises the settings file on a real disk: each test makes a TempDataFolder first, then asks
 * makeDataFolders for the path, opens the settings there and compares what lies on disk with what
 * the object reports. Changes go through setValue, which writes at once, and needsToBeSaved tells
 * whether a change is still waiting. FileSizeLimit stands in for a full disk while it is in scope,
 * so the checks on the file come after its block has closed.
 */
#include "common/base/SettingsFile.h"

#include "common/base/DataFolders.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Reads the raw bytes with their length, so a comparison also notices line endings and stray zero
// bytes. A missing file gives an empty string.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

// Lists files and folders, dot-names included, so a leftover temporary file shows up whether it is
// hidden or not. Directory order is unspecified, hence the sort.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        names.add (entry.getFile().getFileName());
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

// About 9 KB of settings, as a user's file holds after some months.
void fillSettings (juce::PropertiesFile& settings)
{
    // Each value is 32 characters of folder, 150 of "song ", the index and a 9 character ending:
    // 193 for index 39. Forty of them come to about 7.7 KB before any markup.
    for (int i = 0; i < 40; ++i)
        settings.setValue ("recent" + juce::String (i), "/home/user/Music/Sunday Service/" + juce::String::repeatedString ("song ", 30) + juce::String (i) + ".zantumix");
    settings.setValue ("theme", "Plovi");
}
} // namespace

TEST (SettingsFile, aSaveCutOffByAFullDiskAtAnyBlockKeepsTheOldFileWholeAndSaysItFailed)
{
    testkit::TempDataFolder temp;
    const auto file = makeDataFolders().settingsFile;
    // The settings object is a temporary that is gone at the end of this statement, so the bytes
    // read next are its final state.
    fillSettings (*openMainSettings());
    const auto before = bytesOf (file);
    ASSERT_GT (before.size(), 8192u);

    auto settings = openMainSettings();
    // The new text is one block longer than the old one: every block boundary it crosses, and
    // its last byte, is a place where the disk can become full.
    const auto longer = juce::String::repeatedString ("x", 4096);
    std::vector<rlim_t> limits { 0, 1 };
    // With an old file of 9000 bytes the sum is 13096, so the blocks are 4096, 8192 and 12288,
    // each tried one byte short, exact and one byte over.
    for (rlim_t block = 4096; block < (rlim_t) (before.size() + (size_t) longer.length()); block += 4096)
        limits.insert (limits.end(), { block - 1, block, block + 1 });
    // Still too small: "Light " and a five-digit limit take 11 characters where "Plovi" took 5, so
    // the new text is 6 bytes over.
    limits.push_back ((rlim_t) (before.size() + (size_t) longer.length()));
    for (const auto limit : limits)
    {
        SCOPED_TRACE ("limit " + std::to_string (limit));
        {
            const testkit::FileSizeLimit full (limit);
            // The limit is part of the value so that every round is a real change; setting an
            // equal value would not mark the file as changed.
            settings->setValue ("theme", "Light " + juce::String ((juce::int64) limit) + longer);
            EXPECT_FALSE (settings->saveIfNeeded()) << "what the notice is given on";
        }
        EXPECT_EQ (bytesOf (file), before) << "the old file, byte for byte";
        // The change stays pending after the failure, so a later save can still bring it to disk.
        EXPECT_TRUE (settings->needsToBeSaved());
        EXPECT_EQ (namesIn (file.getParentDirectory()), juce::StringArray { file.getFileName() }) << "no temporary file left";
    }

    // With room again the next change is written whole.
    settings->setValue ("theme", "Light");
    EXPECT_FALSE (settings->needsToBeSaved());
    // With nothing pending, saveIfNeeded counts as success.
    EXPECT_TRUE (settings->saveIfNeeded());
    // Closed before reopening, so the values checked below come from the file and not from this
    // object.
    settings.reset();
    const auto reread = openMainSettings();
    EXPECT_EQ (reread->getValue ("theme"), "Light");
    EXPECT_EQ (reread->getValue ("recent39"), "/home/user/Music/Sunday Service/" + juce::String::repeatedString ("song ", 30) + "39.zantumix");
    EXPECT_TRUE (takeSetAsideSettings().isEmpty());
}

TEST (SettingsFile, writesEachChangeAtOnceInTheFrameworksOwnForm)
{
    testkit::TempDataFolder temp;
    const auto file = makeDataFolders().settingsFile;
    auto settings = openMainSettings();
    settings->setValue ("helpLang", "id");
    // A value holding an XML document stays an element, as the framework writes it; one that
    // only looks like markup stays text.
    settings->setValue ("keyMappings", "<KEYMAPPINGS basedOnDefaults=\"1\"/>");
    settings->setValue ("label", "a < b & \"c\"\nd");
    ASSERT_TRUE (file.existsAsFile()) << "no wait for a timer";
    EXPECT_FALSE (settings->needsToBeSaved());

    // The reference is a plain PropertiesFile with the same options and values. Filling its array
    // directly bypasses the change notice, so it needs the explicit save.
    juce::PropertiesFile framework (file.getSiblingFile ("framework.settings"), makeMainSettingsOptions());
    framework.getAllProperties().addArray (settings->getAllProperties());
    ASSERT_TRUE (framework.save());
    EXPECT_EQ (bytesOf (file), bytesOf (framework.getFile()));

    settings.reset();
    const auto reread = openMainSettings();
    EXPECT_EQ (reread->getValue ("label"), "a < b & \"c\"\nd");
    EXPECT_EQ (reread->getValue ("keyMappings"), "<KEYMAPPINGS basedOnDefaults=\"1\"/>");
}

TEST (SettingsFile, aFileThatMayNotBeSavedIsNeverWritten)
{
    testkit::TempDataFolder temp;
    const auto file = makeDataFolders().settingsFile;
    fillSettings (*openMainSettings());
    const auto before = bytesOf (file);
    {
        // Reading works as usual and setValue changes the value in memory only. The block ends
        // before the bytes are compared, so a write made on destruction would be noticed too.
        auto readOnly = openMainSettings (false);
        EXPECT_EQ (readOnly->getValue ("theme"), "Plovi");
        readOnly->setValue ("theme", "Light");
        EXPECT_FALSE (readOnly->saveIfNeeded());
    }
    EXPECT_EQ (bytesOf (file), before);
}

TEST (SettingsFile, aFailedWriteAndAFileMarkedUnsavedAreWrittenByTheTimer)
{
    testkit::TempDataFolder temp;
    const auto file = makeDataFolders().settingsFile;
    auto options = makeMainSettingsOptions();
    // A short delay keeps the test quick; the 20 s given to pumpUntil is only an upper bound for a
    // slow machine.
    options.millisecondsBeforeSaving = 50;
    auto settings = openSettingsFile (file, options);
    settings->setValue ("theme", "Plovi");
    {
        // The write that setValue makes at once fails here, which leaves the change to the timer.
        const testkit::FileSizeLimit full (0);
        settings->setValue ("theme", "Light");
    }
    ASSERT_TRUE (settings->needsToBeSaved());
    // Tried once more with room on the disk, with no change needed.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return ! settings->needsToBeSaved(); },
                                     20000));
    EXPECT_TRUE (file.loadFileAsString().contains ("Light"));

    // Marked unsaved with no change (as the pads do), the file is written again.
    ASSERT_TRUE (file.deleteFile());
    // The file was just deleted, so its return proves a new write although no value differs.
    settings->setNeedsToBeSaved (true);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return file.existsAsFile(); },
                                     20000));
    EXPECT_FALSE (settings->needsToBeSaved());
}
