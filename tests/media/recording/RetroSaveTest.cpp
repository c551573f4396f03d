/*
 * Checks how the retrospective ring is copied out and saved to a file. Retro fills the ring with a
 * ramp in which a sample's value is its frame number, so the first or last sample shows which
 * stretch of time was kept. captureRecent is tested on its own; startRetroSave either refuses at
 * once through its returned outcome and message, or starts a save whose end arrives in Done while
 * the message loop is pumped.
 */
#include "media/recording/RetroSave.h"
#include "media/recording/TakeFiles.h"
#include "tests/media/recording/RecordingFixtures.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SoxCheck.h"

#include <gtest/gtest.h>

#include <thread>

using namespace rectest;

namespace
{
struct Retro
{
    explicit Retro (double rateHz = 1000.0 * 48)
    {
        recorder.sampleRate.store (rateHz);
        recorder.enabled.store (true);
        // rebuild() comes last so that it sees the rate and the switch stored above.
        recorder.rebuild();
    }

    /** Frame f of the ring's source is f itself (exact in float up to 2^24). */
    void fill (int64_t frames)
    {
        std::vector<float> left (4800), right (4800);
        for (int64_t done = 0; done < frames; done += 4800)
        {
            const int n = (int) std::min<int64_t> (4800, frames - done);
            // Numbering goes on from written, so a second fill() continues the ramp instead of
            // starting at 0 again.
            for (int j = 0; j < n; ++j)
                left[(size_t) j] = right[(size_t) j] = (float) (written + j);
            recorder.writeBlock (left.data(), right.data(), n);
            written += n;
        }
    }

    RetroRecorder recorder;
    int64_t written = 0;
};

// The callback keeps a pointer to this object, so a Done has to outlive the save it was given to.
struct Done
{
    bool ran = false;
    juce::String error;
    juce::File file;
    std::function<void (const juce::String&, const juce::File&)> callback()
    {
        return [this] (const juce::String& e, const juce::File& f)
        {
            ran = true;
            error = e;
            file = f;
        };
    }
};
} // namespace

TEST (RetroSave, sixMinutesFromAWriterThreadGiveExactlyTheLast300Seconds)
{
    Retro retro;
    std::thread writer ([&]
                        { retro.fill (360 * 48000); });
    writer.join();
    const auto take = Recording::captureRecent (retro.recorder);
    ASSERT_EQ (take->buffer.getNumSamples(), 300 * 48000);
    EXPECT_EQ (take->rate, 48000.0);
    // 360 s written minus 300 s kept: the copy starts at frame 60 * 48000 = 2880000.
    EXPECT_EQ (take->buffer.getSample (0, 0), (float) (60 * 48000));
    EXPECT_EQ (take->buffer.getSample (1, 300 * 48000 - 1), (float) (360 * 48000 - 1));

    // A copy slowed by 4 s of writing loses the half second past the ring's 3.5 s of slack.
    const auto slowed = Recording::captureRecent (retro.recorder, [&]
                                                  { retro.fill (4 * 48000); });
    // 4 s are 192000 frames and 3.5 s of slack are 168000; the 24000 between them go from the
    // front, so the end stays at the 360 s mark.
    ASSERT_EQ (slowed->buffer.getNumSamples(), 300 * 48000 - 24000);
    EXPECT_EQ (slowed->buffer.getSample (0, 0), (float) (60 * 48000 + 24000));
}

TEST (RetroSave, checksBeforeAnythingIsWritten)
{
    testkit::TempDataFolder temp;
    const auto folder = temp.root().getChildFile ("Player");
    struct Case
    {
        const char* name;
        int64_t frames;
        bool enabled;
        int64_t free;
        Recording::RetroSaveStart::Outcome outcome;
        juce::String message;
    };
    using Outcome = Recording::RetroSaveStart::Outcome;
    // 11999 frames are one short of 0.25 * 48000 = 12000. The free space of 0 in the first two
    // cases does not count as a low disk: the next test saves with 0 too.
    for (const auto& c : { Case { "under a quarter second", 11999, true, 0, Outcome::nothingRecorded, "Nothing has been recorded yet. Play something first." },
                           Case { "recorder off", 0, false, 0, Outcome::nothingRecorded, "Recording is off. Press Rec first, then play something." },
                           Case { "low disk", 48000, true, 1000, Outcome::diskLow, "There is not enough free space on the recording disk" } })
    {
        SCOPED_TRACE (c.name);
        Retro retro;
        retro.fill (c.frames);
        if (! c.enabled)
        {
            retro.recorder.enabled.store (false);
            retro.recorder.rebuild();
        }
        Done done;
        const auto start = Recording::startRetroSave ({ &retro.recorder, folder, false, true, c.free }, done.callback());
        EXPECT_EQ (start.outcome, c.outcome);
        EXPECT_TRUE (start.message.startsWith (c.message)) << start.message;
        EXPECT_EQ (retro.recorder.enabled.load(), c.enabled);
        // Posted calls are run first, as a callback posted by mistake would otherwise go
        // unnoticed.
        ASSERT_TRUE (testkit::pumpPostedCalls());
        EXPECT_FALSE (done.ran);
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false).isEmpty());
    }
}

TEST (RetroSave, formatsAndNamesOfSavedRecordings)
{
    testkit::TempDataFolder temp;
    const auto folder = temp.root().getChildFile ("Player");
    // juce::Time counts months from 0, so 2 is March.
    const juce::Time now (2026, 2, 14, 20, 5, 9);
    struct Case
    {
        bool aif, float32;
        juce::String name;
        unsigned bits;
    };
    // The cases share one folder and one time, so their order matters: the second WAV meets the
    // first and gets " (2)", while the .aif name is still free. AIFF comes out as 24-bit although
    // float32 is set.
    for (const auto& c : { Case { false, true, "Recording 2026-03-14 20.05.09.wav", 32 },
                           Case { false, false, "Recording 2026-03-14 20.05.09 (2).wav", 24 },
                           Case { true, true, "Recording 2026-03-14 20.05.09.aif", 24 } })
    {
        SCOPED_TRACE (c.name);
        Retro retro;
        retro.fill (48000 * 10);
        Done done;
        const auto start = Recording::startRetroSave ({ &retro.recorder, folder, c.aif, c.float32, 0, now }, done.callback());
        ASSERT_EQ (start.outcome, Recording::RetroSaveStart::Outcome::started);
        // The ring is switched off once a save has started, whereas a refused one leaves the
        // switch alone.
        EXPECT_FALSE (retro.recorder.enabled.load());
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return done.ran; },
                                         30000));
        EXPECT_TRUE (done.error.isEmpty()) << done.error;
        EXPECT_EQ (done.file.getFileName(), c.name);

        auto stream = std::make_unique<juce::FileInputStream> (done.file);
        std::unique_ptr<juce::AudioFormatReader> reader (
            c.aif ? juce::AiffAudioFormat().createReaderFor (stream.release(), true) : juce::WavAudioFormat().createReaderFor (stream.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.bits == 32);
        EXPECT_EQ (reader->lengthInSamples, 480000);
        EXPECT_EQ (testkit::soxComplaint (done.file), "") << "other programs read the saved file too";
    }
}
