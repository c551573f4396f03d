// mediatool: the player's decoding from the command line.
//
//   mediatool probe FILE
//       prints reader:, rate:, channels:, frames:, title: and artist: lines, or
//       "error: TEXT" with exit status 2.
//   mediatool play FILE OUT.wav [--rate R] [--block N] [--seek-every MS] [--seconds S]
//       plays FILE through a player stream and the engine's media input at
//       device pace (R Hz, blocks of N frames), seeking to a random place every
//       MS milliseconds, for S seconds or to the end; writes the media bus to
//       OUT.wav and prints the blocks that lacked a frame and how long the
//       decoder took to refill after a seek.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "media/player/Player.h"
#include "media/player/RetroPlayer.h"
#include "media/player/SongStream.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: mediatool probe FILE\n"
                          "       mediatool play FILE OUT.wav [--rate R] [--block N] [--seek-every MS] [--seconds S]\n");
    return 1;
}

int probe (const juce::File& file)
{
    juce::String error = "No reader opens this file.";
    juce::String reader, title, artist;
    double rate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;
    if (file.hasFileExtension ("mp3;m4a;aac;mp4;mov;m4v;caf;opus"))
        if (auto d = platform::media::MediaDecoder::open (file, error))
        {
            reader = "decoder " + d->getTags()["codec"];
            rate = d->getSampleRate();
            channels = d->getNumChannels();
            frames = d->getLengthFrames();
            title = d->getTags()["title"];
            artist = d->getTags()["artist"];
        }
    if (reader.isEmpty())
    {
        juce::AudioFormatManager formats;
        platform::media::registerPlayerFormats (formats);
        if (std::unique_ptr<juce::AudioFormatReader> r { platform::media::openAudioReader (formats, file) })
        {
            reader = r->getFormatName();
            rate = r->sampleRate;
            channels = (int) r->numChannels;
            frames = r->lengthInSamples;
            for (const auto* key : { "title", "INAM", "TIT2" })
                if (title.isEmpty())
                    title = r->metadataValues[key];
            for (const auto* key : { "artist", "IART", "TPE1" })
                if (artist.isEmpty())
                    artist = r->metadataValues[key];
        }
    }
    if (reader.isEmpty())
    {
        std::printf ("error: %s\n", error.toRawUTF8());
        return 2;
    }
    std::printf ("reader: %s\nrate: %g\nchannels: %d\nframes: %lld\ntitle: %s\nartist: %s\n", reader.toRawUTF8(), rate,
                 channels, (long long) frames, title.toRawUTF8(), artist.toRawUTF8());
    return 0;
}

struct ToolHost : PlayerLib::PlayerHost
{
    AudioEngine* mediaInput() override { return &engine; }
    AudioEngine engine;
};

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[(size_t) std::min<double> ((double) v.size() - 1.0, p * (double) (v.size() - 1) + 0.5)];
}

int play (const juce::File& file, const juce::File& out, double rate, int block, double seekEveryMs, double seconds)
{
    juce::ScopedJuceInitialiser_GUI messages;
    ToolHost host;
    OfflineAudioDevice device (2, 2, rate, block);
    host.engine.retro.enabled.store (false);
    host.engine.audioDeviceAboutToStart (&device);
    PlayerLib::Player player (host);
    player.startStream (file.getFullPathName(), true);

    auto* stream = dynamic_cast<PlayerLib::SongStream*> (host.engine.streamHolder.get());
    const auto openBy = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (stream->length.load() <= 0 && ! stream->failed.load() && std::chrono::steady_clock::now() < openBy)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    if (stream->length.load() <= 0)
    {
        std::printf ("error: %s\n", "The file could not be played.");
        return 2;
    }

    juce::AudioBuffer<float> recorded (2, 0);
    std::vector<float> in ((size_t) block * 2), outs ((size_t) block * 2);
    const float* inPtrs[2] = { in.data(), in.data() + block };
    float* outPtrs[2] = { outs.data(), outs.data() + block };
    std::mt19937 rng (1234);
    std::vector<double> refills;
    const auto blockTime = std::chrono::duration<double> ((double) block / rate);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    double nextSeekMs = seekEveryMs > 0.0 ? seekEveryMs : -1.0;
    bool refilling = false;
    auto seekAt = start;
    long long blocks = 0, underruns = 0;
    std::vector<float> left, right;

    while (host.engine.mediaPlaying.load() && (seconds <= 0.0 || (double) blocks * block / rate < seconds))
    {
        const double playedMs = (double) blocks * block / rate * 1000.0;
        if (nextSeekMs > 0.0 && playedMs >= nextSeekMs)
        {
            const auto length = stream->length.load();
            std::uniform_real_distribution<double> where (0.0, (double) std::max<int64_t> (1, length - 1) / stream->rate.load());
            player.seekToSeconds (where (rng));
            seekAt = std::chrono::steady_clock::now();
            refilling = true;
            nextSeekMs += seekEveryMs;
        }
        std::this_thread::sleep_until (next);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        const auto before = host.engine.mediaUnderrunBlocks.load();
        host.engine.audioDeviceIOCallbackWithContext (inPtrs, 2, outPtrs, 2, block, {});
        ++blocks;
        const bool missed = host.engine.mediaUnderrunBlocks.load() != before;
        underruns += missed ? 1 : 0;
        if (refilling && ! missed)
        {
            refills.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - seekAt).count());
            refilling = false;
        }
        left.insert (left.end(), host.engine.mediaBus.getReadPointer (0), host.engine.mediaBus.getReadPointer (0) + block);
        right.insert (right.end(), host.engine.mediaBus.getReadPointer (1), host.engine.mediaBus.getReadPointer (1) + block);
    }

    juce::WavAudioFormat wav;
    const auto temp = out.getSiblingFile ("." + out.getFileName() + ".part");
    temp.deleteFile(); // a leftover of an earlier run would be appended to
    {
        std::unique_ptr<juce::OutputStream> os (temp.createOutputStream().release());
        if (os == nullptr)
        {
            std::printf ("error: %s\n", "The output file could not be written.");
            return 2;
        }
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (os.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
        {
            std::printf ("error: %s\n", "The output file could not be written.");
            return 2;
        }
        os.release();
        const float* channels[2] = { left.data(), right.data() };
        writer->writeFromFloatArrays (channels, 2, (int) left.size());
    }
    if (! temp.moveFileTo (out))
    {
        std::printf ("error: %s\n", "The output file could not be written.");
        return 2;
    }

    host.engine.audioDeviceStopped();
    host.engine.streamSource.store (nullptr);
    std::printf ("underruns: %lld of %lld blocks, refill after seek p50 %.1f ms p95 %.1f ms\n", underruns, blocks,
                 percentile (refills, 0.5), percentile (refills, 0.95));
    RetroPlayer::finishRetirements (5000);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.size() == 2 && args[0] == "probe")
        return probe (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    if (args.size() < 3 || args[0] != "play")
        return usage();
    double rate = 48000.0, seekEveryMs = 0.0, seconds = 0.0;
    int block = 512;
    for (int i = 3; i + 1 < args.size(); i += 2)
    {
        const double v = args[i + 1].getDoubleValue();
        if (! std::isfinite (v) || v < 0.0)
            return usage();
        if (args[i] == "--rate" && v >= 8000.0 && v <= 384000.0)
            rate = v;
        else if (args[i] == "--block" && v >= 1.0 && v <= 8192.0)
            block = (int) v;
        else if (args[i] == "--seek-every")
            seekEveryMs = v;
        else if (args[i] == "--seconds")
            seconds = v;
        else
            return usage();
    }
    if ((args.size() - 3) % 2 != 0)
        return usage();
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return play (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), rate, block, seekEveryMs, seconds);
}
