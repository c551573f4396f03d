#pragma once

// MediaAudioFormat: the decoder of platform/media as a JUCE audio format, so
// that every format manager of the media code reads MP3, M4A/AAC, CAF, the
// audio of MP4/MOV/M4V videos and Opus through it. Readers fill
// metadataValues with "title", "artist", "album" and "genre". Read-only (no
// writer). A reader is used by one thread at a time.

#include <juce_audio_formats/juce_audio_formats.h>

namespace platform::media
{
class MediaAudioFormat : public juce::AudioFormat
{
public:
    MediaAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    /** A reader of what the stream holds (probed, whatever its name), owning
        the stream; or null, deleting the stream only when told to. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;
};

/** Registers the program's readers in manager: MediaAudioFormat first, then
    JUCE's WAV (the default), AIFF, FLAC and Ogg Vorbis formats. MP3 and the
    formats JUCE cannot read go to the decoder. Every format manager of the
    media code is made through this. */
void registerPlayerFormats (juce::AudioFormatManager& manager);

/** A reader for file, owned by the caller, or null: the manager's reader by
    the file's extension; else, for "mp4", "mov" and "m4v" files, the first
    registered format that takes the file's stream. A FLAC reader gets the
    tags the decoder reads (JUCE's FLAC reader reads none). A WAV reader's
    length is the audio the file holds (createWavReader); a FLAC or AIFF
    reader's is cut to the whole frames the file holds when it was cut short
    under a header that counts more (readFlacLength, readAiffSizes). */
juce::AudioFormatReader* openAudioReader (juce::AudioFormatManager& manager, const juce::File& file);

/** The one way songs are opened for reading (the player, the pads, the waveform maker, the tag reader,
    lyrics, mediatool): openAudioReader over the formats registerPlayerFormats gives, so that an MP3's
    length is its frames' (a VBR file without a Xing header too), a WAV's the audio it holds
    (a data size of 0 or 0xFFFFFFFF), and a FLAC, AIFF or MP4 file cut short has the length of
    the audio left in it, not its header's. A reader with a finite rate above 0, a channel and frames;
    else null, with a plain sentence in English in whyNot (translate it where it is shown). Any
    thread. */
std::unique_ptr<juce::AudioFormatReader> openSongReader (const juce::File& file, juce::String& whyNot);

/** openSongReader over manager, which registerPlayerFormats filled: for a thread that reads many
    songs (the waveform maker's workers, the tag reader) and keeps one manager for all of them. */
std::unique_ptr<juce::AudioFormatReader> openSongReader (juce::AudioFormatManager& manager, const juce::File& file, juce::String& whyNot);
} // namespace platform::media
