#pragma once

// media/player (library zantu_media_player): the player stream that feeds the
// engine's media input, its decoder thread, the retirement of replaced streams
// and the player's start and play steps. Services layer: the engine, the
// decoder of platform/media, media. Threads: the message thread (the player,
// RetroPlayer), one decoder thread per stream, one short thread per retired
// stream; the audio thread only reads the ring (engine/media/MediaInput.cpp).
//
// A SongStream is the engine's PlayerStream (the ring of 32 chunks, length,
// rate, play head) with the song's path, the failed flag and the decoder
// thread. The decoder opens the first usable source (the media decoder, JUCE's
// readers, the audio stream of a video, or silence for a video without
// audio), publishes rate and length, then keeps the chunks ahead of the play
// head filled, correcting the length at the real end of the audio or, once,
// 3001 ms after opening.

#include "engine/media/PlayerStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace PlayerLib
{
/** One opened song as the decoder thread reads it. Decoder thread only. */
class StreamSource
{
public:
    virtual ~StreamSource() = default;

    /** Decodes n frames from frame start into left and right (the first two
        channels; a mono source gives the same on both). Returns the frames
        obtained: fewer than n at the real end of the audio. */
    virtual int read (int64_t start, float* left, float* right, int n) = 0;

    /** The frame count as best known after a while (the idle check); 0 or
        below when unknown. */
    virtual int64_t settledLength() { return frames; }

    double rate = 0.0;
    int64_t frames = 0;
    /** False while frames may be an estimate (it is checked later). */
    bool lengthConfirmed = true;
    juce::String readerName;
};

/** The sources of a song in order: the media decoder (for the formats it
    takes), JUCE's readers (registerPlayerFormats), the audio stream of an
    MP4/MOV/M4V offered to every format, silence of the video's length. The
    first with a finite rate above 0, at least one channel and a frame count
    above 0 wins. Null when none can play the file. */
std::unique_ptr<StreamSource> openSongSource (const juce::File& file);

struct SongStream;
} // namespace PlayerLib

/** The decoder thread "Zantu Mix player stream" of one player stream. */
class PlayerStream::Producer : public juce::Thread
{
public:
    explicit Producer (PlayerLib::SongStream& s);
    ~Producer() override;
    void run() override;

private:
    void fillLoop (PlayerLib::StreamSource& source, double openedMs);

    PlayerLib::SongStream& stream;
    std::vector<float> scratchLeft, scratchRight;
};

namespace PlayerLib
{
struct SongStream : PlayerStream
{
    /** How a stream opens its song and tells time (tests give their own). */
    struct Options
    {
        std::function<std::unique_ptr<StreamSource> (const juce::String& path)> openSource;
        /** Milliseconds of a monotonic clock. */
        std::function<double()> clockMs;
    };

    static constexpr int framesPerChunk = 16384;
    static constexpr int64_t fillAheadFrames = 31 * (int64_t) framesPerChunk;
    static constexpr int64_t farAheadFrames = 32 * (int64_t) framesPerChunk;
    static constexpr double lengthCheckDelayMs = 3001.0;

    /** Makes the stream with its ring allocated; the decoder starts with start(). */
    explicit SongStream (juce::String path, Options options = {});
    /** Stops the decoder (waiting for it without a time limit) before the ring goes. */
    ~SongStream() override;

    /** Starts the decoder thread at high priority. */
    void start();

    /** The source's name once the decoder has opened the song, else empty. */
    juce::String readerName() const;

    const juce::String path;
    /** Set by the decoder when no source could open the file. */
    std::atomic<bool> failed { false };
    /** Set by the decoder once length is the audio's true length: the source's own, or the end
        of the audio reached (past an estimate that was too short, or before one too long). */
    std::atomic<bool> lengthSettled { false };
    const Options options;
    Producer producer;

private:
    friend class PlayerStream::Producer;
    mutable juce::CriticalSection nameLock;
    juce::String openedReader;
};
} // namespace PlayerLib
