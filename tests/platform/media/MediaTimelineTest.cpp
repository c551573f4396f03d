// Sound and picture of one file on one timeline: a white flash frame and a click that share
// a presentation time come out of the two decoders at the same time, also when the audio
// stream starts later or earlier than the picture.

#include "platform/media/MediaDecoder.h"
#include "platform/media/VideoDecoder.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mediatest;

namespace
{
/** The first frame whose top-left pixel is bright, in seconds; -1 when none is. */
double flashSeconds (const juce::File& file)
{
    juce::String error;
    auto video = platform::media::VideoDecoder::open (file, error);
    if (video == nullptr)
        return -1.0;
    platform::media::VideoFrame frame;
    while (video->next (frame))
        if (! frame.pixels.empty() && frame.pixels[0] > 128 && frame.pixels[1] > 128 && frame.pixels[2] > 128)
            return frame.pts;
    return -1.0;
}

/** The first sample louder than half scale, in seconds; -1 when none is. */
double clickSeconds (const juce::File& file)
{
    juce::String error;
    auto audio = platform::media::MediaDecoder::open (file, error);
    if (audio == nullptr)
        return -1.0;
    const int channels = audio->getNumChannels();
    std::vector<float> block (4096 * (size_t) channels);
    for (int64_t at = 0;;)
    {
        const int got = audio->read (at, block.data(), 4096);
        for (int i = 0; i < got * channels; ++i)
            if (std::abs (block[(size_t) i]) > 0.5f)
                return (double) (at + i / channels) / audio->getSampleRate();
        if (got < 4096)
            return -1.0;
        at += got;
    }
}
} // namespace

TEST (MediaTimeline, aFlashAndAClickAtOneTimeComeOutTogether)
{
    TempFolder temp;
    struct Case
    {
        const char* name;
        juce::StringArray codecs;
        double audioLaterSeconds;
    };
    const juce::StringArray mp4 { "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" };
    const juce::StringArray webm { "-c:v", "libvpx", "-deadline", "realtime", "-b:v", "200k", "-c:a", "libopus" };
    const Case cases[] = { { "later.mp4", mp4, 0.5 }, { "earlier.mp4", mp4, -0.5 }, { "later.webm", webm, 0.5 }, { "earlier.webm", webm, -0.5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The flash and the click both at 2.5 s of the file; the stream that starts later is
        // moved by its input's offset, so its own event is 0.5 s earlier in it.
        const bool audioLater = c.audioLaterSeconds > 0.0;
        const juce::String flashAt = audioLater ? "2.5" : "2.0", clickAt = audioLater ? "2.0" : "2.5";
        juce::StringArray args;
        if (! audioLater)
            args.addArray ({ "-itsoffset", "0.5" });
        args.addArray ({ "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=4,drawbox=c=white:t=fill:enable='between(t," + flashAt + "," + flashAt + "+0.039)'" });
        if (audioLater)
            args.addArray ({ "-itsoffset", "0.5" });
        args.addArray ({ "-f", "lavfi", "-i", "aevalsrc='0.9*between(t," + clickAt + "," + clickAt + "+0.004)':s=48000:d=4" });
        args.addArray (c.codecs);
        const auto file = temp.file (c.name);
        args.add (file.getFullPathName());
        ASSERT_TRUE (ffmpeg (args));

        const double flash = flashSeconds (file), click = clickSeconds (file);
        ASSERT_GE (flash, 0.0);
        ASSERT_GE (click, 0.0);
        EXPECT_NEAR (flash, 2.5, 0.05) << "the picture's own time";
        EXPECT_NEAR (click - flash, 0.0, 0.04) << "sound against picture, one frame at 25 fps";
    }
}
