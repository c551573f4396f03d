// fuzz_media_files: the player's readers on any bytes: the media decoder
// (probe, open, sequential reads and a seek, through the JUCE format's
// reader too), the FLAC and AIFF length checks (a length held between 0 and
// what the header counts), the MP4 movie-header reader and the video picture decoder
// (open, a few frames and a seek). Nothing may crash or hang; decoded samples
// must be finite, a duration finite, 0 to 7 days, and a picture's frames no
// larger than its stated size nor 3840 x 2160 pixels, with finite times.
//
// Input: the file's bytes, whole.

#include "media/Mp4Duration.h"
#include "platform/media/AiffSizes.h"
#include "platform/media/FlacFrameScan.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/VideoDecoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (value %.9g)\n", what, value);
    std::abort();
}

/** The file the path readers open, written in place for every input: in memory where the
    system has a memory file system, and removed when the target ends. */
juce::File boxesFile()
{
    const juce::File memory ("/dev/shm");
    const auto folder = memory.isDirectory() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    return folder.getChildFile ("zantu-fuzz-boxes-" + juce::String ((int) getpid()) + ".mp4");
}

int openBoxesFile (const juce::File& file)
{
    const int descriptor = open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        fail ("the scratch file could not be made", 0.0);
    static const juce::File removed = file;
    std::atexit ([]
                 { removed.deleteFile(); });
    return descriptor;
}

void checkFinite (const float* x, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            fail ("decoded sample not finite", (double) x[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    {
        juce::MemoryInputStream in (data, size, false);
        const auto flac = platform::media::readFlacLength (in);
        if (flac.heldSamples < 0 || flac.heldSamples > flac.declaredSamples)
            fail ("FLAC length held out of range", (double) flac.heldSamples);
        const auto aiff = platform::media::readAiffSizes (in);
        if (aiff.heldDataBytes < 0 || aiff.heldFrames (4) < 0 || aiff.heldFrames (4) > aiff.declaredFrames)
            fail ("AIFF frames held out of range", (double) aiff.heldDataBytes);
    }
    {
        juce::MemoryInputStream in (data, size, false);
        juce::String error;
        if (auto decoder = platform::media::MediaDecoder::open (in, error))
        {
            const int channels = decoder->getNumChannels();
            if (channels < 1 || ! (decoder->getSampleRate() > 0.0) || decoder->getLengthFrames() < 0)
                fail ("opened with an unusable format", decoder->getSampleRate());
            std::vector<float> block (4096 * (size_t) channels);
            int64_t at = 0;
            for (int i = 0; i < 8; ++i)
            {
                const int got = decoder->read (at, block.data(), 4096);
                checkFinite (block.data(), (size_t) got * (size_t) channels);
                at += got;
                if (got < 4096)
                    break;
            }
            const int got = decoder->read (decoder->getLengthFrames() / 2, block.data(), 4096);
            checkFinite (block.data(), (size_t) std::max (0, got) * (size_t) channels);
        }
        else if (error.isEmpty())
        {
            fail ("refused without a reason", 0.0);
        }
    }
    {
        platform::media::MediaAudioFormat format;
        auto* in = new juce::MemoryInputStream (data, size, false);
        if (std::unique_ptr<juce::AudioFormatReader> reader { format.createReaderFor (in, true) })
        {
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, 2048);
            reader->read (&buffer, 0, 2048, 0, true, true);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                checkFinite (buffer.getReadPointer (c), 2048);
        }
    }
    {
        static const auto file = boxesFile();
        static const int descriptor = openBoxesFile (file);
        if (ftruncate (descriptor, 0) != 0 || pwrite (descriptor, data, size, 0) != (ssize_t) size)
            fail ("the scratch file could not be written", (double) size);
        const double seconds = mp4DurationSeconds (file);
        if (! std::isfinite (seconds) || seconds < 0.0 || seconds > maxMp4DurationSeconds)
            fail ("duration out of range", seconds);

        juce::String error;
        if (auto video = platform::media::VideoDecoder::open (file, error))
        {
            const int w = video->getWidth(), h = video->getHeight();
            if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
                fail ("picture of an unusable size", (double) w * h);
            if (! std::isfinite (video->getFrameRate()) || video->getFrameRate() <= 0.0 || ! std::isfinite (video->getDuration())
                || video->getDuration() < 0.0)
                fail ("picture timing out of range", video->getFrameRate());
            platform::media::VideoFrame frame;
            const auto check = [&]
            {
                if (frame.width <= 0 || frame.height <= 0 || frame.width > w || frame.height > h
                    || (double) frame.width * frame.height > 3840.0 * 2160.0 + 1.0
                    || frame.pixels.size() != (size_t) frame.width * (size_t) frame.height * 4)
                    fail ("frame of another size", (double) frame.pixels.size());
                if (! std::isfinite (frame.pts) || frame.pts < 0.0)
                    fail ("frame time out of range", frame.pts);
            };
            for (int i = 0; i < 4 && video->next (frame); ++i)
                check();
            if (video->seek (video->getDuration() / 2.0, frame))
                check();
        }
        else if (error.isEmpty())
        {
            fail ("picture refused without a reason", 0.0);
        }
    }
    return 0;
}
