/*
 * Runs the mediatool program as a child process and checks what it prints, its exit code and the
 * library it leaves behind. The tests make tones and unusable files in a source folder, import
 * that folder into a Player folder and read the output line by line; the first one then feeds the
 * imported files to the cache command. The tests are compiled only where ZANTU_MEDIATOOL is
 * defined, since it gives the program to start.
 */
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#ifdef ZANTU_MEDIATOOL

namespace
{
// Gives back what the program wrote to standard output. When the program cannot be started,
// exitCode keeps its old value, so callers that expect 0 begin with -1.
juce::String mediatool (const juce::StringArray& args, int& exitCode)
{
    juce::StringArray command { ZANTU_MEDIATOOL };
    command.addArray (args);
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return {};
    // Reading to the end comes before waiting: a child with more output than the pipe holds would
    // block on writing and not finish.
    auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    exitCode = (int) child.getExitCode();
    return output;
}
} // namespace

TEST (MediatoolImport, importsWithTagsThenCachesEachFileInOrder)
{
    mediatest::TempFolder t;
    const auto src = t.file ("src");
    src.createDirectory();
    ASSERT_TRUE (mediatest::makeTone (src.getChildFile ("loud.wav"), 1000.0, 48000, 1, 3.0, { "-c:a", "pcm_s16le" }, 0.5));
    ASSERT_TRUE (mediatest::makeTone (src.getChildFile ("quiet.wav"), 1000.0, 48000, 1, 3.0, { "-c:a", "pcm_s16le" }, 0.05));
    src.getChildFile ("broken.mp3").replaceWithText ("not audio");
    const auto player = t.file ("Player");

    int code = -1;
    const auto lines = juce::StringArray::fromLines (mediatool ({ "import", src.getFullPathName(), "--into", player.getFullPathName(), "--copy" }, code).trimEnd());
    EXPECT_EQ (code, 0);
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("import: 3 files in ")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (" files/s)")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("tags: 3 files in ")) << lines[1];
    // broken.mp3 still counts among the 3 imported files; only this line tells that one of them
    // could not be read.
    EXPECT_EQ (lines[2], "unreadable: 1");
    EXPECT_TRUE (player.getChildFile ("loud.wav").existsAsFile());
    EXPECT_TRUE (player.getChildFile ("Library.json").loadFileAsString().contains ("\"seconds\": 3"));

    const auto cache = juce::StringArray::fromLines (
        mediatool ({ "cache", player.getChildFile ("quiet.wav").getFullPathName(), player.getChildFile ("loud.wav").getFullPathName(),
                     "--into", player.getFullPathName() },
                   code)
            .trimEnd());
    EXPECT_EQ (code, 0);
    ASSERT_EQ (cache.size(), 3) << cache.joinIntoString ("\n");
    // A sine at 0.05 and at 0.5: 20 dB apart, in the order given.
    EXPECT_TRUE (cache[0].startsWith ("loudness: -29.")) << cache[0];
    EXPECT_TRUE (cache[1].startsWith ("loudness: -9.")) << cache[1];
    // 20 * log10 (0.5) is -6.02, hence -6.0. The two tones of 3 s make 6 s, the 0.1 min in the
    // last line.
    EXPECT_TRUE (cache[1].endsWith ("peak: -6.0 dB")) << cache[1];
    EXPECT_TRUE (cache[2].startsWith ("cache: 0.1 min of audio in ")) << cache[2];

    // The comma runs the command first and then hands over the code it set; without a file to work
    // on, the exit code must not be 0.
    EXPECT_NE ((mediatool ({ "cache", "--into", player.getFullPathName() }, code), code), 0);
}

// `mediatool import` of a folder with a named pipe and a link to /dev/zero added them as 0 s rows.
TEST (MediatoolImport, specialFilesAreLeftOutAndNamed)
{
    mediatest::TempFolder t;
    const auto src = t.file ("src");
    src.createDirectory();
    ASSERT_TRUE (mediatest::makeTone (src.getChildFile ("tone.wav"), 1000.0, 48000, 1, 1.0, { "-c:a", "pcm_s16le" }));
    ASSERT_EQ (::mkfifo (src.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", src.getChildFile ("zero.mp3").getFullPathName().toRawUTF8()), 0);
    const auto player = t.file ("Player");

    int code = -1;
    const auto lines = juce::StringArray::fromLines (mediatool ({ "import", src.getFullPathName(), "--into", player.getFullPathName() }, code).trimEnd());
    EXPECT_EQ (code, 0);
    // Special files add a fourth line. They count neither as imported nor as unreadable, so the
    // first line says 1 and the third 0.
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("import: 1 files in ")) << lines[0];
    EXPECT_EQ (lines[2], "unreadable: 0");
    EXPECT_EQ (lines[3], "skipped: 2 special file(s): 1 named pipe(s), 1 device(s)");
    const auto json = player.getChildFile ("Library.json").loadFileAsString();
    EXPECT_TRUE (json.contains ("tone.wav"));
    EXPECT_FALSE (json.contains ("pipe.wav"));
    EXPECT_FALSE (json.contains ("zero.mp3"));
}

#endif
