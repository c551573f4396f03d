/*
 * Drives TakeRecorder without an audio device: Rig supplies settings, clock, disk space and tap
 * table, Taps::writeBlock plays the audio thread, and the tests call pump() by hand. Audio goes
 * from the rings through pump() into the WAV files, and Heard collects the statuses, boxes and
 * files reported on the way. Because the signal is a function of tap, channel and frame, a file
 * can be compared sample by sample with what was played. A test sets up the Rig, calls make() and
 * start(), writes and pumps, then calls finish() unless the take ends by itself.
 */
#include "engine/media/RecordSourceCodes.h"
#include "media/recording/TakeFiles.h"
#include "tests/media/recording/RecordingFixtures.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SoxCheck.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace rectest;
using Recording::TakeChannel;
using Recording::TakeRecorder;

namespace
{
// The file name form of the fixed time that env.now returns in Rig.
const juce::String stamp = "2026-03-14 20.05.09";

// The env functions hold a pointer to the Rig, so it must not be copied or moved. They read the
// members when called, which lets a test change the free space in the middle of a take.
struct Rig
{
    Rig()
    {
        retro.sampleRate.store (rate);
        retro.enabled.store (true);
        retro.rebuild();
        folder = temp.root().getChildFile ("Player");
        env.retro = &retro;
        env.taps = taps.table();
        env.folder = [this]
        { return folder; };
        env.armedChannels = [this]
        { return channels; };
        env.multitrack = [this]
        { return multitrack; };
        env.maxRecordSeconds = [this]
        { return maxSeconds; };
        env.format = [this]
        { return format; };
        env.freeBytes = [this] (const juce::File&)
        { return free.load(); };
        env.nowMs = [this]
        { return clockMs; };
        env.now = []
        { return juce::Time (2026, 2, 14, 20, 5, 9); };
    }

    TakeRecorder& make()
    {
        recorder = std::make_unique<TakeRecorder> (env, heard);
        return *recorder;
    }

    /** Writes seconds of audio in 256-frame blocks, draining every 20 blocks (about 107 ms). */
    void run (double seconds)
    {
        // 2.0 s give 375 blocks, exactly 96000 frames. Lengths that do not divide are rounded: 1.0
        // s is 187.5 blocks, so 188 are written, 48128 frames.
        const auto blocks = (int) std::lround (seconds * rate / 256.0);
        for (int b = 0; b < blocks && recorder->recording(); ++b)
        {
            taps.writeBlock (256);
            if (b % 20 == 19)
            {
                clockMs += 107;
                recorder->pump();
            }
        }
        // Drains the rest: of 375 blocks the loop drains 360, and the last 15 are picked up here.
        clockMs += 107;
        recorder->pump();
    }

    testkit::TempDataFolder temp;
    juce::File folder;
    Taps taps;
    RetroRecorder retro;
    std::vector<TakeChannel> channels { { "A", 1 }, { "B", 2 } };
    bool multitrack = true;
    double maxSeconds = 0.0;
    Recording::TakeFormat format;
    std::atomic<int64_t> free { 0 };
    juce::uint32 clockMs = 1000;
    TakeRecorder::Env env;
    Heard heard;
    // Declared last and so destroyed first, while env, heard, the taps and the ring it works with
    // still exist.
    std::unique_ptr<TakeRecorder> recorder;
};

// Compares a stereo file with the sum of the given taps; a tolerance of 0 demands equal floats.
// Mismatches are counted and reported once, since a failure line per sample could run to hundreds
// of thousands. The ASSERTs leave this helper, not the test that called it.
void expectTapInFile (const juce::File& file, std::initializer_list<int> tapsInFile, int64_t frames, float tolerance)
{
    const auto got = readAll (file);
    ASSERT_EQ (got.getNumChannels(), 2) << file.getFullPathName();
    ASSERT_EQ (got.getNumSamples(), frames) << file.getFileName();
    int bad = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < frames; ++f)
        {
            float want = 0.0f;
            for (int t : tapsInFile)
                want += signal (t, ch, f);
            if (std::abs (got.getSample (ch, f) - want) > tolerance)
                ++bad;
        }
    EXPECT_EQ (bad, 0) << file.getFileName();
}
} // namespace

TEST (TakeRecorder, fakeAudioThreadTwoTapsGiveFilesEqualToTheInput)
{
    // A real writer thread against the timer's drain: the writer keeps at most 2 s ahead.
    Rig rig;
    auto& recorder = rig.make();
    recorder.start();
    ASSERT_TRUE (recorder.recording()) << rig.heard.lastStatus();
    std::atomic<int64_t> drained { 0 };
    std::atomic<bool> givenUp { false };
    const int64_t total = (int64_t) (10 * rate);
    std::thread writer ([&]
                        {
                            for (int64_t done = 0; done < total && ! givenUp.load(); done += 256)
                            {
                                // Waits while more than 96000 frames are undrained, which keeps
                                // the writer from lapping the ring; givenUp gets the thread out if
                                // draining stops.
                                while (done - drained.load() > (int64_t) (2 * rate) && ! givenUp.load())
                                    std::this_thread::yield();
                                rig.taps.writeBlock (256);
                            } });
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000;
    while (drained.load() < total && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        recorder.pump();
        drained.store ((int64_t) std::llround (recorder.seconds() * rate));
        std::this_thread::yield();
    }
    givenUp.store (true); // a drain that fell behind fails the checks below instead of hanging
    writer.join();
    recorder.finish();

    EXPECT_FALSE (recorder.gap());
    EXPECT_EQ (rig.heard.lastStatus(), "Take saved: Take " + stamp + " - A.wav");
    ASSERT_EQ (rig.heard.files.size(), 2u);
    EXPECT_EQ (rig.heard.files[0].getFileName(), "Take " + stamp + " - A.wav");
    EXPECT_EQ (rig.heard.files[1].getFileName(), "Take " + stamp + " - B.wav");
    expectTapInFile (rig.heard.files[0], { 0 }, total, 0.0f);
    expectTapInFile (rig.heard.files[1], { 1 }, total, 0.0f);
    EXPECT_EQ (openWav (rig.heard.files[0])->bitsPerSample, 32u);
    EXPECT_EQ (rig.taps.count.load(), 0);
    EXPECT_EQ (rig.taps.taps[0].ring.load(), nullptr);
}

TEST (TakeRecorder, mixedAnd24BitFiles)
{
    struct Case
    {
        bool multitrack, rec24;
        int files, bits;
        float tolerance;
    };
    // A 24-bit step is 1 / 8388608, so two steps are allowed for rounding, while 32-bit float has
    // to match exactly. The two taps peak at 0.4 each, so their mix stays within 0.8 and cannot
    // clip.
    for (const auto& c : { Case { false, false, 1, 32, 0.0f }, Case { false, true, 1, 24, 2.0f / 8388608.0f },
                           Case { true, true, 2, 24, 2.0f / 8388608.0f } })
    {
        SCOPED_TRACE (juce::String ("multitrack ") + (c.multitrack ? "on" : "off") + ", rec24 " + (c.rec24 ? "on" : "off"));
        Rig rig;
        rig.multitrack = c.multitrack;
        rig.format.rec24 = c.rec24;
        auto& recorder = rig.make();
        recorder.start();
        rig.run (2.0);
        recorder.finish();
        ASSERT_EQ ((int) rig.heard.files.size(), c.files);
        EXPECT_EQ ((int) openWav (rig.heard.files[0])->bitsPerSample, c.bits);
        EXPECT_EQ (testkit::soxComplaint (rig.heard.files[0]), "") << "other programs read the take too";
        if (c.files == 1)
        {
            EXPECT_EQ (rig.heard.files[0].getFileName(), "Take " + stamp + ".wav");
            expectTapInFile (rig.heard.files[0], { 0, 1 }, 96000, c.tolerance);
        }
        else
            expectTapInFile (rig.heard.files[1], { 1 }, 96000, c.tolerance);
    }
}

TEST (TakeRecorder, aStallSkipsAheadAndReportsTheGap)
{
    Rig rig;
    auto& recorder = rig.make();
    recorder.start();
    rig.run (2.0);
    // Blocks written without a pump in between: 7 * 48000 / 256 = 1312.5 is cut to 1312 blocks,
    // 335872 frames, more than the ring can hand over.
    for (int b = 0; b < (int) (7 * rate / 256); ++b)
        rig.taps.writeBlock (256);
    recorder.pump();
    EXPECT_TRUE (recorder.recording());
    EXPECT_TRUE (recorder.gap());
    rig.run (1.0);
    recorder.finish();
    EXPECT_EQ (rig.heard.lastStatus(), "Take saved (a short gap was lost: the computer was too busy).");

    // After the skip the file goes on 4096 frames after the oldest frame the ring still held.
    const auto got = readAll (rig.heard.files[0]);
    const int length = Recording::tapRingFrames (rate);
    // The stall ends at 96000 + 335872 = 431872. The same cut to whole blocks as above is needed,
    // or the expected seam would be off by half a block.
    const int64_t before = 96000, stallEnd = before + (int64_t) (7 * rate / 256) * 256;
    const int64_t resumed = stallEnd - (length - TakeRecorder::ringMarginFrames);
    const auto at = (int) before;
    // Checked on both sides of the seam: the sample before it is the last frame drained ahead of
    // the stall, and the next one is already frame resumed. The skipped stretch is left out of the
    // file, not filled with silence.
    EXPECT_EQ (got.getSample (0, at - 1), signal (0, 0, before - 1));
    EXPECT_EQ (got.getSample (0, at), signal (0, 0, resumed));
    EXPECT_EQ (got.getSample (1, at + 1000), signal (0, 1, resumed + 1000));
}

TEST (TakeRecorder, aWriterOvertakingTheCopyIsCaughtByTheRecheck)
{
    Rig rig;
    rig.channels = { { "A", 1 } };
    auto& recorder = rig.make();
    recorder.start();
    // 10240 frames wait for the first pump; the hook then adds 266240 during its copy, 276480 in
    // all.
    for (int b = 0; b < 40; ++b)
        rig.taps.writeBlock (256);
    const int length = Recording::tapRingFrames (rate);
    bool once = false;
    // exchange hands back the old value, so the hook writes on its first call and not on later
    // ones; writing each time would keep the recorder from catching up.
    recorder.afterCopy = [&] (int)
    {
        // While the first copy ran, the audio thread wrote over its oldest 4863 frames.
        if (! std::exchange (once, true))
            for (int b = 0; b < 1040; ++b)
                rig.taps.writeBlock (256);
    };
    const int64_t written = 40 * 256 + 1040 * 256;
    const int64_t overwritten = written - (length - TakeRecorder::ringMarginFrames);
    ASSERT_EQ (overwritten, 4863);
    while (recorder.seconds() * rate < (double) written - 0.5)
        recorder.pump();
    recorder.finish();
    EXPECT_TRUE (recorder.gap());

    // The frames the writer passed over are silence and the rest stay where they were played,
    // so every file of the take keeps one timeline.
    const auto got = readAll (rig.heard.files[0]);
    ASSERT_EQ (got.getNumSamples(), written);
    int bad = 0;
    // The file has the full 276480 frames: 4863 zeros, then frame j at place j. In the stall test
    // the lost frames shorten the file instead.
    for (int j = 0; j < got.getNumSamples(); ++j)
        bad += got.getSample (0, j) != (j < overwritten ? 0.0f : signal (0, 0, j)) ? 1 : 0;
    EXPECT_EQ (bad, 0);
}

TEST (TakeRecorder, aRateOrSlotCountChangeFinishesExactlyOnce)
{
    for (int change = 0; change < 2; ++change)
    {
        Rig rig;
        auto& recorder = rig.make();
        recorder.start();
        rig.run (0.5);
        if (change == 0)
            rig.taps.sampleRate.store (44100.0);
        else
            rig.taps.count.store (1);
        // The first pump notices the change and ends the take; the second pump and finish() then
        // find nothing to do, which keeps finished at 1.
        recorder.pump();
        recorder.pump();
        recorder.finish();
        EXPECT_FALSE (recorder.recording());
        EXPECT_EQ (rig.heard.finished, 1);
        EXPECT_EQ (rig.heard.lastStatus(), "Take saved: Take " + stamp + " - A.wav");
    }
}

TEST (TakeRecorder, freeSpaceRulesAtTheStartAndDuringTheTake)
{
    struct Case
    {
        int64_t free;
        bool starts;
        juce::String status;
    };
    // 20 * 2^30 = 21474836480 bytes are kept free. Exactly that much may start with nothing
    // remaining, one byte less is refused. 0 starts as well, so it is not taken for a full disk.
    // The GB in the text are counted in 10^9 bytes, hence 21.5.
    for (const auto& c : { Case { 21474836480LL, true, "Recording 2 armed channels, one file each. Remaining: none (21.5 GB free)." },
                           Case { 21474836479LL, false, "There is not enough free space" },
                           Case { 100000000000LL, true, "Recording 2 armed channels, one file each. Remaining: 56 hours (100.0 GB free)." },
                           Case { 0, true, "Recording 2 armed channels, one file each. Remaining: none (0.0 GB free)." } })
    {
        SCOPED_TRACE (c.free);
        Rig rig;
        rig.free = c.free;
        auto& recorder = rig.make();
        recorder.start();
        EXPECT_EQ (recorder.recording(), c.starts);
        EXPECT_TRUE (rig.heard.lastStatus().startsWith (c.status)) << rig.heard.lastStatus();
        if (! c.starts)
        {
            EXPECT_TRUE (rig.heard.boxes[0].startsWith ("Recording disk: There is not enough free space"));
            EXPECT_EQ (rig.folder.findChildFiles (juce::File::findFiles, false).size(), 0);
        }
    }

    // One file for all the channels: the sentence about them and the remaining time stay apart.
    {
        Rig rig;
        rig.free = 100000000000LL;
        rig.multitrack = false;
        rig.make().start();
        EXPECT_TRUE (rig.heard.lastStatus().startsWith ("Recording the armed channels. Remaining: 56 hours (100.0 GB free).")) << rig.heard.lastStatus();
    }

    Rig rig;
    rig.free = 100000000000LL;
    auto& recorder = rig.make();
    recorder.start();
    rig.run (1.0);
    rig.free = 20000000000LL;
    const auto fell = rig.clockMs;
    // run (0.1) is 19 blocks, too few for the drain inside its loop, so it pumps once and moves
    // the clock by 107 ms. The stop must come within 2 s of clock time; the 214 ms below are two
    // such steps of leeway.
    while (recorder.recording() && rig.clockMs - fell <= 2000)
        rig.run (0.1);
    EXPECT_FALSE (recorder.recording());
    EXPECT_LE (rig.clockMs - fell, 2000u + 214u);
    EXPECT_TRUE (rig.heard.statuses.contains ("The recording disk is down to 20 GB free: the take was stopped and saved."));
    EXPECT_TRUE (rig.heard.boxes.joinIntoString ("|").contains ("Recording disk: The recording disk is down to 20 GB free"));
}

TEST (TakeRecorder, theMaximumRecordTimeStopsAtSixtySeconds)
{
    Rig rig;
    rig.maxSeconds = 60.0;
    rig.channels = { { "A", 1 } };
    auto& recorder = rig.make();
    recorder.start();
    // 70 s are offered, but run() stops with the take. The limit can be noticed at a drain, once
    // in 5120 frames: the 563rd is the first past 2880000 frames, at 60.05 s, within the 0.2 s
    // allowed.
    rig.run (70.0);
    EXPECT_FALSE (recorder.recording());
    EXPECT_GE (recorder.seconds(), 60.0);
    EXPECT_LT (recorder.seconds(), 60.2);
    EXPECT_TRUE (rig.heard.statuses.contains ("The maximum record time was reached: the take was stopped and saved."));
    EXPECT_TRUE (rig.heard.boxes.contains ("Recorder: The maximum record time (Setup) was reached: the take was stopped and saved."));
}

TEST (TakeRecorder, fileNamesAndRefusedStarts)
{
    {
        Rig rig;
        // The colon is dropped for the file name, and a single armed channel puts its name there
        // even without multitrack.
        rig.channels = { { "Vox: Lead", 1 } };
        rig.multitrack = false;
        rig.folder.createDirectory();
        const auto existing = rig.folder.getChildFile ("Take " + stamp + " - Vox Lead.wav");
        existing.replaceWithText ("mine");
        auto& recorder = rig.make();
        recorder.start();
        rig.run (0.2);
        recorder.finish();
        EXPECT_EQ (rig.heard.firstFile.getFileName(), "Take " + stamp + " - Vox Lead (2).wav");
        EXPECT_EQ (existing.loadFileAsString(), "mine");
    }
    {
        // A start that fails at its second file removes the first: no header-only leftovers.
        Rig rig;
        auto& recorder = rig.make();
        recorder.refuseFile = [] (int index)
        { return index == 1; };
        recorder.start();
        EXPECT_FALSE (recorder.recording());
        EXPECT_EQ (rig.heard.lastStatus(), "The take file could not be created.");
        EXPECT_EQ (rig.folder.findChildFiles (juce::File::findFiles, false).size(), 0);
        EXPECT_EQ (rig.taps.count.load(), 0);
    }
    struct Case
    {
        std::vector<TakeChannel> channels;
        juce::String status;
    };
    std::vector<TakeChannel> many;
    for (int i = 0; i < 65; ++i)
        many.push_back ({ "Ch " + juce::String (i), i + 1 });
    for (const auto& c : { Case { many, "At most 64 channels can be recorded at once." },
                           Case { { { "A", 1 }, { "Far", RecordSourceCodes::encodeChannel (0, 400) } }, "Channel Far cannot be recorded." },
                           Case { {}, "No channel is armed for recording. Press the R key of the channels to record, then press REC again. Every channel with an R key can be armed, the Master and the Media channel among them." } })
    {
        Rig rig;
        rig.channels = c.channels;
        int released = 0;
        rig.env.releaseRetroRing = [&]
        { ++released; };
        auto& recorder = rig.make();
        recorder.start();
        EXPECT_FALSE (recorder.recording());
        EXPECT_EQ (rig.heard.lastStatus(), c.status);
        // A start refused with channels armed has already called releaseRetroRing once; with none
        // armed it is turned down without that call.
        EXPECT_EQ (released, c.channels.empty() ? 0 : 1);
        EXPECT_EQ (rig.taps.count.load(), 0);
    }
}

TEST (TakeRecorder, aStreamFailingAfterOneMegabyteEndsTheTakeWithAMatchingHeader)
{
    Rig rig;
    rig.channels = { { "A", 1 } };
    auto& recorder = rig.make();
    recorder.start();
    ASSERT_TRUE (recorder.recording());

    // Files may not grow past 1 MB for a while: writes fail as on a full disk.
    rlimit saved {};
    getrlimit (RLIMIT_FSIZE, &saved);
    // SIGXFSZ would end the process by default; ignored, a write past the limit fails with an
    // error instead. It is ignored before the limit is set and restored after the limit is lifted,
    // so no write can meet the signal in between.
    const auto previous = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1048576 bytes at 8 bytes a frame are about 131000 frames or 2.7 s, so the 10 s below run
    // into it. Just the soft limit is lowered, as a lowered hard limit could not be raised again
    // without privileges.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    rig.run (10.0);
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previous);

    EXPECT_FALSE (recorder.recording());
    EXPECT_EQ (rig.heard.finished, 1);
    EXPECT_EQ (rig.heard.lastStatus(), "The take could not be written (is the disk full?): it was stopped and saved up to that point.");
    const auto frames = Recording::readWavFrames (rig.heard.firstFile);
    EXPECT_GT (frames.announced, 100000);
    EXPECT_EQ (frames.announced, frames.present);
    expectTapInFile (rig.heard.firstFile, { 0 }, frames.announced, 0.0f);
}

TEST (TakeRecorder, headersAreRewrittenWhileTheTakeRuns)
{
    // A killed program leaves what the last flush wrote: the header follows at most a second behind.
    Rig rig;
    rig.channels = { { "A", 1 } };
    auto& recorder = rig.make();
    recorder.start();
    rig.run (3.0);
    // Read before finish(), with the take still running: of the 3 s written, at least 1.9 s =
    // 91200 frames must be announced. The header may lag behind the data but must not promise more
    // than is there.
    const auto frames = Recording::readWavFrames (recorder.firstFile());
    EXPECT_GE (frames.announced, (int64_t) (1.9 * rate));
    EXPECT_LE (frames.announced, frames.present);
    recorder.finish();
}

TEST (TakeRecorder, theFallbackReadsTheRetrospectiveRing)
{
    Rig rig;
    // Without the function the recorder falls back to the ring. A function that returns an empty
    // list refuses the start instead, as tested above.
    rig.env.armedChannels = nullptr;
    auto& recorder = rig.make();
    recorder.start();
    ASSERT_TRUE (recorder.recording()) << rig.heard.lastStatus();
    EXPECT_TRUE (rig.heard.lastStatus().startsWith ("Recording: press REC or STOP to finish the take. Remaining:"));
    std::vector<float> left (480), right (480);
    for (int b = 0; b < 100; ++b)
    {
        for (int j = 0; j < 480; ++j)
        {
            left[(size_t) j] = signal (0, 0, b * 480 + j);
            right[(size_t) j] = signal (0, 1, b * 480 + j);
        }
        rig.retro.writeBlock (left.data(), right.data(), 480);
        if (b % 10 == 9)
            recorder.pump();
    }
    recorder.finish();
    EXPECT_EQ (rig.heard.firstFile.getFileName(), "Take " + stamp + ".wav");
    expectTapInFile (rig.heard.firstFile, { 0 }, 48000, 0.0f);

    // Disabling the recorder ends a fallback take.
    Rig off;
    off.env.armedChannels = nullptr;
    auto& second = off.make();
    second.start();
    off.retro.enabled.store (false);
    second.pump();
    EXPECT_FALSE (second.recording());
}

TEST (TakeRecorder, readRetroRingMarginsFlagGaps)
{
    RetroRecorder retro;
    retro.sampleRate.store (2000.0);
    retro.enabled.store (true);
    retro.rebuild();
    std::vector<float> block (100, 0.25f);
    // 700000 frames are 350 s at 2000 Hz, so the ring has gone round and frame 0 is lost.
    for (int i = 0; i < 7000; ++i)
        retro.writeBlock (block.data(), block.data(), 100);
    juce::AudioBuffer<float> buffer (2, 1000);
    int64_t position = 0;
    bool gap = false;
    const int64_t written = 700000, length = RetroRecorder::capacityFor (2000.0);
    EXPECT_EQ (Recording::readRetroRing (retro, position, buffer, gap), 1000);
    EXPECT_TRUE (gap);
    EXPECT_EQ (position, written - (length - 1000) + 1000);

    // With position ahead of the write count nothing is read, position falls back to written and
    // the loss is flagged. The next call has no new frames and clears gap, so the flag speaks for
    // one call.
    position = written + 5; // the ring was made anew
    EXPECT_EQ (Recording::readRetroRing (retro, position, buffer, gap), 0);
    EXPECT_TRUE (gap);
    EXPECT_EQ (position, written);
    EXPECT_EQ (Recording::readRetroRing (retro, position, buffer, gap), 0);
    EXPECT_FALSE (gap);
}

TEST (TakeFormats, labelsAndTimeLeft)
{
    using Recording::TakeFormat;
    EXPECT_EQ (Recording::takeFormatLabel (TakeFormat { 0, false, 256 }), "WAV 32-bit float");
    EXPECT_EQ (Recording::takeFormatLabel (TakeFormat { 0, true, 256 }), "WAV 24-bit");
    EXPECT_EQ (Recording::takeFormatLabel (TakeFormat { 1, false, 256 }), "AIFF 24-bit");
    EXPECT_EQ (Recording::takeFormatLabel (TakeFormat { 2, false, 192 }), "M4A (AAC) 192 kbps");
    EXPECT_EQ (Recording::takeFormatLabel (TakeFormat { 3, false, 96 }), "MP3 96 kbps");
    // 20 * 2^30 bytes are set aside: 22000000000 leaves 525163520, which at 8 * 48000 = 384000
    // bytes a second is 1367 s, cut to 22 minutes. 100000000000 leaves about 204492 s, 56.8 hours,
    // cut to 56.
    EXPECT_EQ (Recording::remainingText (22000000000LL, rate, {}), "Remaining: 22 minutes (22.0 GB free)");
    EXPECT_EQ (Recording::remainingText (100000000000LL, rate, {}), "Remaining: 56 hours (100.0 GB free)");
    // 24-bit (and every converted format) counts 6 bytes a frame.
    EXPECT_EQ (Recording::remainingText (22000000000LL, rate, TakeFormat { 2, false, 256 }), "Remaining: 30 minutes (22.0 GB free)");

    // In Indonesian every word of the line is translated; the numbers stay as they are.
    uiLanguage.store (1);
    EXPECT_EQ (Recording::remainingText (22000000000LL, rate, {}), "Tersisa: 22 menit (22.0 GB kosong)");
    EXPECT_EQ (Recording::remainingText (100000000000LL, rate, {}), "Tersisa: 56 jam (100.0 GB kosong)");
    EXPECT_EQ (Recording::remainingText (21474836480LL, rate, {}), "Tersisa: tidak ada (21.5 GB kosong)");
    // uiLanguage outlives this test, so it goes back to 0 for the tests that compare English text.
    uiLanguage.store (0);
}
