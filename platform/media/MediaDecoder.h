#pragma once

// platform/media (library zantu_platform_media): the program's decoder for
// compressed songs and the audio of videos, on the ffmpeg libraries
// (libavformat, libavcodec, libavutil, libswresample). Only this library links
// them. Base layer: JUCE's audio library only. A decoder is used by one thread
// at a time; different decoders run on different threads at once.
//
// MediaDecoder gives 32-bit float frames at the file's own rate (the
// resampler changes the sample format only), the frame count of the file or
// its best estimate, frame-exact random access (a seek goes back far enough to
// prime the codec, then decodes and drops up to the frame asked for; the
// encoder's delay is removed) and a short read at the real end of the audio.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media
{
/** Longest tag value kept, in characters; longer values are cut. */
constexpr int maxTagCharacters = 1024;

class MediaDecoder
{
public:
    ~MediaDecoder();

    /** Opens the first audio stream of what the input holds (the content is
        probed; the name plays no part). The input is read, never owned: it
        must outlive the decoder. Null with a plain sentence in error when the
        input holds no audio this decoder can play. */
    static std::unique_ptr<MediaDecoder> open (juce::InputStream& input, juce::String& error);

    /** Opens a file; the decoder owns its stream. */
    static std::unique_ptr<MediaDecoder> open (const juce::File& file, juce::String& error);

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    /** Frames of the audio: exact for formats that store it, else an estimate
        from the container's duration; for an MP3, MP4 or CAF file cut short,
        the frames left before the cut. Never negative. */
    int64_t getLengthFrames() const noexcept { return lengthFrames; }
    /** "title", "artist", "album", "genre" (those the file holds), each at most
        maxTagCharacters long, plus "codec" and "container". */
    const juce::StringPairArray& getTags() const noexcept { return tags; }

    /** Decodes up to numFrames frames from frame start into dest (interleaved,
        getNumChannels() floats per frame). Returns the frames written: fewer
        than asked only at the end of the audio or when the data stops being
        decodable. A start other than the frame after the last read seeks.
        Samples are finite: what a damaged stream decodes to otherwise is 0. */
    int read (int64_t start, float* dest, int numFrames);

    /** The frame the next read continues from without seeking. */
    int64_t getNextFrame() const noexcept { return nextFrame; }

    struct Impl;

private:
    explicit MediaDecoder (std::unique_ptr<Impl>);
    /** read on the audio's own timeline, without the silence that leads it. */
    int readAudio (int64_t start, float* dest, int numFrames);

    std::unique_ptr<Impl> impl;
    double sampleRate = 0.0;
    int numChannels = 0;
    int64_t lengthFrames = 0;
    int64_t nextFrame = 0;
    juce::StringPairArray tags;
};

/** The tags of a file as the decoder reads them, or empty ones. */
juce::StringPairArray readMediaTags (const juce::File& file);
} // namespace platform::media
