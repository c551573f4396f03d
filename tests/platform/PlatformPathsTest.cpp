/*
 * Checks where the program's folders are looked up: environment variables first, then the
 * user-dirs.dirs file for music and documents, then fixed names below home. Each test starts with
 * a TempDataFolder, whose home stands in for the real one, and then changes the variables it cares
 * about.
 */
#include "platform/PlatformPaths.h"
#include "tests/support/TempDataFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

using platform::PlatformPaths;

TEST (PlatformPaths, followsTheXdgVariables)
{
    testkit::TempDataFolder temp;
    auto home = temp.home();
    EXPECT_EQ (PlatformPaths::home(), home);
    EXPECT_EQ (PlatformPaths::applicationSupport ("ZantuMix"), home.getChildFile (".config/ZantuMix"));
    EXPECT_EQ (PlatformPaths::library ("ZantuMix"), home.getChildFile (".local/share/ZantuMix"));
    EXPECT_EQ (PlatformPaths::music ("Zantu Mix"), home.getChildFile ("Music/Zantu Mix"));
    EXPECT_TRUE (PlatformPaths::temporaryRoot().isAChildOf (temp.root()));
}

TEST (PlatformPaths, fallsBackToHomeWhenVariablesAreUnsetOrRelative)
{
    testkit::TempDataFolder temp;
    auto home = temp.home();
    unsetenv ("XDG_CONFIG_HOME");
    // A relative value counts as unset, so the data folder falls back to .local/share.
    setenv ("XDG_DATA_HOME", "relative/path", 1);
    unsetenv ("XDG_MUSIC_DIR");
    unsetenv ("XDG_DOCUMENTS_DIR");

    EXPECT_EQ (PlatformPaths::applicationSupportRoot(), home.getChildFile (".config"));
    EXPECT_EQ (PlatformPaths::libraryRoot(), home.getChildFile (".local/share"));
    EXPECT_EQ (PlatformPaths::musicRoot(), home.getChildFile ("Music"));
    EXPECT_EQ (PlatformPaths::documentsRoot(), home.getChildFile ("Documents"));
}

TEST (PlatformPaths, readsTheMusicAndDocumentsFoldersFromUserDirs)
{
    testkit::TempDataFolder temp;
    // With both variables gone, the answers below have to come from the file.
    unsetenv ("XDG_MUSIC_DIR");
    unsetenv ("XDG_DOCUMENTS_DIR");
    auto config = temp.home().getChildFile (".config");
    // $HOME inside the quotes must be expanded and the comment line skipped. The names differ from
    // the defaults Music and Documents, so a fallback can't pass for a successful read.
    config.getChildFile ("user-dirs.dirs").replaceWithText ("# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"\n");
    EXPECT_EQ (PlatformPaths::musicRoot(), temp.home().getChildFile ("Musik"));
    EXPECT_EQ (PlatformPaths::documentsRoot(), temp.home().getChildFile ("Dokumen"));
}
