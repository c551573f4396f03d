/*
 * Checks the data paths, the settings options, and how opening a settings file copes with damaged
 * content and leftovers of interrupted saves. Each test or case creates a TempDataFolder before
 * asking for a path, since the paths resolve under its temporary home. The damage cases put a bad
 * file in place, open it, save a new value and then ask takeSetAsideSettings what was moved away.
 * That list outlives a single opener and is emptied by reading it, so each case has to collect its
 * own entry.
 */
#include "common/base/DataFolders.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace
{
// Adds the visible top-level entries to a recursive listing. Some entries count twice, which does
// not matter as long as two results of this function are compared.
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
        // Fails if building the path already created the file or folder.
        EXPECT_FALSE (file.exists()) << relative;
    }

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

    // Reads the file through the framework class directly, so this check does not depend on the
    // opener that wrote it.
    juce::PropertiesFile mainAgain (makeDataFolders().settingsFile, makeMainSettingsOptions());
    EXPECT_EQ (mainAgain.getValue ("helpLang"), "id");
    // A key set through one opener must not show up in the other one's file.
    EXPECT_FALSE (mainAgain.containsKey ("langChosen"));

    auto langAgain = openSettingsFile (languageSettingsFile(), makeSettingsOptions());
    EXPECT_TRUE (langAgain->getBoolValue ("langChosen", false));
    EXPECT_FALSE (langAgain->containsKey ("helpLang"));

    // The language file is the framework's XML properties file.
    auto xml = juce::parseXML (languageSettingsFile().loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
}

TEST (DataFolders, aSettingsFileThatDoesNotReadWholeIsKeptAsideAndNeverSavedOver)
{
    // A whole file with three values. The damaged variants below are made from it, and it also
    // serves as the sound file at the end of the test.
    const auto good = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                    "  <VALUE name=\"tempoBpm\" val=\"97.0\"/>\n  <VALUE name=\"theme\" val=\"Light\"/>\n"
                                    "  <VALUE name=\"uiZoom\" val=\"125\"/>\n</PROPERTIES>\n");
    // One kind of damage: a label for failure messages and a function that creates the bad file at
    // the given path.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };
    // Returns a function that writes the text later. The text is captured by value because the
    // outer call is long over by then.
    const auto write = [] (juce::String text)
    { return [text] (const juce::File& f)
      { ASSERT_TRUE (f.replaceWithText (text)); }; };
    // Works on std::string, which keeps its length apart from its content, so NUL bytes reach the
    // file. A juce::String would end at the first one.
    const auto writeBytes = [] (std::string bytes)
    { return [bytes] (const juce::File& f)
      { ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size())); }; };
    const auto goodBytes = good.toStdString();
    // Replaces the third letter of "Light", the g, leaving the length and the markup around it
    // unchanged.
    const auto withByte = [&goodBytes] (char byte)
    {
        auto bytes = goodBytes;
        bytes[goodBytes.find ("Light") + 2] = byte;
        return bytes;
    };
    // The UTF-16 case passes its length of 8 explicitly, since the literal would otherwise end at
    // its first NUL: a 2-byte order mark, then "<", "P" and a NUL character of 2 bytes each. The
    // "another document" case is well-formed XML, rejected for its root tag alone.
    const Case cases[] = {
        // Read as an empty text before, so the defaults were saved over the user's file at quit.
        { "a NUL before the document", writeBytes (std::string (1, '\0') + goodBytes) },
        { "a NUL after the document", writeBytes (goodBytes + std::string (1, '\0')) },
        { "a NUL inside a value", writeBytes (withByte ('\0')) },
        { "a byte that is no UTF-8", writeBytes (withByte ('\xb6')) },
        { "UTF-16 with a NUL character", writeBytes (std::string ("\xff\xfe<\0P\0\0\0", 8)) },
        // The framework closes <PROPERTIES> at the damaged tag and reads one value of three.
        { "one flipped byte", write (good.replace ("<VALUE name=\"theme\"", "?VALUE name=\"theme\"")) },
        { "cut short", write (good.substring (0, good.length() / 2)) },
        { "60 000 levels deep", write ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 60000) + "</PROPERTIES>") },
        { "another document", write ("<KNOWNPLUGINS/>") },
        { "larger than the cap", [] (const juce::File& f)
          {
              juce::FileOutputStream out (f);
              ASSERT_TRUE (out.openedOk());
              const auto block = juce::String::repeatedString ("x", 1 << 20);
              // Goes one block of 1 MiB past the cap, whatever the cap is.
              for (int i = 0; i < (int) (maxSettingsFileBytes >> 20) + 1; ++i)
                  out << block;
          } },
        // Opening a named pipe would block the start for ever.
        { "a named pipe", [] (const juce::File& f)
          { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testkit::TempDataFolder temp;
        auto file = languageSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        c.make (file);
        // Sizes are compared later instead of contents, which also works for the named pipe, where
        // a read would block.
        const auto before = file.getSize();
        // An earlier copy set aside in the same second is kept too (one for each of the next
        // seconds as well, so the name is taken whenever the program's clock reads it).
        juce::Array<juce::File> earlier;
        // With the clock at 12:00:00 the names taken end in 120000, 120001 and 120002, so the
        // opener has to find another name even if a second or two passes.
        for (int second = 0; second < 3; ++second)
        {
            const auto at = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (second);
            earlier.add (file.getSiblingFile (file.getFileName() + ".damaged-" + at.formatted ("%Y%m%d-%H%M%S")));
            ASSERT_TRUE (earlier.getLast().replaceWithText ("earlier"));
        }

        {
            auto settings = openLanguageSettings();
            EXPECT_EQ (settings->getAllProperties().size(), 0);
            // Changing a value makes the object save when it closes, which would overwrite the
            // damaged file had it not been moved away first.
            settings->setValue ("langChosen", true);
        }
        const auto aside = takeSetAsideSettings();
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (aside[0].getParentDirectory(), file.getParentDirectory());
        EXPECT_TRUE (aside[0].getFileName().startsWith ("Zantu Mix.settings.damaged-")) << aside[0].getFileName();
        // The copy needs a name of its own; reusing a taken one would destroy an earlier copy.
        EXPECT_FALSE (earlier.contains (aside[0])) << aside[0].getFileName();
        EXPECT_EQ (aside[0].getSize(), before);
        for (const auto& copy : earlier)
            EXPECT_EQ (copy.loadFileAsString(), "earlier") << copy.getFileName();
        // The new file holds what was set after the start, and nothing is said twice.
        EXPECT_TRUE (openLanguageSettings()->getBoolValue ("langChosen", false));
        // The first call emptied the list, and opening the new, sound file added nothing to it.
        EXPECT_TRUE (takeSetAsideSettings().isEmpty());
    }

    // A whole file, an empty one and none at all are read as they are, with nothing set aside;
    // so is the file as UTF-16 with its byte-order mark.
    {
        testkit::TempDataFolder temp;
        auto file = languageSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // Written as UTF-16 with a byte-order mark although its first line still declares UTF-8;
        // the value must be read all the same.
        ASSERT_TRUE (file.replaceWithText (good, true, true));
        EXPECT_EQ (openLanguageSettings()->getValue ("theme"), "Light");
        EXPECT_TRUE (takeSetAsideSettings().isEmpty());
    }
    for (const auto& text : { good, juce::String() })
    {
        testkit::TempDataFolder temp;
        auto file = languageSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        // An empty file counts as having no settings, not as damage, so the value is simply
        // missing.
        EXPECT_EQ (openLanguageSettings()->getValue ("theme"), text.isEmpty() ? "" : "Light");
        EXPECT_TRUE (takeSetAsideSettings().isEmpty());
        // Only the settings file itself may be in the folder, with no copy beside it.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

TEST (DataFolders, openingASettingsFileToSaveRemovesWhatAKillDuringASaveLeft)
{
    testkit::TempDataFolder temp;
    const auto file = makeDataFolders().settingsFile;
    const auto folder = file.getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    // Five minutes back is old enough for a leftover to count as abandoned.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5);
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The time is
    // set after writing, as writing would refresh it.
    const auto make = [&] (const char* name, juce::Time when)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("<?xml"));
        EXPECT_TRUE (f.setLastModificationTime (when));
        return f;
    };
    // Leftovers carry the settings file's name, "_temp", a hexadecimal id and the same extension,
    // with or without a leading dot.
    const juce::File gone[] = { make ("Zantu Mix Duvu_temp1a2b3c4d.settings", old), make (".Zantu Mix Duvu_tempffe01.settings", old) };
    // Each of these departs from that pattern or age in some way, so a broader match would delete
    // files that belong to someone else.
    const juce::File kept[] = {
        make ("Zantu Mix Duvu_temp1a2b3c4d5.settings", juce::Time::getCurrentTime()), // may be another save's, under way
        make ("Zantu Mix Duvu_tempnotes.settings", old), // not a hex id
        make ("Other_temp1a2b.settings", old), // another file's
        make ("Zantu Mix Duvu_temp1a2b.txt", old),
    };

    {
        // Opened with false first, while the leftovers still exist: this form must not clean up.
        // The opening below would already have removed them.
        auto readOnly = openMainSettings (false);
        for (const auto& f : gone)
            EXPECT_TRUE (f.existsAsFile()) << "left to the program that holds the folder: " << f.getFileName();
    }
    auto settings = openMainSettings();
    for (const auto& f : gone)
        EXPECT_FALSE (f.exists()) << f.getFileName();
    for (const auto& f : kept)
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();
}
