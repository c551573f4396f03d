#pragma once

// WAV files whose header lies about its sizes: a RIFF or data size of 0xFFFFFFFF (what a
// program writing to a pipe, or a recorder that has not finished, leaves), a data size of 0 (a
// header never finished) or a data chunk that runs past the end of the file. The audio is what
// the file holds: the data chunk ends where the file does. Any thread; a stream is used by one
// thread at a time.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

namespace platform::media
{
/** What the header of a RIFF WAVE stream says and what the stream holds. */
struct WavSizes
{
    /** True for a RIFF WAVE stream whose data chunk was found. */
    bool found = false;
    /** Offset of the data chunk's first audio byte. */
    int64_t dataStart = 0;
    /** The data size the header gives, and the bytes of audio the stream really holds from
        dataStart (the header's size unless that is 0, 0xFFFFFFFF or past the end). */
    int64_t declaredDataBytes = 0, realDataBytes = 0;
    /** The RIFF size the header gives. */
    int64_t declaredRiffBytes = 0;
    /** Bytes per frame from the format chunk (0 when it was not seen before the data). */
    int blockAlign = 0;

    /** True when the header's data size is not what the stream holds. */
    bool lies() const { return found && declaredDataBytes != realDataBytes; }
};

/** Reads the chunk headers of in (from its start; the position is left anywhere). */
WavSizes readWavSizes (juce::InputStream& in);

/** A reader of the WAV stream in through format (JUCE's WAV format), owning in, or null. A
    header whose sizes lie is read as if it gave the sizes the stream holds, so the reader's
    length is the audio the file holds. */
juce::AudioFormatReader* createWavReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> in);
} // namespace platform::media
