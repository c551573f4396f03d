/*
 * Moves files and folders to the home trash and checks the pair each one leaves there: the item
 * itself under "files" and a text under "info" with the same name plus ".trashinfo". Two helpers
 * look these up by the name in the trash, which can differ from the original name. Tests that move
 * something first put a TempDataFolder in scope, and the trash is looked up again on each use. The
 * failure cases check that a refused move leaves the item in place.
 */
#include "platform/Trash.h"

#include "platform/PlatformPaths.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::String infoOf (const juce::String& trashName)
{
    // A missing info file reads as an empty string, so callers check the content and not only that
    // the call returned.
    return platform::homeTrashFolder().getChildFile ("info").getChildFile (trashName + ".trashinfo").loadFileAsString();
}

juce::File trashed (const juce::String& trashName)
{
    return platform::homeTrashFolder().getChildFile ("files").getChildFile (trashName);
}
} // namespace

TEST (Trash, aFileLandsInTheHomeTrashWithItsInfoAndSecondNamesAreNumbered)
{
    testkit::TempDataFolder home;
    const auto music = platform::PlatformPaths::home().getChildFile ("Music");
    // Equal file names in different folders, so the second move meets a taken name and has to
    // become "Vocal take (2).plist", numbered before the extension.
    const auto a = music.getChildFile ("Presets/Vocal take.plist"), b = music.getChildFile ("Other/Vocal take.plist");
    ASSERT_TRUE (a.create().wasOk() && a.replaceWithText ("first"));
    ASSERT_TRUE (b.create().wasOk() && b.replaceWithText ("second"));

    ASSERT_TRUE (platform::moveToTrash (a));
    ASSERT_TRUE (platform::moveToTrash (b));
    EXPECT_FALSE (a.exists());
    EXPECT_FALSE (b.exists());
    EXPECT_EQ (platform::homeTrashFolder(), platform::PlatformPaths::libraryRoot().getChildFile ("Trash"));
    EXPECT_EQ (trashed ("Vocal take.plist").loadFileAsString(), "first");
    EXPECT_EQ (trashed ("Vocal take (2).plist").loadFileAsString(), "second");

    juce::StringArray lines;
    lines.addLines (infoOf ("Vocal take (2).plist"));
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "[Trash Info]");
    // The path is the original one, without the " (2)": the number belongs to the name in the
    // trash, while this line says where the item came from.
    EXPECT_EQ (lines[1], "Path=" + platform::trashInfoPathValue (b.getFullPathName()));
    EXPECT_TRUE (lines[1].endsWith ("/Other/Vocal%20take.plist")) << lines[1];
    // A local time to the second: 2026-12-28T00:10:05.
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
    EXPECT_TRUE (lines[2].fromFirstOccurrenceOf ("=", false, false).matchesWildcard ("\?\?\?\?-\?\?-\?\?T\?\?:\?\?:\?\?", false)) << lines[2];

    // The trash's folders are the user's alone.
    struct stat st
    {
    };
    ASSERT_EQ (::stat (platform::homeTrashFolder().getChildFile ("info").getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ (st.st_mode & 0777, 0700u);
}

TEST (Trash, pathValuesEscapeEverythingButThePlainCharacters)
{
    struct Case
    {
        const char* path;
        const char* value;
    };
    // Escaping works on UTF-8 bytes, so the one letter \xc3\xa9 becomes %C3%A9. The percent sign
    // is escaped itself, "100%" giving "100%25", or a reader could not tell it from an escape;
    // slashes stay.
    const Case cases[] = {
        { "/home/a/x.plist", "/home/a/x.plist" },
        { "/a b/100%.txt", "/a%20b/100%25.txt" },
        { "/k/caf\xc3\xa9#1?", "/k/caf%C3%A9%231%3F" },
        { "/k/(it's)~-_.!*", "/k/(it's)~-_.!*" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (platform::trashInfoPathValue (juce::String::fromUTF8 (c.path)), c.value) << c.path;
}

TEST (Trash, aFolderMovesWholeAndFailuresLeaveTheItemWhereItWas)
{
    testkit::TempDataFolder home;
    const auto folder = platform::PlatformPaths::home().getChildFile ("Session");
    ASSERT_TRUE (folder.getChildFile ("a/b.txt").create().wasOk());
    ASSERT_TRUE (platform::moveToTrash (folder));
    EXPECT_TRUE (trashed ("Session").getChildFile ("a/b.txt").existsAsFile());
    EXPECT_TRUE (infoOf ("Session").contains ("Path="));

    // Nothing to move.
    EXPECT_FALSE (platform::moveToTrash (folder));
    EXPECT_FALSE (platform::moveToTrash (juce::File()));
    // The trash itself is never trashed.
    EXPECT_FALSE (platform::moveToTrash (platform::homeTrashFolder()));
    // An item already in the trash is refused as well, not moved a second time under a new number.
    EXPECT_FALSE (platform::moveToTrash (trashed ("Session")));

    // A trash that cannot be made (a plain file where its folder should be).
    const auto keep = platform::PlatformPaths::home().getChildFile ("keep.plist");
    ASSERT_TRUE (keep.replaceWithText ("x"));
    // Clears the trash with the folder moved above, so that a plain file can take its place.
    ASSERT_TRUE (platform::homeTrashFolder().deleteRecursively());
    ASSERT_TRUE (platform::homeTrashFolder().replaceWithText ("not a folder"));
    EXPECT_FALSE (platform::moveToTrash (keep));
    EXPECT_TRUE (keep.existsAsFile());
    // The blocking file has to go before the next case can create folders under the same path.
    ASSERT_TRUE (platform::homeTrashFolder().deleteFile());

    // A move that fails half-way (the files folder is one where nothing can be made): the item
    // stays and no info file is left behind.
    const auto files = platform::homeTrashFolder().getChildFile ("files");
    // Made beforehand so that an info file can be written; the failure then comes from "files"
    // alone.
    ASSERT_TRUE (platform::homeTrashFolder().getChildFile ("info").createDirectory().wasOk());
    // Creates "files" as a link to /proc/self, an existing directory that accepts no new entries
    // even from root, whom a read-only mode would not stop.
    ASSERT_TRUE (juce::File ("/proc/self").createSymbolicLink (files, true));
    EXPECT_FALSE (platform::moveToTrash (keep));
    EXPECT_TRUE (keep.existsAsFile());
    EXPECT_EQ (platform::homeTrashFolder().getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 0);
    // Removes the link itself, not what it points to.
    files.deleteFile();
}

TEST (Trash, anItemOnAnotherFileSystemIsCopiedInAndRemoved)
{
    testkit::TempDataFolder home;
    const juce::File shm ("/dev/shm");
    struct stat a
    {
    }, b {};
    // Different device numbers mean that a plain rename cannot move the item, which is the case
    // under test. When the temporary home lies on the same file system as /dev/shm, there is
    // nothing to check.
    if (! shm.isDirectory() || ::stat ("/dev/shm", &a) != 0 || ::stat (home.root().getFullPathName().toRawUTF8(), &b) != 0
        || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to trash from";
    // /dev/shm is shared with other processes, so a free name is picked, and the lookup below uses
    // the name actually chosen.
    const auto item = shm.getNonexistentChildFile ("zantu-trash-test", ".plist");
    ASSERT_TRUE (item.replaceWithText ("elsewhere"));
    ASSERT_TRUE (platform::moveToTrash (item));
    EXPECT_FALSE (item.exists());
    EXPECT_EQ (trashed (item.getFileName()).loadFileAsString(), "elsewhere");
}

// A data folder that does not exist yet: the trash is made with its parents, each private.
TEST (Trash, theTrashIsMadeWithItsMissingParents)
{
    testkit::TempDataFolder home;
    const auto data = home.root().getChildFile ("fresh/share");
    // Makes sure that both "fresh" and "fresh/share" are missing, so the move has to create two
    // levels above the trash.
    ASSERT_FALSE (data.getParentDirectory().exists());
    ::setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    const auto take = home.root().getChildFile ("Take 1.wav");
    ASSERT_TRUE (take.replaceWithText ("pcm"));

    ASSERT_TRUE (platform::moveToTrash (take));
    EXPECT_FALSE (take.exists());
    EXPECT_EQ (trashed ("Take 1.wav").loadFileAsString(), "pcm");
    // Runs from the outermost new folder inwards: a parent made with the usual default mode, such
    // as 0755, would fail here even if the trash itself were 0700.
    for (const auto& dir : { data.getParentDirectory(), data, platform::homeTrashFolder(), platform::homeTrashFolder().getChildFile ("files") })
    {
        struct stat st
        {
        };
        ASSERT_EQ (::stat (dir.getFullPathName().toRawUTF8(), &st), 0) << dir.getFullPathName();
        EXPECT_EQ (st.st_mode & 0777, 0700u) << dir.getFullPathName();
    }
}
