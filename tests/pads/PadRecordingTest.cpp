// Recording into a pad: takes captured by the engine from a channel, trimmed
// to their audible part, written as WAV files in both sample formats and
// loaded into their pad.

#include "pads/PadRecording.h"
#include "engine/media/RecordSourceCodes.h"
#include "tests/engine/core/EngineTestSupport.h"
#include "tests/support/SoxCheck.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Records takes through a running engine: startPadRecording opens a take, feed renders blocks that
// fill its buffers, and finishPadRecording writes the WAV file and loads it into the pad. The stop
// goes through recState: the test stores recStopRequested, and the next render turns it into
// recStopped. That extra render has to come before finishPadRecording. Tests share the engine's
// own pads, so a finished take can also be played back and heard on the pads bus.
constexpr int block = 480; // 10 ms at 48 kHz

struct PadRecordingTest : ::testing::Test
{
    testkit::TempDataFolder home;
    enginetest::EngineRig rig { 48000.0, block };
    SamplePads& pads = rig.engine.pads;
    // The fixed clock makes file names predictable. JUCE counts months from 0, so (2024, 0, 31,
    // 14, 25, 1) gives Rec_20240131_142501.
    PadRecording::TakeFiles files { home.root().getChildFile ("Recording"), PadRecording::SampleFormat::float32,
                                    []
                                    { return juce::Time (2024, 0, 31, 14, 25, 1); } };

    PadRecordingTest()
    {
        rig.start();
        rig.add (1, 0, 9, RoutingIds::noOutput); // Instrument 1 reads device inputs 1-2
    }

    /** One block of the channel's input: level on both sides for the given frames of it. */
    void feed (float left, float right, int from = 0, int to = block)
    {
        // The inputs keep the samples of the block before, so both are silenced before the given
        // frames are set.
        rig.fillInput (0, 0.0f, block);
        rig.fillInput (1, 0.0f, block);
        std::fill (rig.inputs[0].begin() + from, rig.inputs[0].begin() + to, left);
        std::fill (rig.inputs[1].begin() + from, rig.inputs[1].begin() + to, right);
        rig.render (block);
    }

    // An item id is its code plus 1, which leaves 0 for no choice.
    int sourceId() const { return 102; } // item id of code 101, Instrument 1

    std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The true lets JUCE delete the stream when the file cannot be opened; otherwise the
        // reader owns it.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (file), true));
    }
};
} // namespace

TEST_F (PadRecordingTest, aTakeIsTrimmedToFiveMsBeforeAndThirtyMsAfterItsSound)
{
    ASSERT_TRUE (startPadRecording (pads, sourceId(), 9));
    // 60 s at 48000 frames per second.
    EXPECT_EQ (pads.recCapacity, 2880000);
    for (int b = 0; b < 100; ++b) // 1 s of silence
        feed (0.0f, 0.0f);
    feed (0.0f, 0.003f, 0, 100); // just under -50 dBFS: still silence
    // The left side stays silent here, so sound on one side has to be enough to start the audible
    // part.
    feed (0.0f, 0.5f, 100, block); // first audible frame: 48000 + 480 + 100
    for (int b = 0; b < 50; ++b)
        feed (0.25f, -0.25f);
    for (int b = 0; b < 50; ++b)
        feed (0.0f, 0.0f);
    EXPECT_FALSE (startPadRecording (pads, sourceId(), 3)); // one take at a time
    pads.recState.store (SamplePads::recStopRequested);
    feed (0.0f, 0.0f);
    ASSERT_EQ (pads.recState.load(), SamplePads::recStopped);

    ASSERT_EQ (finishPadRecording (pads, files), 9);
    const auto file = files.folder.getChildFile ("Rec_20240131_142501.wav");
    ASSERT_TRUE (file.existsAsFile());
    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->numChannels, 2u);
    // After the 100 silent blocks come one quiet block, one that turns loud at frame 100 and 50
    // loud ones, 52 in all. So first is 48580 and last is 72959. With 240 frames (5 ms) before and
    // 1440 (30 ms) after, the file runs from 48340 to 74399, which is 26060 frames.
    const int first = 48000 + 480 + 100, last = 48000 + 480 * 52 - 1;
    EXPECT_EQ (reader->lengthInSamples, (last + 1440) - (first - 240) + 1);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    // Frame 239 is the last of the lead-in and 240 the first audible one, so a shift by a single
    // frame fails.
    EXPECT_EQ (take.getSample (1, 239), 0.0f);
    EXPECT_FLOAT_EQ (take.getSample (1, 240), 0.5f);

    auto& pad = pads.pads[9];
    ASSERT_NE (pad.sample.load(), nullptr);
    EXPECT_EQ (pad.path, file.getFullPathName());
    EXPECT_EQ (pad.sample.load()->length, take.getNumSamples());
    // Clearing a vector keeps its memory; the capacity shows that the long buffers were really
    // given back.
    EXPECT_TRUE (pads.recLeft.empty() && pads.recLeft.capacity() == 0);

    // The pad plays the take.
    pads.normalize.store (false);
    pad.trigger.store (1.0f);
    bool heard = false;
    for (int b = 0; b < 10; ++b)
    {
        feed (0.0f, 0.0f);
        heard = heard || rig.engine.padsBus.getMagnitude (0, block) > 0.2f;
    }
    EXPECT_TRUE (heard);
}

TEST_F (PadRecordingTest, aFullBufferStopsTheTakeAndSilenceIsKeptWhole)
{
    // The low rate keeps the buffer small: 60 s are 480000 frames, full after 1000 blocks. The
    // limit of 2000 blocks ends the loop if the take never stops by itself.
    pads.sampleRate = 8000.0; // 480000 frames of buffer
    ASSERT_TRUE (startPadRecording (pads, sourceId(), 0));
    EXPECT_EQ (pads.recCapacity, 480000);
    int blocks = 0;
    while (pads.recState.load() == SamplePads::recRecording && blocks < 2000)
    {
        feed (0.0f, 0.0f);
        ++blocks;
    }
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopped);
    EXPECT_EQ (pads.recWritten.load(), 480000);
    files.format = PadRecording::SampleFormat::int24;
    ASSERT_EQ (finishPadRecording (pads, files), 0);
    auto reader = open (files.folder.getChildFile ("Rec_20240131_142501.wav"));
    ASSERT_NE (reader, nullptr);
    // Nothing in this take is audible, so there is no part to cut to and the whole length is
    // written.
    EXPECT_EQ (reader->lengthInSamples, 480000);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (finishPadRecording (pads, files), -1); // nothing waits any more
}

TEST_F (PadRecordingTest, twoTakesInOneSecondMakeTwoIntactFiles)
{
    // Regression: both takes were named alike and the second was appended to the first file.
    for (const float level : { 0.5f, -0.25f })
    {
        ASSERT_TRUE (startPadRecording (pads, sourceId(), level > 0 ? 1 : 2));
        for (int b = 0; b < 10; ++b)
            feed (level, level);
        pads.recState.store (SamplePads::recStopRequested);
        feed (0.0f, 0.0f);
        ASSERT_GE (finishPadRecording (pads, files), 1);
    }
    const auto a = files.folder.getChildFile ("Rec_20240131_142501.wav");
    const auto b = files.folder.getChildFile ("Rec_20240131_142501 (2).wav");
    for (const auto& [file, level, pad] : { std::tuple (a, 0.5f, 1), std::tuple (b, -0.25f, 2) })
    {
        auto reader = open (file);
        ASSERT_NE (reader, nullptr) << file.getFileName();
        // Ten blocks of 480 frames. The silent block that carries out the stop is not recorded, or
        // it would appear here as a tail.
        EXPECT_EQ (reader->lengthInSamples, 4800); // sound to the end: no tail to add
        EXPECT_EQ (testkit::soxComplaint (file), "") << "other programs read the float file too";
        juce::AudioBuffer<float> take (2, 4800);
        reader->read (&take, 0, 4800, 0, true, true);
        EXPECT_FLOAT_EQ (take.getSample (0, 2000), level);
        EXPECT_FLOAT_EQ (take.getSample (1, 4799), level);
        // Each pad must point at its own take, not both at the first file.
        EXPECT_EQ (pads.pads[(size_t) pad].path, file.getFullPathName());
    }
}

TEST_F (PadRecordingTest, refusedStartsAndTooShortTakesLeaveNoFile)
{
    EXPECT_FALSE (startPadRecording (pads, 0, 0)); // no source chosen
    EXPECT_FALSE (startPadRecording (pads, 1, 0)); // code 0 is no source
    // Pads run from 0 to 63.
    EXPECT_FALSE (startPadRecording (pads, sourceId(), 64));
    EXPECT_EQ (pads.recState.load(), SamplePads::recIdle);
    EXPECT_EQ (finishPadRecording (pads, files), -1);

    ASSERT_TRUE (startPadRecording (pads, sourceId(), 0));
    rig.fillInput (0, 0.5f, 63);
    // 63 frames are too few to keep. The single frame rendered below just lets the engine see the
    // stop, and it does not count towards recWritten.
    rig.render (63);
    pads.recState.store (SamplePads::recStopRequested);
    rig.render (1);
    ASSERT_EQ (pads.recWritten.load(), 63);
    EXPECT_EQ (finishPadRecording (pads, files), -1);
    EXPECT_EQ (pads.recState.load(), SamplePads::recIdle);
    // A take too short to keep still gives its 60 s buffers back.
    EXPECT_TRUE (pads.recLeft.empty() && pads.recRight.empty());
    EXPECT_EQ (pads.recCapacity, 0);
    EXPECT_FALSE (files.folder.exists() && files.folder.getNumberOfChildFiles (juce::File::findFiles) > 0);
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);
}

TEST (PadRecordingTrim, rangesOfTheAudiblePart)
{
    struct Case
    {
        const char* what;
        std::vector<int> loud;
        int count;
        double rate;
        int begin, end;
    };
    // The end is exclusive. In the second case, 500 - 240 = 260 and 600 + 1440 + 1 = 2041. At 1000
    // Hz the margins are 5 and 30 frames: frame 100 alone would give 95 to 131, just 36 frames, so
    // the take stays whole, while 100 to 130 gives 95 to 161, 66 frames, and is cut.
    const Case cases[] = {
        { "silence is kept whole", {}, 1000, 48000.0, 0, 1000 },
        { "cut at both ends", { 500, 600 }, 4000, 48000.0, 260, 2041 },
        { "clamped to the take", { 10, 3990 }, 4000, 48000.0, 0, 4000 },
        { "a short audible part keeps the take", { 100 }, 4000, 1000.0, 0, 4000 },
        { "just long enough to cut", { 100, 130 }, 4000, 1000.0, 95, 161 },
    };
    for (const auto& c : cases)
    {
        // The right side holds 0.001 throughout, which is -60 dBFS and must count as silence. The
        // loud frames are negative, so the size of a sample has to decide, not its sign.
        std::vector<float> left ((size_t) c.count, 0.0f), right ((size_t) c.count, 0.001f);
        for (int i : c.loud)
            left[(size_t) i] = -0.01f;
        const auto [b, e] = PadRecording::trimmedRange (left.data(), right.data(), c.count, c.rate);
        EXPECT_EQ (b, c.begin) << c.what;
        EXPECT_EQ (e, c.end) << c.what;
    }
}

TEST_F (PadRecordingTest, aMonoChannelGivesATakeWhoseRightEqualsItsLeft)
{
    rig.add (0, 3, 1, RoutingIds::noOutput); // Audio 4 reads device input 1 alone
    ASSERT_TRUE (startPadRecording (pads, 5, 12)); // code 4, Audio 4
    // The second input carries a very different level, so any of it leaking into the mono channel
    // would show in the take.
    for (int b = 0; b < 10; ++b)
        feed (0.4f, -0.9f);
    pads.recState.store (SamplePads::recStopRequested);
    feed (0.0f, 0.0f);
    ASSERT_EQ (finishPadRecording (pads, files), 12);
    auto reader = open (files.folder.getChildFile ("Rec_20240131_142501.wav"));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> take (2, 4800);
    reader->read (&take, 0, 4800, 0, true, true);
    // The last frame is checked too, so the right side must be filled up to the end.
    for (int i : { 1000, 4799 })
    {
        EXPECT_FLOAT_EQ (take.getSample (0, i), 0.4f);
        EXPECT_FLOAT_EQ (take.getSample (1, i), 0.4f);
    }
}
