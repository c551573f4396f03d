/*
 * Runs the command line tool named by ZANTU_MEDIATOOL as a child process and judges it by its exit
 * code, its printed lines and the files it leaves on disk. Arguments go through mediatool() to
 * run(), which collects standard output into a Run; the paths found there are then opened with
 * JUCE or measured with sox. The second test bypasses mediatool(), since one child has to be
 * killed halfway and the other starts under a file size limit. Without ZANTU_MEDIATOOL defined, no
 * test is compiled here.
 */
#include "media/recording/TakeFiles.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <thread>

#ifdef ZANTU_MEDIATOOL

namespace
{
// A child that could not be started keeps exitCode -1 and no lines, so files() and status() come
// back empty instead of failing.
struct Run
{
    int exitCode = -1;
    juce::StringArray lines;
    juce::StringArray files() const
    {
        juce::StringArray list;
        // The prefix "file: " is 6 characters long, so "file: /a/b.wav" yields "/a/b.wav". Output
        // order is kept, which lets the tests match files to channels by index.
        for (const auto& line : lines)
            if (line.startsWith ("file: "))
                list.add (line.substring (6));
        return list;
    }
    juce::String status() const
    {
        for (const auto& line : lines)
            if (line.startsWith ("status: "))
                return line.substring (8);
        return {};
    }
};

Run run (juce::StringArray command)
{
    Run result;
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return result;
    // Output is read to its end before waiting: a child blocked on a full pipe would not exit, and
    // the wait would run its whole 120 s.
    result.lines = juce::StringArray::fromLines (child.readAllProcessOutput().trimEnd());
    child.waitForProcessToFinish (120000);
    result.exitCode = (int) child.getExitCode();
    return result;
}

Run mediatool (const juce::StringArray& args)
{
    juce::StringArray command { ZANTU_MEDIATOOL };
    command.addArray (args);
    return run (command);
}

/** What sox reports of a file: "rate channels seconds". */
juce::String soxInfo (const juce::String& path)
{
    juce::ChildProcess rate, channels, seconds;
    constexpr int out = juce::ChildProcess::wantStdOut;
    // soxi is asked for one value per call, hence three processes; if one cannot start, the empty
    // string fails the comparison in the caller.
    if (! rate.start (juce::StringArray { "soxi", "-r", path }, out) || ! channels.start (juce::StringArray { "soxi", "-c", path }, out)
        || ! seconds.start (juce::StringArray { "soxi", "-D", path }, out))
        return {};
    return rate.readAllProcessOutput().trim() + " " + channels.readAllProcessOutput().trim() + " "
           + juce::String (seconds.readAllProcessOutput().trim().getDoubleValue(), 1);
}

/** The frequency of the left channel by zero crossings. */
double toneHz (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples < 48000)
        return 0.0;
    juce::AudioBuffer<float> buffer (2, 48000);
    reader->read (&buffer, 0, 48000, 0, true, true);
    int crossings = 0;
    // A sine crosses zero twice a period: 440 Hz gives about 880 sign changes in 48000 samples,
    // and half of that is 440. The result is in Hz for a 48 kHz file, as the window is then one
    // second long.
    for (int i = 1; i < 48000; ++i)
        crossings += (buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f) ? 1 : 0;
    return crossings / 2.0;
}

bool haveSox() { return juce::File ("/usr/bin/soxi").existsAsFile(); }

/** Free bytes the takes are told of: the machine's own disk may hold less than the 20 GB a take keeps free. */
const char* const plenty = "100000000000";
} // namespace

TEST (MediatoolTake, recordsToneChannelsAtRealTimeAndSavesTheRing)
{
    if (! haveSox())
        GTEST_SKIP() << "sox is not installed";
    testkit::TempDataFolder temp;
    const auto into = temp.root().getChildFile ("Player").getFullPathName();
    const auto take = mediatool ({ "take", "--channels", "2", "--seconds", "2", "--into", into, "--free-bytes", plenty });
    EXPECT_EQ (take.exitCode, 0);
    ASSERT_EQ (take.files().size(), 2) << take.lines.joinIntoString ("\n");
    EXPECT_TRUE (take.status().startsWith ("Take saved: Take ")) << take.status();
    // The first file has to hold 440 Hz and the second 880 Hz, so channels written to the wrong
    // file would show here.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (soxInfo (take.files()[i]), "48000 2 2.0");
        EXPECT_NEAR (toneHz (take.files()[i]), 440.0 * (i + 1), 2.0);
    }

    const auto mixed = mediatool ({ "take", "--channels", "2", "--mix", "--seconds", "1", "--into", into, "--free-bytes", plenty });
    ASSERT_EQ (mixed.files().size(), 1) << mixed.lines.joinIntoString ("\n");
    EXPECT_FALSE (mixed.files()[0].contains (" - "));

    const auto retro = mediatool ({ "retro", "--fill", "10", "--into", into, "--format", "aif", "--free-bytes", plenty });
    ASSERT_EQ (retro.files().size(), 1) << retro.lines.joinIntoString ("\n");
    EXPECT_TRUE (retro.files()[0].endsWith (".aif"));
    EXPECT_EQ (soxInfo (retro.files()[0]), "48000 2 10.0");
    EXPECT_EQ (mediatool ({ "retro", "--fill", "0.1", "--into", into, "--free-bytes", plenty }).status(), "Nothing has been recorded yet. Play something first.");
    EXPECT_TRUE (mediatool ({ "take", "--channels", "1", "--seconds", "1", "--into", into, "--free-bytes", "21474836479" })
                     .status()
                     .startsWith ("Recording disk: There is not enough free space"));
}

TEST (MediatoolTake, aTakeIsNeverLostToAKillOrAFullDisk)
{
    testkit::TempDataFolder temp;
    const auto killed = temp.root().getChildFile ("killed");
    juce::ChildProcess child;
    // Stream flags of 0 leave the child's output uncaptured, so a pipe nobody reads cannot stall
    // it.
    ASSERT_TRUE (child.start (juce::StringArray { ZANTU_MEDIATOOL, "take", "--channels", "1", "--seconds", "30", "--into", killed.getFullPathName(),
                                                  "--free-bytes", plenty },
                              0));
    // Killed once its header on disk announces 2.5 s (about 4 s into the take at real-time pace).
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    // -1 means that there is not exactly one WAV yet, which keeps the wait going until the file
    // exists; 120000 frames at 48 kHz are the 2.5 s.
    auto announced = [&killed]
    {
        const auto files = killed.findChildFiles (juce::File::findFiles, false, "*.wav");
        return files.size() == 1 ? Recording::readWavFrames (files[0]).announced : (int64_t) -1;
    };
    while (announced() < 120000 && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    ASSERT_TRUE (child.kill());
    child.waitForProcessToFinish (10000);
    const auto left = killed.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (left.size(), 1);
    {
        auto stream = std::make_unique<juce::FileInputStream> (left[0]);
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_GE ((double) reader->lengthInSamples / reader->sampleRate, 2.5);
    }

    // Files may not grow past 2 MB: the take ends with the disk text, its header matching the data.
    const auto full = temp.root().getChildFile ("full");
    // The shell sets the limit for itself and exec hands it on to the tool. The extra "sh" fills
    // $0, so that "$@" begins with the tool's path.
    const auto limited = run ({ "/bin/sh", "-c", "ulimit -f 2048 && exec \"$@\"", "sh", ZANTU_MEDIATOOL, "take", "--channels", "1",
                                "--seconds", "10", "--into", full.getFullPathName(), "--free-bytes", plenty });
    EXPECT_EQ (limited.status(), "The take could not be written (is the disk full?): it was stopped and saved up to that point.");
    ASSERT_EQ (limited.files().size(), 1) << limited.lines.joinIntoString ("\n");
    const juce::File file (limited.files()[0]);
    auto stream = std::make_unique<juce::FileInputStream> (file);
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000);
    // Two channels of 4 bytes make 8 bytes a frame: 48000 frames would be 384000 + 104 = 384104
    // bytes. A header that lagged behind the data would break the equality.
    EXPECT_EQ (reader->lengthInSamples * 8 + 104, file.getSize()) << "a 32-bit float stereo WAV with a 104-byte header";
}

#endif
