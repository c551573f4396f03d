/*
 * Starts the mediatool program named by ZANTU_MEDIATOOL as a child process on a temporary folder
 * and checks its printed lines and exit code. The runs of the test share that folder, so the later
 * ones read the library file that the first one saved. Without the macro no test is compiled.
 */
#include "media/library/LibraryFile.h"
#include "tests/media/library/FakeLibraryHost.h"

#include <gtest/gtest.h>

#ifdef ZANTU_MEDIATOOL

namespace
{
struct Run
{
    juce::String output;
    // Stays -1 when the child cannot start, which matches none of the codes 0, 1 and 2 expected
    // below.
    int exitCode = -1;
};

Run mediatool (const juce::StringArray& args)
{
    juce::StringArray command { ZANTU_MEDIATOOL };
    command.addArray (args);
    juce::ChildProcess child;
    Run run;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return run;
    // Read to the end before waiting: a child that fills the pipe blocks until someone reads it.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    run.exitCode = (int) child.getExitCode();
    return run;
}
} // namespace

TEST (MediatoolLibrary, refreshesADamagedFolderAndListsTheViewWithItsStatus)
{
    librarytest::TempFolder t;
    t.touch ("Take 1.wav", 1000);
    t.touch ("Song.MP3", 2000);
    t.touch ("~x.wav", 3000);
    t.dir.getChildFile (PlayerLib::libraryFileName).replaceWithText ("{\"songs\": [");
    auto dir = t.dir.getFullPathName();

    auto all = mediatool ({ "library", dir, "--refresh" });
    EXPECT_EQ (all.exitCode, 0);
    auto lines = juce::StringArray::fromLines (all.output.trimEnd());
    ASSERT_EQ (lines.size(), 4) << all.output;
    juce::StringArray rows (lines.begin(), 3);
    // Case counts in this sort, so "Song" comes before "Take" and "~" last, whatever order the
    // scan found.
    rows.sort (false);
    EXPECT_EQ (rows, juce::StringArray ({ "row: Song.MP3", "row: Take 1.wav", "row: ~x.wav" }));
    EXPECT_TRUE (lines[3].startsWith ("status: The media library file could not be read; it was kept as Library.json.bad-")) << lines[3];
    EXPECT_EQ (t.dir.findChildFiles (juce::File::findFiles, false, "Library.json.bad-*").size(), 1);

    // The refresh was saved: without --refresh the file gives the same songs.
    auto audio = mediatool ({ "library", dir, "--view", "2", "--search", "SONG" });
    EXPECT_EQ (audio.exitCode, 0);
    EXPECT_EQ (audio.output.trimEnd(), "row: Song.MP3");

    EXPECT_EQ (mediatool ({ "library", dir, "--view", "8" }).exitCode, 1);
    EXPECT_EQ (mediatool ({ "library", t.dir.getChildFile ("none").getFullPathName() }).exitCode, 2);
}

#endif
