#include "platform/media/MediaAudioFormat.h"

#include "platform/RegularFile.h"
#include "platform/media/AiffSizes.h"
#include "platform/media/FlacFrameScan.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/WavSizes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::media
{
namespace
{
const juce::StringArray decoderExtensions { ".mp3", ".m4a", ".aac", ".mp4", ".mov", ".m4v", ".caf", ".opus" };

class MediaAudioReader : public juce::AudioFormatReader
{
public:
    MediaAudioReader (juce::InputStream* source, std::unique_ptr<MediaDecoder> d)
        : juce::AudioFormatReader (source, "Media decoder"), decoder (std::move (d))
    {
        sampleRate = decoder->getSampleRate();
        numChannels = (unsigned int) decoder->getNumChannels();
        lengthInSamples = decoder->getLengthFrames();
        bitsPerSample = 32;
        usesFloatingPointData = true;
        const auto& tags = decoder->getTags();
        for (const char* key : { "title", "artist", "album", "genre" })
            if (tags.containsKey (key))
                metadataValues.set (key, tags[key]);
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        const int channels = (int) numChannels;
        int done = 0;
        if (startSampleInFile < 0)
        {
            done = (int) std::min<juce::int64> (numSamples, -startSampleInFile);
            clear (destChannels, numDestChannels, startOffsetInDestBuffer, done);
        }
        while (done < numSamples)
        {
            const int want = std::min (numSamples - done, blockFrames);
            interleaved.resize ((size_t) blockFrames * (size_t) channels);
            const int got = decoder->read (startSampleInFile + done, interleaved.data(), want);
            for (int c = 0; c < numDestChannels; ++c)
            {
                auto* dest = reinterpret_cast<float*> (destChannels[c]);
                if (dest == nullptr)
                    continue;
                dest += startOffsetInDestBuffer + done;
                if (c < channels)
                    for (int i = 0; i < got; ++i)
                        dest[i] = interleaved[(size_t) i * (size_t) channels + (size_t) c];
                else
                    std::fill (dest, dest + got, 0.0f);
            }
            done += got;
            if (got < want)
                break;
        }
        // Past the end of the audio the reader gives silence, as JUCE's do.
        clear (destChannels, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
        return true;
    }

private:
    static void clear (int* const* destChannels, int numDestChannels, int offset, int n)
    {
        if (n <= 0)
            return;
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::fill_n (reinterpret_cast<float*> (destChannels[c]) + offset, n, 0.0f);
    }

    static constexpr int blockFrames = 4096;
    std::unique_ptr<MediaDecoder> decoder;
    std::vector<float> interleaved;
};

/** A FLAC or AIFF reader's length cut to the audio file holds: a file cut short keeps the header
    of the whole (STREAMINFO's count, COMM's frames), and the reader would give the rest as
    silence. A bounded read of the file's chunk headers or of its last frames. */
void trimToHeldAudio (juce::AudioFormatReader& reader, const juce::File& file)
{
    // The names JUCE's FLAC and AIFF readers give themselves.
    const auto format = reader.getFormatName();
    const bool flac = format == "FLAC file", aiff = format == "AIFF file";
    if (! flac && ! aiff)
        return;
    const auto in = platform::openRegularFileStream (file);
    if (in == nullptr)
        return;
    int64_t held = reader.lengthInSamples;
    if (flac)
    {
        if (const auto length = readFlacLength (*in); length.cutShort())
            held = length.heldSamples;
    }
    else if (const auto sizes = readAiffSizes (*in); sizes.found)
    {
        held = sizes.heldFrames ((int64_t) reader.numChannels * (int64_t) (reader.bitsPerSample / 8));
    }
    reader.lengthInSamples = std::min<juce::int64> (reader.lengthInSamples, held);
}
} // namespace

MediaAudioFormat::MediaAudioFormat() : juce::AudioFormat ("Media decoder", decoderExtensions) {}

juce::AudioFormatReader* MediaAudioFormat::createReaderFor (juce::InputStream* source, bool deleteStreamIfOpeningFails)
{
    if (source == nullptr)
        return nullptr;
    juce::String error;
    if (auto decoder = MediaDecoder::open (*source, error))
        return new MediaAudioReader (source, std::move (decoder));
    if (deleteStreamIfOpeningFails)
        delete source;
    return nullptr;
}

void registerPlayerFormats (juce::AudioFormatManager& manager)
{
    // JUCE's basic formats without its MP3 reader: that one takes any stream
    // with a few frame-sync bytes in it (a video without audio plays as
    // noise), keeps the encoder's delay and miscounts MPEG-2 frames. MP3 is
    // the decoder's.
    manager.registerFormat (new MediaAudioFormat(), false);
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

juce::AudioFormatReader* openAudioReader (juce::AudioFormatManager& manager, const juce::File& file)
{
    // A WAV file is read for what it holds, whatever its header says of its sizes.
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        if (auto* wav = dynamic_cast<juce::WavAudioFormat*> (manager.getKnownFormat (i)); wav != nullptr && wav->canHandleFile (file))
            return createWavReader (*wav, platform::openRegularFileStream (file));

    // The manager would open the path with a stream that blocks on a named pipe.
    if (auto* reader = platform::createReaderForRegularFile (manager, file))
    {
        trimToHeldAudio (*reader, file);
        if (file.hasFileExtension ("flac") && reader->metadataValues.getAllKeys().isEmpty())
        {
            const auto tags = readMediaTags (file);
            for (const char* key : { "title", "artist", "album", "genre" })
                if (tags.containsKey (key))
                    reader->metadataValues.set (key, tags[key]);
        }
        return reader;
    }
    if (! file.hasFileExtension ("mp4;mov;m4v"))
        return nullptr;
    auto stream = platform::openRegularFileStream (file);
    if (stream == nullptr)
        return nullptr;
    const auto start = stream->getPosition();
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
    {
        if (auto* reader = manager.getKnownFormat (i)->createReaderFor (stream.get(), false))
        {
            stream.release(); // the reader owns it now
            return reader;
        }
        stream->setPosition (start);
    }
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> openSongReader (const juce::File& file, juce::String& whyNot)
{
    juce::AudioFormatManager manager;
    registerPlayerFormats (manager);
    return openSongReader (manager, file, whyNot);
}

std::unique_ptr<juce::AudioFormatReader> openSongReader (juce::AudioFormatManager& manager, const juce::File& file, juce::String& whyNot)
{
    whyNot = {};
    // A path the framework kept as it came (a home this machine does not know) would be looked
    // for below the working folder.
    if (! file.getFullPathName().startsWithChar ('/') || ! file.existsAsFile())
    {
        whyNot = "The file is not there.";
        return nullptr;
    }
    if (platform::openRegularFileStream (file) == nullptr)
    {
        whyNot = "The file could not be opened.";
        return nullptr;
    }
    if (file.getSize() == 0)
    {
        whyNot = "The file is empty.";
        return nullptr;
    }
    std::unique_ptr<juce::AudioFormatReader> reader (openAudioReader (manager, file));
    if (reader == nullptr)
    {
        whyNot = "The file holds no audio in a format Zantu Mix reads.";
        return nullptr;
    }
    if (! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0 || reader->numChannels < 1 || reader->lengthInSamples <= 0)
    {
        whyNot = "The file holds no audio.";
        return nullptr;
    }
    return reader;
}
} // namespace platform::media
