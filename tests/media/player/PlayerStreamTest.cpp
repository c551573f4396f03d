#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "media/Mp4Duration.h"
#include "media/player/Player.h"
#include "media/player/RetroPlayer.h"
#include "media/player/SongStream.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/Analysis.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

using namespace mediatest;
using PlayerLib::SongStream;
using PlayerLib::StreamSource;

namespace
{
/** An engine on an offline device whose media bus the tests read. */
struct MediaRig : PlayerLib::PlayerHost
{
    explicit MediaRig (double rate = 48000.0, SongStream::Options options = {})
        : device (2, 2, rate, 1024), player (*this, std::move (options))
    {
        engine.retro.enabled.store (false);
        engine.audioDeviceAboutToStart (&device);
    }
    ~MediaRig() override
    {
        engine.audioDeviceStopped();
        engine.streamSource.store (nullptr);
        RetroPlayer::finishRetirements (10000);
    }

    AudioEngine* mediaInput() override { return &engine; }
    void countPlay (const juce::String&) override { ++plays; }

    /** One block of n frames; the media bus's two channels are appended. */
    void render (int n, std::vector<float>* left = nullptr, std::vector<float>* right = nullptr)
    {
        const float* ins[2] = { deviceIn.data(), deviceIn.data() + 1024 };
        float* outs[2] = { deviceOut.data(), deviceOut.data() + 1024 };
        engine.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, n, {});
        if (left != nullptr)
            left->insert (left->end(), engine.mediaBus.getReadPointer (0), engine.mediaBus.getReadPointer (0) + n);
        if (right != nullptr)
            right->insert (right->end(), engine.mediaBus.getReadPointer (1), engine.mediaBus.getReadPointer (1) + n);
    }

    /** Plays until the player stops (or blocks run out), waiting for the
        decoder after each block that lacked a frame. A block that lacked one
        is left out of what is kept, so a slow machine's gaps do not count as
        the song. */
    void playToEnd (std::vector<float>* left, std::vector<float>* right, int maxBlocks = 20000)
    {
        for (int i = 0; i < maxBlocks && engine.mediaPlaying.load(); ++i)
        {
            const auto before = engine.mediaUnderrunBlocks.load();
            const auto keptLeft = left != nullptr ? left->size() : 0;
            const auto keptRight = right != nullptr ? right->size() : 0;
            render (512, left, right);
            if (engine.mediaUnderrunBlocks.load() != before)
            {
                if (left != nullptr)
                    left->resize (keptLeft);
                if (right != nullptr)
                    right->resize (keptRight);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }
    }

    /** Waits until the chunks hold the whole song (short songs only). */
    bool waitFilled (int timeoutMs = 10000) const
    {
        return testkit::pumpUntil ([this]
                                   {
                                       int64_t held = 0;
                                       for (const auto& c : stream()->chunks)
                                           held += std::max (0, c.length.load());
                                       return held >= stream()->length.load(); },
                                   timeoutMs);
    }

    SongStream* stream() const { return dynamic_cast<SongStream*> (engine.streamHolder.get()); }

    /** Waits for the stream to open or fail, then settles a play asked for meanwhile (as the
        window's timer does). */
    bool waitOpen (int timeoutMs = 5000)
    {
        const bool done = testkit::pumpUntil ([this]
                                              { auto* s = stream(); return s != nullptr && (s->length.load() > 0 || s->failed.load()); },
                                              timeoutMs);
        player.settlePendingPlay();
        return done;
    }

    std::vector<float> deviceIn = std::vector<float> (2 * 1024), deviceOut = std::vector<float> (2 * 1024);
    OfflineAudioDevice device;
    AudioEngine engine;
    PlayerLib::Player player;
    int plays = 0;
};

/** A source of a ramp: frame k holds k / 1e6 on the left and -k / 1e6 on the
    right; it claims `claimed` frames and really holds `real`. */
struct RampSource : StreamSource
{
    RampSource (int64_t claimed, int64_t realFrames, bool confirmed) : real (realFrames)
    {
        rate = 48000.0;
        frames = claimed;
        lengthConfirmed = confirmed;
        readerName = "ramp";
    }
    int read (int64_t start, float* left, float* right, int n) override
    {
        const int got = (int) std::clamp<int64_t> (real - start, 0, n);
        for (int i = 0; i < got; ++i)
        {
            left[i] = (float) (start + i) / 1.0e6f;
            right[i] = -left[i];
        }
        return got;
    }
    int64_t settledLength() override { return real; }
    int64_t real;
};

double millis (std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

struct ManualClock
{
    std::atomic<double> ms { 0.0 };
};
} // namespace

TEST (PlayerStream, aToneAt44kPlaysAt1kHzOnADevice48kWithMonoOnBothSidesAndEndsOnTheLastFrame)
{
    TempFolder temp;
    for (int channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        const auto file = temp.file ("tone" + juce::String (channels) + ".wav");
        ASSERT_TRUE (makeTone (file, 1000.0, 44100, channels, 2.0, { "-c:a", "pcm_f32le" }, 0.5));
        MediaRig rig;
        rig.player.startStream (file.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        EXPECT_EQ (rig.stream()->length.load(), 88200);
        EXPECT_EQ (rig.stream()->rate.load(), 44100.0);
        EXPECT_EQ (rig.plays, 1);
        ASSERT_TRUE (rig.waitFilled());

        // The audio thread's reads of the stream, a seek among them, allocate nothing.
        EXPECT_EQ (testkit::AllocationGuard::countAllocations ([&]
                                                               {
                                                                   for (int i = 0; i < 20; ++i)
                                                                       rig.render (512);
                                                                   rig.engine.seekRequest.store (0);
                                                                   rig.render (512); }),
                   0);

        std::vector<float> left, right;
        left.reserve (200000);
        right.reserve (200000);
        rig.playToEnd (&left, &right);
        EXPECT_EQ (rig.engine.mediaUnderrunBlocks.load(), 0);
        EXPECT_FALSE (rig.engine.mediaPlaying.load());
        EXPECT_EQ (rig.engine.mediaPosition.load(), 88200 - 1);
        // 2 s at 44.1 kHz played at 48 kHz: about 96000 device frames.
        EXPECT_NEAR ((double) left.size(), 96000.0, 600.0);
        const std::span<const float> middle (left.data() + 20000, 48000);
        EXPECT_TRUE (testkit::allFinite (left));
        EXPECT_NEAR (testkit::fftPeakFrequency (middle, 48000.0), 1000.0, 1.0);
        EXPECT_NEAR (testkit::rmsDb (middle), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.2);
        EXPECT_LT (testkit::differenceDb (middle, std::span<const float> (right.data() + 20000, 48000)), -120.0);
    }
}

TEST (PlayerStream, aLengthTooLongShrinksAtTheRealEndAndOneTooShortGrowsAfterTheIdleCheck)
{
    const int64_t real = 100000;
    auto clock = std::make_shared<ManualClock>();
    for (const bool tooLong : { true, false })
    {
        SCOPED_TRACE (tooLong ? "10 % long" : "10 % short");
        SongStream::Options options;
        options.openSource = [=] (const juce::String&)
        { return std::make_unique<RampSource> (tooLong ? real * 11 / 10 : real * 9 / 10, real, false); };
        options.clockMs = [clock]
        { return clock->ms.load(); };
        MediaRig rig (48000.0, options);
        rig.player.startStream ("/ramp", true);
        ASSERT_TRUE (rig.waitOpen());
        if (tooLong)
        {
            std::vector<float> left;
            rig.playToEnd (&left, nullptr);
            EXPECT_EQ (rig.stream()->length.load(), real);
            EXPECT_EQ (rig.engine.mediaPosition.load(), real - 1);
            const auto last = std::find_if (left.rbegin(), left.rend(), [] (float x)
                                            { return x != 0.0f; });
            ASSERT_NE (last, left.rend());
            EXPECT_NEAR (*last, (float) (real - 1) / 1.0e6f, 2.0e-6f); // the ramp's end, not beyond it
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            EXPECT_EQ (rig.stream()->length.load(), real * 9 / 10); // not before 3001 ms
            clock->ms.store (clock->ms.load() + 3001.0);
            EXPECT_TRUE (testkit::pumpUntil ([&]
                                             { return rig.stream()->length.load() == real; },
                                             3000));
        }
    }
}

// An MP3 without a Xing header whose loud start makes the container guess far too short a
// length (the length then grew while it played): the frame headers give the real one at the
// open, and it plays to that end.
TEST (PlayerStream, aVbrMp3WithoutAXingHeaderHasItsRealLengthFromTheOpenAndPlaysToItsEnd)
{
    TempFolder temp;
    const auto file = temp.file ("guessed.mp3");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "anoisesrc=d=2:a=0.5,apad=pad_dur=28", "-ac", "2", "-c:a", "libmp3lame", "-q:a", "0",
                           "-write_xing", "0", file.getFullPathName() }));
    auto clock = std::make_shared<ManualClock>();
    SongStream::Options options;
    options.clockMs = [clock]
    { return clock->ms.load(); };
    MediaRig rig (48000.0, options);
    rig.player.startStream (file.getFullPathName(), true);
    ASSERT_TRUE (rig.waitOpen());
    const double rate = rig.stream()->rate.load();
    ASSERT_GT (rate, 0.0);
    // Within a frame of the 30 s (the container's guess from the first frame was under 20 s).
    EXPECT_NEAR ((double) rig.stream()->length.load(), 30.0 * rate, 1152.0);
    EXPECT_FALSE (rig.stream()->lengthSettled.load());

    // Played as a device would, the decoder a second ahead of the play head (the offline engine
    // would otherwise outrun it).
    clock->ms.store (3001.0);
    auto* stream = rig.stream();
    for (int i = 0; i < 40000 && rig.engine.mediaPlaying.load(); ++i)
    {
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return stream->lengthSettled.load() || stream->length.load() > rig.engine.mediaPosition.load() + (int64_t) rate; },
                                         10000))
            << "the length stopped at " << (double) stream->length.load() / rate << " s";
        rig.render (512);
    }
    EXPECT_NEAR ((double) rig.stream()->length.load() / rate, 30.0, 0.1);
    EXPECT_NEAR ((double) rig.engine.mediaPosition.load() / rate, 30.0, 0.1);
    EXPECT_TRUE (rig.stream()->lengthSettled.load());
}

// Regression: a decoder that kept the last frame it read, not the furthest, forgot what it had
// decoded ahead once a seek went back, and the idle check then kept the container's guess, far
// short of what had been read: the song stopped at the guess. An AAC stream whose loud start
// makes the guess 2.5 s of its 30 s: the decoder reads ahead from a seek to that end, the play
// head goes back to the start before the idle check, and the song plays on past the guess, a
// seek forward lands on the old end, and the song ends where its audio ends.
TEST (PlayerStream, aSeekBackBeforeTheIdleCheckKeepsWhatWasReadAheadAndTheSongEndsWhereItsAudioEnds)
{
    TempFolder temp;
    const auto file = temp.file ("guessed.aac");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "anoisesrc=d=2:a=0.5:seed=7,apad=pad_dur=28", "-ac", "2", "-ar", "48000", "-c:a", "aac", "-b:a", "256k",
                           file.getFullPathName() }));
    auto clock = std::make_shared<ManualClock>();
    SongStream::Options options;
    options.clockMs = [clock]
    { return clock->ms.load(); };
    MediaRig rig (48000.0, options);
    rig.player.startStream (file.getFullPathName(), false);
    ASSERT_TRUE (rig.waitOpen());
    auto* stream = rig.stream();
    const double rate = stream->rate.load();
    ASSERT_EQ (rate, 48000.0);
    const int64_t guess = stream->length.load();
    ASSERT_LT ((double) guess / rate, 5.0) << "the container's guess is short";
    ASSERT_FALSE (stream->lengthSettled.load());

    // The frame after the run of chunks that holds frame.
    const auto heldFrom = [stream] (int64_t frame)
    {
        for (bool moved = true; moved;)
        {
            moved = false;
            for (const auto& chunk : stream->chunks)
                if (const int64_t first = chunk.startFrame.load(), len = chunk.length.load(); len > 0 && first <= frame && frame < first + len)
                {
                    frame = first + len;
                    moved = true;
                }
        }
        return frame;
    };
    // Waits until the decoder has left the chunks as they are for 50 ms: it waits for the play
    // head, or has nothing more to do.
    const auto waitForTheDecoderToRest = [stream]
    {
        const auto layout = [stream]
        {
            std::vector<int64_t> l;
            for (const auto& chunk : stream->chunks)
                l.insert (l.end(), { chunk.startFrame.load(), (int64_t) chunk.length.load() });
            return l;
        };
        auto before = layout();
        for (int quiet = 0; quiet < 10; ++quiet)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            if (auto now = layout(); now != before)
            {
                before = std::move (now);
                quiet = -1;
            }
        }
    };
    // Played as a device would, each block waiting until the decoder holds it (the offline
    // engine would otherwise outrun it) and, while the length is the guess, until the decoder
    // waits for the play head, so an idle moment is never skipped; until the position or the
    // song's end.
    const auto playTo = [&] (int64_t position)
    {
        for (int i = 0; i < 40000 && rig.engine.mediaPlaying.load() && rig.engine.mediaPosition.load() < position; ++i)
        {
            ASSERT_TRUE (testkit::pumpUntil ([&]
                                             {
                                                 const int64_t at = rig.engine.mediaPosition.load(), held = heldFrom (at);
                                                 // The block must also lie inside the length the stream tells, or the
                                                 // song ends there: a slow decoder moves the length on later.
                                                 const bool told = stream->lengthSettled.load() || stream->length.load() >= at + 1024;
                                                 return (held >= at + 1024 && told) || (stream->lengthSettled.load() && held >= stream->length.load()); },
                                             10000))
                << "the decoder stopped at " << (double) heldFrom (rig.engine.mediaPosition.load()) / rate << " s";
            if (stream->length.load() == guess)
                waitForTheDecoderToRest();
            rig.render (512);
        }
    };

    // The decoder reads a ring's worth ahead of the start, then of a seek to the guessed end;
    // back at the start it reads the ring's front again, its last read before the idle check
    // far below what it read ahead.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return heldFrom (0) >= SongStream::fillAheadFrames; },
                                     20000));
    ASSERT_TRUE (rig.player.seekToSeconds (1000.0));
    rig.render (512);
    ASSERT_EQ (stream->readPosition.load(), guess - 1);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return heldFrom (guess - 1) >= guess - 1 + SongStream::fillAheadFrames; },
                                     20000));
    const int64_t oldEnd = heldFrom (guess - 1);
    ASSERT_TRUE (rig.player.seekToSeconds (0.0));
    rig.render (512);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return heldFrom (0) > 0; },
                                     20000));
    ASSERT_EQ (stream->length.load(), guess) << "nothing is published before the idle check";
    // The idle check is due from now on: it comes once the decoder has filled the ring again.
    clock->ms.store (3001.0);

    rig.player.playLoadedSong();
    ASSERT_TRUE (rig.engine.mediaPlaying.load());
    playTo ((int64_t) (4.0 * rate));
    EXPECT_GE (stream->length.load(), oldEnd) << "what was read ahead is forgotten";
    ASSERT_TRUE (rig.player.seekToSeconds ((double) (oldEnd - 1) / rate));
    EXPECT_NEAR ((double) rig.engine.mediaPosition.load(), (double) (oldEnd - 1), 1.0) << "the seek forward to the old end";
    playTo (std::numeric_limits<int64_t>::max());
    EXPECT_NEAR ((double) stream->length.load() / rate, 30.0, 0.1);
    EXPECT_NEAR ((double) rig.engine.mediaPosition.load() / rate, 30.0, 0.1);
    EXPECT_TRUE (stream->lengthSettled.load());
}

// A WAV whose header gives sizes of 0xFFFFFFFF (a pipe) or 0 (never finished) played for hours,
// or not at all: it plays the audio the file holds and ends there.
TEST (PlayerStream, aWavWhoseHeaderLiesAboutItsSizesPlaysToTheEndOfItsData)
{
    TempFolder temp;
    const auto pipe = temp.file ("pipe.wav");
    ASSERT_TRUE (makePipeWav (pipe, 1000.0, 44100, 2, 3.0));
    const auto unfinished = temp.file ("unfinished.wav");
    ASSERT_TRUE (pipe.copyFileTo (unfinished));
    {
        // The data size (the last field before the audio, after ffmpeg's LIST chunk) set to 0.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (unfinished.loadFileAsData (bytes));
        const auto at = (int) std::string_view (static_cast<const char*> (bytes.getData()), 200).find ("data");
        ASSERT_GT (at, 0);
        std::memset (static_cast<char*> (bytes.getData()) + at + 4, 0, 4);
        ASSERT_TRUE (unfinished.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    for (const auto& file : { pipe, unfinished })
    {
        SCOPED_TRACE (file.getFileName());
        MediaRig rig;
        rig.player.startStream (file.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        ASSERT_FALSE (rig.stream()->failed.load());
        EXPECT_EQ (rig.stream()->length.load(), 3 * 44100);
        EXPECT_TRUE (rig.stream()->lengthSettled.load());
        EXPECT_EQ (rig.plays, 1);
        // The whole song decoded first: a block the decoder left short on a slow machine is
        // dropped from what is kept, with the frames it did play.
        ASSERT_TRUE (rig.waitFilled());
        std::vector<float> left;
        left.reserve (200000);
        rig.playToEnd (&left, nullptr, 2000);
        EXPECT_FALSE (rig.engine.mediaPlaying.load()) << "still playing after " << left.size() / 48000.0 << " s";
        EXPECT_EQ (rig.engine.mediaPosition.load(), 3 * 44100 - 1);
        EXPECT_NEAR ((double) left.size(), 3.0 * 48000.0, 600.0);
    }
}

// A file cut short under a header that counts the whole (FLAC's STREAMINFO, AIFF's COMM, an M4A's
// sample table written first) showed the whole's length from the open and played silence to it
// (FLAC, AIFF) or until the end was met (M4A): in every format the length at the open is what
// decodes, and the song ends there with sound to its last block.
TEST (PlayerStream, aSongCutShortHasTheLengthThatDecodesFromTheOpenAndEndsThere)
{
    TempFolder temp;
    const auto source = temp.file ("source.wav");
    ASSERT_TRUE (makeTone (source, 1000.0, 44100, 2, 6.0, { "-c:a", "pcm_s16le" }));
    int made = 0;
    for (const auto& format : songFormats())
    {
        SCOPED_TRACE (format.name);
        const auto whole = temp.file ("whole" + juce::String (made) + "." + format.extension);
        ASSERT_TRUE (encodeSong (source, format, whole));
        const auto cut = cutAt (whole, temp.file ("cut" + juce::String (made++) + "." + format.extension), 0.5);
        const auto truth = (double) referenceDecode (cut, temp).size() / 2.0;

        MediaRig rig;
        rig.player.startStream (cut.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        ASSERT_FALSE (rig.stream()->failed.load());
        const double rate = rig.stream()->rate.load();
        ASSERT_LT (truth / rate, 4.0) << "the fixture is not cut short";
        EXPECT_NEAR ((double) rig.stream()->length.load(), truth, format.toleranceFrames);

        ASSERT_TRUE (rig.waitFilled());
        std::vector<float> left;
        left.reserve (300000);
        rig.playToEnd (&left, nullptr, 4000);
        EXPECT_FALSE (rig.engine.mediaPlaying.load()) << "still playing after " << left.size() / 48000.0 << " s";
        EXPECT_NEAR ((double) rig.engine.mediaPosition.load(), truth - 1.0, format.toleranceFrames + 1.0);
        const double tolerance48k = (format.toleranceFrames + 600.0) * 48000.0 / rate;
        EXPECT_NEAR ((double) left.size(), truth * 48000.0 / rate, tolerance48k);
        ASSERT_GT (left.size(), 8192u);
        EXPECT_NEAR (testkit::rmsDb ({ left.data() + left.size() - 4096, 2048 }), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 1.0)
            << "the last block is not the tone";
    }
}

// A song that no source opens was counted as played when it was started.
TEST (PlayerStream, aStartThatFailsCountsNoPlay)
{
    TempFolder temp;
    const auto bad = temp.file ("bad.wav");
    ASSERT_TRUE (bad.replaceWithText ("RIFF and nothing a reader takes"));
    MediaRig rig;
    rig.player.startStream (bad.getFullPathName(), true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_TRUE (rig.stream()->failed.load());
    EXPECT_EQ (rig.plays, 0);

    // Mended and started again, it counts.
    ASSERT_TRUE (makeTone (bad, 1000.0, 44100, 1, 0.5, { "-c:a", "pcm_s16le" }));
    rig.player.startStream (bad.getFullPathName(), true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_FALSE (rig.stream()->failed.load());
    EXPECT_EQ (rig.plays, 1);
}

// Resuming after a pause counted as one more play.
TEST (PlayerStream, aPlayIsCountedPerStartNotPerResume)
{
    SongStream::Options options;
    options.openSource = [] (const juce::String&)
    { return std::make_unique<RampSource> (24000, 24000, true); };
    MediaRig rig (48000.0, options);
    rig.player.startStream ("/ramp", true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_EQ (rig.plays, 1);
    ASSERT_TRUE (rig.waitFilled());
    for (int i = 0; i < 10; ++i)
        rig.render (512);

    rig.engine.mediaPlaying.store (false); // paused
    rig.player.playLoadedSong();
    EXPECT_EQ (rig.plays, 1) << "a resume is no new play";
    rig.player.startStream ("/ramp", true);
    EXPECT_EQ (rig.plays, 1) << "the playing song asked for again goes on";

    rig.playToEnd (nullptr, nullptr);
    rig.player.playLoadedSong();
    EXPECT_EQ (rig.plays, 2) << "played again from its end";
    rig.player.startStream ("/other", true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_EQ (rig.plays, 3) << "another song";
}

TEST (PlayerStream, seeksLandOnTheLastFrameAndDoNothingBeforeTheLengthIsKnown)
{
    auto gate = std::make_shared<std::atomic<bool>> (false);
    SongStream::Options options;
    options.openSource = [gate] (const juce::String&)
    {
        while (! gate->load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return std::make_unique<RampSource> (50000, 50000, true);
    };
    MediaRig rig (48000.0, options);
    rig.player.startStream ("/ramp", false);
    EXPECT_EQ (rig.stream()->length.load(), -1);
    EXPECT_FALSE (rig.player.seekToSeconds (0.5));
    EXPECT_EQ (rig.engine.seekRequest.load(), -1);
    rig.engine.seekRequest.store (100);
    rig.render (256);
    EXPECT_EQ (rig.stream()->readPosition.load(), 0);

    gate->store (true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_TRUE (rig.player.seekToSeconds (100.0));
    EXPECT_EQ (rig.engine.seekRequest.load(), 49999);
    EXPECT_EQ (rig.engine.mediaPosition.load(), 49999);
    rig.engine.seekRequest.store (1 << 30);
    rig.render (256);
    EXPECT_EQ (rig.stream()->readPosition.load(), 49999);

    // Play at the end starts again from frame 0.
    rig.engine.mediaPosition.store (49998);
    rig.player.playLoadedSong();
    EXPECT_EQ (rig.engine.seekRequest.load(), 0);
    EXPECT_TRUE (rig.engine.mediaPlaying.load());
}

TEST (PlayerStream, theLoadedHealthySongKeepsItsStreamAndAFailedOneIsBuiltAgain)
{
    TempFolder temp;
    const auto file = temp.file ("tone.wav");
    ASSERT_TRUE (makeTone (file, 440.0, 48000, 2, 1.0, { "-c:a", "pcm_s16le" }));
    MediaRig rig;
    rig.player.startStream (file.getFullPathName(), false);
    ASSERT_TRUE (rig.waitOpen());
    auto* first = rig.stream();
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return first->chunks[0].length.load() > 0; }));
    const auto generation = first->chunks[0].generation.load();
    rig.player.startStream (file.getFullPathName(), true);
    EXPECT_EQ (rig.stream(), first);
    EXPECT_EQ (first->chunks[0].generation.load(), generation);
    EXPECT_TRUE (rig.engine.mediaPlaying.load());
    EXPECT_TRUE (rig.player.isCurrentSongLoaded());
    // Paths compare exactly: "TONE.wav" beside "tone.wav" is another file here.
    const auto stream = rig.player.streamSong;
    rig.player.streamSong = stream.replace ("tone.wav", "TONE.wav");
    EXPECT_FALSE (rig.player.isCurrentSongLoaded());
    rig.player.streamSong = stream;

    const auto bad = temp.file ("bad.mp3");
    bad.replaceWithText ("not audio at all");
    rig.player.startStream (bad.getFullPathName(), true);
    ASSERT_TRUE (rig.waitOpen());
    auto* failed = rig.stream();
    EXPECT_TRUE (failed->failed.load());
    EXPECT_EQ (failed->length.load(), -1);
    std::vector<float> left;
    rig.render (512, &left);
    EXPECT_EQ (testkit::peak (left), 0.0); // a failed stream stays silent
    rig.player.startStream (bad.getFullPathName(), false);
    EXPECT_NE (rig.stream(), failed);
}

TEST (PlayerStream, everyFormatPlaysThroughTheMediaInputAndAVideoWithoutAudioPlaysSilence)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        juce::StringArray args;
        const char* reader;
    };
    const std::vector<Case> cases {
        { "a.wav", { "-c:a", "pcm_s16le" }, "WAV file" },
        { "a.flac", { "-c:a", "flac", "-sample_fmt", "s32" }, "FLAC file" },
        { "a.mp3", { "-c:a", "libmp3lame" }, "decoder" },
        { "a.m4a", { "-c:a", "aac" }, "decoder" },
        { "a.opus", { "-c:a", "libopus" }, "decoder" },
        { "a.caf", { "-c:a", "alac" }, "decoder" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.file (c.name);
        ASSERT_TRUE (makeTone (file, 1000.0, 48000, 2, 1.0, c.args));
        MediaRig rig;
        rig.player.startStream (file.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        EXPECT_TRUE (rig.stream()->readerName().startsWith (c.reader)) << rig.stream()->readerName();
        std::vector<float> left;
        rig.playToEnd (&left, nullptr);
        ASSERT_GT (left.size(), 40000u);
        EXPECT_NEAR (testkit::fftPeakFrequency ({ left.data() + 8000, 16384 }, 48000.0), 1000.0, 3.0);
    }

    // A movie's audio plays through the decoder.
    const auto movie = temp.file ("movie.mp4");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                           "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                           "-c:a", "aac", "-shortest", movie.getFullPathName() }));
    {
        MediaRig rig;
        rig.player.startStream (movie.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        EXPECT_TRUE (rig.stream()->readerName().startsWith ("decoder")) << rig.stream()->readerName();
        EXPECT_EQ (rig.stream()->rate.load(), 44100.0);
        std::vector<float> left;
        rig.playToEnd (&left, nullptr);
        ASSERT_GT (left.size(), 60000u);
        EXPECT_NEAR (testkit::fftPeakFrequency ({ left.data() + 8000, 32768 }, 48000.0), 1000.0, 3.0);
    }

    const auto video = temp.file ("video.mp4");
    ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-preset", "ultrafast", video.getFullPathName() }));
    EXPECT_NEAR (mp4DurationSeconds (video), 2.0, 0.05);
    MediaRig rig;
    rig.player.startStream (video.getFullPathName(), true);
    ASSERT_TRUE (rig.waitOpen());
    EXPECT_EQ (rig.stream()->readerName(), "silent video");
    EXPECT_EQ (rig.stream()->rate.load(), 48000.0);
    EXPECT_EQ (rig.stream()->length.load(), (int64_t) (mp4DurationSeconds (video) * 48000.0));
}

// ---- the decoder thread and stream retirement (real threads; these run under TSan) ----

TEST (PlayerThreads, startingAnotherSongWhileTheOldDecoderSleepsReturnsAtOnceAndFreesItLaterOffTheMessageThread)
{
    // The old decoder sleeps in a read until the gate opens (at most 8 s).
    struct Flags
    {
        std::atomic<bool> slow { true }, reading { false }, gate { false };
    };
    auto flags = std::make_shared<Flags>();
    struct SlowSource : RampSource
    {
        explicit SlowSource (std::shared_ptr<Flags> f) : RampSource (1 << 20, 1 << 20, true), flags (std::move (f)) {}
        int read (int64_t start, float* left, float* right, int n) override
        {
            if (flags->slow.load())
            {
                flags->reading.store (true);
                for (int i = 0; i < 8000 && ! flags->gate.load(); ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            return RampSource::read (start, left, right, n);
        }
        std::shared_ptr<Flags> flags;
    };
    SongStream::Options options;
    options.openSource = [=] (const juce::String& path) -> std::unique_ptr<StreamSource>
    {
        if (path == "/slow")
            return std::make_unique<SlowSource> (flags);
        return std::make_unique<RampSource> (48000, 48000, true);
    };
    MediaRig rig (48000.0, options);
    const int liveBefore = RetroPlayer::liveRetirements();
    rig.player.startStream ("/slow", true);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return flags->reading.load(); }));
    std::weak_ptr<PlayerStream> old = rig.engine.streamHolder;

    // The audio thread keeps reading while the message thread swaps the stream.
    std::thread audio ([&]
                       {
                           for (int i = 0; i < 200; ++i)
                               rig.render (256); });
    const auto started = std::chrono::steady_clock::now();
    rig.player.startStream ("/fast", true);
    const auto took = std::chrono::steady_clock::now() - started;
    audio.join();
    // Far below the old decoder's 8 s sleep: the call never waited for it (a loaded machine
    // under a sanitizer may still take a few hundred milliseconds to open the new song).
    EXPECT_LT (millis (took), 2000.0);
    EXPECT_EQ (RetroPlayer::liveRetirements(), liveBefore + 1);

    // Kept for 3000 ms: the audio thread may still read it.
    testkit::pumpUntil ([]
                        { return false; },
                        2800);
    EXPECT_FALSE (old.expired());
    // Then released on a thread of its own: its destructor waits for the
    // sleeping decoder while this (the message) thread runs on.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return old.expired(); },
                                     1000));
    testkit::pumpUntil ([]
                        { return false; },
                        200);
    EXPECT_EQ (RetroPlayer::liveRetirements(), liveBefore + 1);
    flags->gate.store (true);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return RetroPlayer::liveRetirements() == liveBefore; },
                                     3000));
    EXPECT_TRUE (rig.waitOpen());
    EXPECT_FALSE (rig.stream()->failed.load());
}

TEST (PlayerThreads, atExitTheWaitingRetirementsAreFreedAtOnceAndWaitedFor)
{
    SongStream::Options options;
    options.openSource = [] (const juce::String&)
    { return std::make_unique<RampSource> (1 << 20, 1 << 20, true); };
    auto stream = std::make_shared<SongStream> ("/ramp", options);
    stream->start();
    std::weak_ptr<PlayerStream> weak = stream;
    const int liveBefore = RetroPlayer::liveRetirements();
    RetroPlayer::keepAlive (nullptr, std::move (stream));
    auto take = std::make_shared<RetroRecorder::Take>();
    std::weak_ptr<const RetroRecorder::Take> weakTake = take;
    RetroPlayer::keepAlive (std::move (take), nullptr);
    EXPECT_EQ (RetroPlayer::liveRetirements(), liveBefore + 2);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE (RetroPlayer::finishRetirements (5000));
    EXPECT_LT (millis (std::chrono::steady_clock::now() - started), 1000.0);
    EXPECT_TRUE (weak.expired());
    EXPECT_TRUE (weakTake.expired());
    EXPECT_EQ (RetroPlayer::liveRetirements(), 0);
    // The timers that still fire later find nothing left to free.
    testkit::pumpUntil ([]
                        { return false; },
                        3100);
    EXPECT_EQ (RetroPlayer::liveRetirements(), 0);
}

TEST (PlayerStream, aFileOfThreeChannelsPlaysItsFirstTwoAndAnUnusableSourceFails)
{
    TempFolder temp;
    for (const char* name : { "three.wav", "three.caf" })
    {
        SCOPED_TRACE (name);
        const auto file = temp.file (name);
        ASSERT_TRUE (ffmpeg ({ "-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*500*t)|0.5*sin(2*PI*1500*t)|0.5*sin(2*PI*3000*t):s=48000:d=1",
                               "-c:a", juce::String (name).endsWith ("wav") ? "pcm_s16le" : "alac", file.getFullPathName() }));
        MediaRig rig;
        rig.player.startStream (file.getFullPathName(), true);
        ASSERT_TRUE (rig.waitOpen());
        ASSERT_TRUE (rig.waitFilled());
        std::vector<float> left, right;
        rig.playToEnd (&left, &right);
        ASSERT_GT (left.size(), 30000u);
        EXPECT_NEAR (testkit::fftPeakFrequency ({ left.data() + 4000, 16384 }, 48000.0), 500.0, 3.0);
        EXPECT_NEAR (testkit::fftPeakFrequency ({ right.data() + 4000, 16384 }, 48000.0), 1500.0, 3.0);
    }

    for (const double rate : { std::nan (""), 0.0, -44100.0, std::numeric_limits<double>::infinity() })
    {
        SongStream::Options options;
        options.openSource = [rate] (const juce::String&)
        {
            auto s = std::make_unique<RampSource> (1000, 1000, true);
            s->rate = rate;
            return s;
        };
        MediaRig rig (48000.0, options);
        rig.player.startStream ("/ramp", true);
        ASSERT_TRUE (rig.waitOpen());
        EXPECT_TRUE (rig.stream()->failed.load()) << rate;
        EXPECT_EQ (rig.stream()->length.load(), -1);
    }
}
