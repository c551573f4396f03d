#include "media/player/SongStream.h"

#include "media/Mp4Duration.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlayerLib
{
/** The decoder's wait when there is nothing to decode (a notify cuts it short). */
constexpr int idleWaitMs = 5;

namespace
{
constexpr double silentVideoRate = 48000.0;
const char* const videoExtensions = "mp4;mov;m4v";
const char* const decoderExtensions = "mp3;m4a;aac;mp4;mov;m4v;caf;opus";

bool usableFormat (double rate, int64_t frames, int channels)
{
    return std::isfinite (rate) && rate > 0.0 && frames > 0 && channels > 0;
}

/** The media decoder: frames may be an estimate. The reads tell the true length as they go:
    the furthest frame decoded, and the end once a read comes back short. */
class DecoderSource : public StreamSource
{
public:
    explicit DecoderSource (std::unique_ptr<platform::media::MediaDecoder> d) : decoder (std::move (d))
    {
        rate = decoder->getSampleRate();
        frames = decoder->getLengthFrames();
        channels = decoder->getNumChannels();
        lengthConfirmed = false;
        readerName = "decoder " + decoder->getTags()["codec"];
    }

    int read (int64_t start, float* left, float* right, int n) override
    {
        interleaved.resize ((size_t) n * (size_t) channels);
        const int got = std::clamp (decoder->read (start, interleaved.data(), n), 0, n);
        furthest = std::max (furthest, start + got);
        if (got < n && n > 0)
            endFrame = start + got;
        for (int i = 0; i < got; ++i)
        {
            const float* frame = interleaved.data() + (size_t) i * (size_t) channels;
            left[i] = frame[0];
            right[i] = channels > 1 ? frame[1] : frame[0];
        }
        return got;
    }

    /** The end of the audio when a read has met it, else the longer of the estimate and what
        was decoded. */
    int64_t settledLength() override { return endFrame >= 0 ? endFrame : std::max (frames, furthest); }

private:
    std::unique_ptr<platform::media::MediaDecoder> decoder;
    std::vector<float> interleaved;
    int channels = 1;
    int64_t furthest = 0, endFrame = -1;
};

/** A JUCE reader: its length is exact (a WAV's is what the file holds), and the audio ends
    there: a read past it comes back short, though the reader itself would give silence. */
class ReaderSource : public StreamSource
{
public:
    explicit ReaderSource (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r))
    {
        rate = reader->sampleRate;
        frames = reader->lengthInSamples;
        mono = reader->numChannels < 2;
        readerName = reader->getFormatName();
    }

    int read (int64_t start, float* left, float* right, int n) override
    {
        n = (int) std::clamp<int64_t> (frames - start, 0, n);
        float* const channels[2] = { left, right };
        if (n > 0 && ! reader->read (channels, mono ? 1 : 2, start, n))
        {
            std::fill_n (left, n, 0.0f);
            std::fill_n (right, n, 0.0f);
        }
        if (mono)
            std::copy_n (left, n, right);
        return n;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool mono = false;
};

/** The silence of a video whose audio no reader plays. */
class SilentSource : public StreamSource
{
public:
    explicit SilentSource (int64_t length)
    {
        rate = silentVideoRate;
        frames = length;
        readerName = "silent video";
    }

    int read (int64_t start, float* left, float* right, int n) override
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        return (int) std::clamp<int64_t> (frames - start, 0, n);
    }
};
} // namespace

std::unique_ptr<StreamSource> openSongSource (const juce::File& file)
{
    // A path the framework kept as it came (a home this machine does not know) would be looked
    // for below the working folder.
    if (! file.getFullPathName().startsWithChar ('/') || ! file.existsAsFile())
        return nullptr;

    if (file.hasFileExtension (decoderExtensions))
    {
        juce::String error;
        if (auto decoder = platform::media::MediaDecoder::open (file, error))
            if (usableFormat (decoder->getSampleRate(), decoder->getLengthFrames(), decoder->getNumChannels()))
                return std::make_unique<DecoderSource> (std::move (decoder));
    }

    juce::String whyNot;
    if (auto reader = platform::media::openSongReader (file, whyNot))
        return std::make_unique<ReaderSource> (std::move (reader));

    if (file.hasFileExtension (videoExtensions))
        if (const double seconds = mp4DurationSeconds (file); seconds > 0.0)
            if (const auto frames = (int64_t) (seconds * silentVideoRate); frames > 0)
                return std::make_unique<SilentSource> (frames);
    return nullptr;
}

SongStream::SongStream (juce::String songPath, Options o)
    : path (std::move (songPath)), options (std::move (o)), producer (*this)
{
    length.store (-1);
    rate.store (0.0);
    for (auto& chunk : chunks)
    {
        chunk.left.assign ((size_t) framesPerChunk, 0.0f);
        chunk.right.assign ((size_t) framesPerChunk, 0.0f);
    }
}

SongStream::~SongStream()
{
    producer.stopThread (-1);
}

void SongStream::start()
{
    producer.startThread (juce::Thread::Priority::high);
}

juce::String SongStream::readerName() const
{
    const juce::ScopedLock sl (nameLock);
    return openedReader;
}
} // namespace PlayerLib

PlayerStream::Producer::Producer (PlayerLib::SongStream& s)
    : juce::Thread ("Zantu Mix player stream"), stream (s)
{
}

PlayerStream::Producer::~Producer()
{
    stopThread (-1);
}

void PlayerStream::Producer::run()
{
    using namespace PlayerLib;
    const auto& options = stream.options;
    std::unique_ptr<StreamSource> source;
    if (options.openSource)
        source = options.openSource (stream.path);
    else if (juce::File::isAbsolutePath (stream.path))
        source = openSongSource (juce::File (stream.path));

    // A rate that is not a finite positive number, or no frames, refuses the source.
    if (source == nullptr || ! std::isfinite (source->rate) || source->rate <= 0.0 || source->frames <= 0)
    {
        stream.failed.store (true);
        return;
    }
    {
        const juce::ScopedLock sl (stream.nameLock);
        stream.openedReader = source->readerName;
    }
    stream.rate.store (source->rate);
    stream.length.store (source->frames);
    stream.lengthSettled.store (source->lengthConfirmed);
    const double openedMs = options.clockMs ? options.clockMs() : juce::Time::getMillisecondCounterHiRes();
    scratchLeft.assign ((size_t) SongStream::framesPerChunk, 0.0f);
    scratchRight.assign ((size_t) SongStream::framesPerChunk, 0.0f);
    fillLoop (*source, openedMs);
}

void PlayerStream::Producer::fillLoop (PlayerLib::StreamSource& source, double openedMs)
{
    using PlayerLib::SongStream;
    const auto nowMs = [this]
    { return stream.options.clockMs ? stream.options.clockMs() : juce::Time::getMillisecondCounterHiRes(); };
    // known is the length published; end is where the audio ends, as far as is known. While the
    // end has not been met the length may be an estimate that is too short: the decoder reads on
    // past it. What it learns there is published once the idle check has run (3001 ms after the
    // open) and from then on as it goes; an end met before the estimate is published at once.
    int64_t known = source.frames;
    bool endSeen = source.lengthConfirmed;
    bool checked = source.lengthConfirmed;
    int64_t end = endSeen ? known : std::numeric_limits<int64_t>::max();
    const auto publish = [this, &known] (int64_t frames, bool settled)
    {
        known = frames;
        stream.length.store (known < 2 ? 1 : known);
        if (settled)
            stream.lengthSettled.store (true);
    };

    while (! threadShouldExit())
    {
        const int64_t head = std::clamp<int64_t> (stream.readPosition.load (std::memory_order_relaxed), 0, known);

        // The first frame at or after the play head that no chunk holds.
        int64_t uncovered = head;
        for (bool moved = true; moved;)
        {
            moved = false;
            for (const auto& chunk : stream.chunks)
            {
                const int32_t len = chunk.length.load (std::memory_order_relaxed);
                const int64_t first = chunk.startFrame.load (std::memory_order_relaxed);
                if (len > 0 && first <= uncovered && uncovered < first + len)
                {
                    uncovered = first + len;
                    moved = true;
                }
            }
        }

        if (uncovered >= end || uncovered >= head + SongStream::fillAheadFrames)
        {
            if (checked || nowMs() - openedMs < SongStream::lengthCheckDelayMs)
            {
                wait (PlayerLib::idleWaitMs);
                continue;
            }
            checked = true;
            const int64_t settled = endSeen ? end : source.settledLength();
            if (settled > 0 && (settled != known || endSeen))
                publish (settled, endSeen);
            continue;
        }

        // An empty chunk, else one wholly behind the play head or far ahead of it.
        PlayerStream::Chunk* target = nullptr;
        for (auto& chunk : stream.chunks)
            if (chunk.length.load (std::memory_order_relaxed) <= 0)
            {
                target = &chunk;
                break;
            }
        if (target == nullptr)
            for (auto& chunk : stream.chunks)
            {
                const int64_t first = chunk.startFrame.load (std::memory_order_relaxed);
                const int64_t last = first + chunk.length.load (std::memory_order_relaxed);
                if (last + 2 < head || first > head + SongStream::farAheadFrames)
                {
                    target = &chunk;
                    break;
                }
            }
        if (target == nullptr)
        {
            wait (PlayerLib::idleWaitMs);
            continue;
        }

        // Decoded aside first, so the chunk stays readable during a slow read.
        const int n = (int) std::min<int64_t> (end - uncovered, SongStream::framesPerChunk);
        const int got = std::clamp (source.read (uncovered, scratchLeft.data(), scratchRight.data(), n), 0, n);
        target->beginChunkWrite();
        target->startFrame.store (uncovered, std::memory_order_release);
        target->length.store (got, std::memory_order_release);
        for (int i = 0; i < got; ++i)
            target->writeFrame (i, scratchLeft[(size_t) i], scratchRight[(size_t) i]);
        target->endChunkWrite();

        if (got < n)
        {
            // The audio ends here, whatever the file claimed.
            endSeen = true;
            end = uncovered + got;
            if (checked || end < known)
            {
                checked = true;
                publish (end, true);
            }
        }
        else if (checked && uncovered + got > known)
        {
            publish (uncovered + got, false);
        }
    }
}
