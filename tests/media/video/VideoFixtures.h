#pragma once

// Video files made once per run by the ffmpeg command in a temporary folder:
// a 1920 x 1080 25 fps H.264 test pattern with an AAC 1 kHz tone, a small
// 640 x 480 one, a junk ".mp4", an audio-only ".m4v" and a copy of the first
// whose picture parameters are wrecked (its sound still decodes); reference
// frames extracted by the same command; and a settable clock.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace videotest
{
inline bool ffmpeg (const juce::StringArray& args)
{
    juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    cmd.addArray (args);
    juce::ChildProcess p;
    if (! p.start (cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    p.readAllProcessOutput();
    return p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
}

/** The files, made at the first use and deleted at exit. */
struct Files
{
    juce::File dir, hd, small, junk, audioOnly, brokenPicture;
    bool ok = false;

    static Files& get()
    {
        static Files files;
        return files;
    }

    /** The frame of file at seconds as the ffmpeg command decodes it: width x height x 4 bytes
        B, G, R, A. */
    std::vector<uint8_t> referenceFrame (const juce::File& file, double seconds) const
    {
        const auto raw = dir.getChildFile (file.getFileNameWithoutExtension() + "-" + juce::String (seconds, 2) + ".bgra");
        if (! raw.existsAsFile()
            && ! ffmpeg ({ "-i", file.getFullPathName(), "-ss", juce::String (seconds, 3), "-frames:v", "1", "-f", "rawvideo",
                           "-pix_fmt", "bgra", raw.getFullPathName() }))
            return {};
        juce::MemoryBlock bytes;
        raw.loadFileAsData (bytes);
        const auto* p = static_cast<const uint8_t*> (bytes.getData());
        return { p, p + bytes.getSize() };
    }

private:
    Files()
    {
        dir = juce::File::createTempFile ("zantu-video");
        dir.createDirectory();
        hd = dir.getChildFile ("pattern.mp4");
        small = dir.getChildFile ("small.mov");
        junk = dir.getChildFile ("junk.mp4");
        audioOnly = dir.getChildFile ("sound.m4v");
        brokenPicture = dir.getChildFile ("broken.mp4");
        ok = ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=6", "-f", "lavfi", "-i",
                       "sine=frequency=1000:sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                       "yuv420p", "-g", "50", "-c:a", "aac", "-shortest", hd.getFullPathName() })
             && ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                          "-pix_fmt", "yuv420p", small.getFullPathName() })
             && ffmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", "-f", "mp4", audioOnly.getFullPathName() });
        juce::MemoryBlock noise;
        noise.setSize (64 * 1024);
        juce::Random random (69);
        for (size_t i = 0; i < noise.getSize(); ++i)
            static_cast<char*> (noise.getData())[i] = (char) random.nextInt (256);
        ok = ok && junk.replaceWithData (noise.getData(), noise.getSize());
        ok = ok && breakPicture();
    }

    ~Files() { dir.deleteRecursively(); }

    /** A copy of hd whose H.264 sequence parameters are overwritten: the container and the sound
        read as before, the picture cannot be decoded. */
    bool breakPicture()
    {
        juce::MemoryBlock bytes;
        if (! hd.loadFileAsData (bytes))
            return false;
        auto* p = static_cast<uint8_t*> (bytes.getData());
        const size_t n = bytes.getSize();
        for (size_t i = 0; i + 16 < n; ++i)
            if (std::memcmp (p + i, "avcC", 4) == 0)
            {
                // version, profile, compatibility, level, length size, count, then the first
                // parameter set's length and bytes.
                const size_t length = ((size_t) p[i + 10] << 8) | p[i + 11];
                for (size_t k = 0; k < length && i + 12 + k < n; ++k)
                    p[i + 12 + k] = 0xff;
                return brokenPicture.replaceWithData (p, n);
            }
        return false;
    }
};

/** A clock the test moves by hand, in seconds. */
struct ManualClock
{
    std::shared_ptr<std::atomic<double>> now = std::make_shared<std::atomic<double>> (100.0);
    std::function<double()> function() const
    {
        return [t = now]
        { return t->load(); };
    }
    void advance (double seconds) { now->store (now->load() + seconds); }
};

/** Mean absolute difference per colour byte of two B, G, R, A buffers of the same size; 255 when
    the sizes differ. */
inline double meanDifference (const uint8_t* a, const std::vector<uint8_t>& b, size_t size)
{
    if (b.size() != size || size == 0)
        return 255.0;
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < size; i += 4)
        for (size_t c = 0; c < 3; ++c, ++count)
            sum += std::abs ((int) a[i + c] - (int) b[i + c]);
    return sum / (double) count;
}
} // namespace videotest
