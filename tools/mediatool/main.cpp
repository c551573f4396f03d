// mediatool: the player's decoding from the command line.
//
//   mediatool probe FILE
//       prints reader:, rate:, channels:, frames:, title: and artist: lines, or
//       "error: TEXT" with exit status 2.
//   mediatool model --base URL --size N --sha256 HEX --into FOLDER [--ca PEM]
//       downloads URL + "ggml-base.bin" into the models folder FOLDER as the
//       lyrics engine would (through a ".part" file, size and digest checked),
//       trusting PEM's certificates when given, and prints "model: PATH" or
//       "error: TEXT" with exit status 2.
//   mediatool play FILE OUT.wav [--rate R] [--block N] [--seek-every MS] [--seconds S]
//       plays FILE through a player stream and the engine's media input at
//       device pace (R Hz, blocks of N frames), seeking to a random place every
//       MS milliseconds, for S seconds or to the end; writes the media bus to
//       OUT.wav and prints the blocks that lacked a frame and how long the
//       decoder took to refill after a seek.
//   mediatool library FOLDER [--refresh] [--view N] [--key TEXT] [--search TEXT]
//       opens FOLDER's "Library.json" as the Media window does (a damaged file
//       is kept aside), with --refresh brings it in step with the folder and
//       saves it when that changed anything, and prints "row: KEY" for each
//       row of view N (default the last view shown) under the search text,
//       then "status: TEXT" for each status line.
//   mediatool import PATH... --into FOLDER [--copy]
//       imports files and folders into the library of the Player folder FOLDER
//       (used where they are, or copied with --copy), reads their tags and
//       durations, saves "Library.json" and prints "import: N files in S s
//       (R files/s)", "tags: N files in S s (R files/s)" and "unreadable: K",
//       then "skipped: N special file(s): KINDS" when named pipes, sockets,
//       devices or dead links with song names, or folder loops, were left out.
//   mediatool cache FILE... --into FOLDER
//       makes the waveform and loudness cache of each file in FOLDER's
//       ".waveforms" with the window's workers and prints "loudness: L LUFS,
//       peak: P dB" per file in order (or "loudness: none"), then "cache: M min
//       of audio in S s (X s per minute)".
//   mediatool lyrics FILE --into FOLDER [--words]
//       makes FILE's karaoke lyrics with the lyrics engine into the lyric
//       library of the data folder FOLDER (its "Lyrics" folder) and prints
//       "lrc: PATH" and "lyrics: L lines, W words in S s (X x real time)", or
//       "error: TEXT" with exit status 2; with --words first "voice: A-B s"
//       for each stretch where the engine hears a voice (pauses of up to
//       1.5 s inside one, as the words are fitted to it) and "word: A-B TEXT"
//       for each word of the file as a reader times it.
//   mediatool video FILE [--seconds S] [--rate R] [--seek-every MS]
//       plays FILE's picture against its clock at real-time pace (speed R,
//       for S seconds or to the end), taking due frames as a view would at
//       120 Hz and seeking to a random place every MS milliseconds; prints
//       "video: shown F of D frames due (drop rate X %), seek arrival p50 A ms
//       p95 B ms" (the frames due: those whose time the clock passed), or
//       "error: TEXT" with exit status 2.
//   mediatool video FILE --sync
//       finds the first white frame of the picture and the first sample above
//       half scale of the sound, each on its decoder's timeline; prints
//       "sync: flash F s, click C s, sound against picture O ms".
//   mediatool decode FILE
//       decodes FILE's audio as the player does (the source it opens, to the
//       end it plays to) as fast as it can, to nothing; prints "decode: N
//       frames in T s (X x real time)", to set beside ffmpeg -f null -, or
//       "error: TEXT" with exit status 2.

#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "media/import/SongImport.h"
#include "media/library/MediaLibrary.h"
#include "media/lyrics/Engine.h"
#include "media/lyrics/ModelDownload.h"
#include "media/lyrics/SongAudio.h"
#include "media/lyrics/SphinxRecogniser.h"
#include "media/lyrics/Transcription.h"
#include "media/lyrics/VoiceActivity.h"
#include "media/player/Player.h"
#include "media/player/RetroPlayer.h"
#include "media/player/SongStream.h"
#include "media/player/WaveMaker.h"
#include "platform/media/MediaAudioFormat.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/VideoDecoder.h"
#include "tools/common/ToolStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

int takeCommand (const juce::StringArray& args);
int retroCommand (const juce::StringArray& args);

namespace
{
/** Prints the usage to (standard error unless told); the status of a usage error. */
int usage (std::FILE* to = stderr)
{
    std::fprintf (to, "usage: mediatool probe FILE\n"
                      "       mediatool play FILE OUT.wav [--rate R] [--block N] [--seek-every MS] [--seconds S]\n"
                      "       mediatool library FOLDER [--refresh] [--view N] [--key TEXT] [--search TEXT]\n"
                      "       mediatool import PATH... --into FOLDER [--copy]\n"
                      "       mediatool cache FILE... --into FOLDER\n"
                      "       mediatool lyrics FILE --into FOLDER [--words]\n"
                      "       mediatool model --base URL --size N --sha256 HEX --into FOLDER [--ca PEM]\n"
                      "       mediatool video FILE [--seconds S] [--rate R] [--seek-every MS]\n"
                      "       mediatool video FILE --sync\n"
                      "       mediatool decode FILE\n"
                      "       mediatool take --channels N [--mix] [--format wav|aiff|m4a] --seconds S --into FOLDER [--free-bytes B]\n"
                      "       mediatool retro --fill S --into FOLDER [--format wav|aif] [--free-bytes B]\n");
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
        // The decoder's own reason, when it was asked, says more than the reader's.
        const bool decoderAsked = file.hasFileExtension ("mp3;m4a;aac;mp4;mov;m4v;caf;opus");
        juce::String whyNot;
        const auto r = platform::media::openSongReader (file, whyNot);
        if (r == nullptr && ! decoderAsked)
            error = whyNot;
        if (r != nullptr)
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

/** The Media window's library behaviour over a folder, with the status lines kept for printing. */
struct ToolLibraryHost : PlayerLib::LibraryHost
{
    juce::File playerFolder() override { return folder; }
    void setStatus (const juce::String& text) override { status.add (text); }

    juce::File folder;
    juce::StringArray status;
};

int library (const juce::StringArray& args)
{
    ToolLibraryHost host;
    host.folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    bool refresh = false;
    int view = -1;
    juce::String key, search;
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--refresh")
            refresh = true;
        else if (i + 1 < args.size() && args[i] == "--view" && args[i + 1].containsOnly ("0123456789")
                 && args[i + 1].getIntValue() <= PlayerLib::importedVideo)
            view = args[++i].getIntValue();
        else if (i + 1 < args.size() && args[i] == "--key")
            key = args[++i];
        else if (i + 1 < args.size() && args[i] == "--search")
            search = args[++i];
        else
            return usage();
    }
    if (! host.folder.isDirectory())
    {
        std::printf ("error: %s is no folder\n", host.folder.getFullPathName().toRawUTF8());
        return 2;
    }
    PlayerLib::MediaLibrary media (host);
    media.open();
    if (view >= 0)
    {
        media.view = view;
        media.viewKey = key;
    }
    PlayerLib::sharedSearchText() = search;
    if (refresh)
        media.refreshSongList ({});
    else
    {
        // Rows without the scan: the library as the file holds it.
        media.rows = PlayerLib::buildRows (media.library, host.folder, media.view, media.viewKey, search);
        PlayerLib::sortRows (media.rows, media.sortColumn, media.sortForwards);
    }
    for (const auto& row : media.rows)
        std::printf ("row: %s\n", media.resolvePath (juce::File (row.file)).toRawUTF8());
    for (const auto& line : host.status)
        std::printf ("status: %s\n", line.toRawUTF8());
    return 0;
}

/** The paths before "--into FOLDER" and the folder; false when the arguments do not fit. */
bool pathsAndFolder (const juce::StringArray& args, juce::StringArray& paths, juce::File& folder, bool& copy)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--into" && i + 1 < args.size())
            folder = cwd.getChildFile (args[++i]);
        else if (args[i] == "--copy")
            copy = true;
        else
            paths.add (cwd.getChildFile (args[i]).getFullPathName());
    }
    return ! paths.isEmpty() && folder != juce::File();
}

double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

void pumpMessagesUntil (const std::function<bool()>& done)
{
    while (! done())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

/** The Media window around an import: answers the "Add songs" dialog with the mode asked for. */
struct ToolImportHost : ToolLibraryHost, PlayerLib::ImportHost
{
    juce::File playerFolder() override { return folder; }
    void setStatus (const juce::String& text) override { ToolLibraryHost::setStatus (text); }
    void startTagReading() override
    {
        if (import != nullptr)
            import->startTagReading();
    }
    void askImport (const juce::String&, int, std::function<void (int)> onAdd) override { onAdd (copy ? 0 : 1); }

    bool copy = false;
    PlayerLib::SongImport* import = nullptr;
};

int import (const juce::StringArray& args)
{
    ToolImportHost host;
    juce::StringArray paths;
    if (! pathsAndFolder (args, paths, host.folder, host.copy))
        return usage();
    if (! host.folder.createDirectory())
    {
        std::printf ("error: %s cannot be made\n", host.folder.getFullPathName().toRawUTF8());
        return 2;
    }
    juce::MessageManager::getInstance();
    PlayerLib::MediaLibrary media (host);
    media.open();
    PlayerLib::SongImport import (host, media);
    const auto before = (int) media.library.songs.size();

    const double importStart = juce::Time::getMillisecondCounterHiRes();
    import.importFiles (paths, {}, false);
    pumpMessagesUntil ([&]
                       { return ! import.copying(); });
    const double importSeconds = secondsSince (importStart);
    const int imported = host.copy ? import.importDone - import.importFailed : (int) media.library.songs.size() - before;

    // Tags are read from the refresh that ends the import; the tool starts them by hand from here on.
    const double tagStart = juce::Time::getMillisecondCounterHiRes();
    host.import = &import;
    import.startTagReading();
    pumpMessagesUntil ([&]
                       { return ! import.tagReadingBusy(); });
    // The last results are posted before the job ends: one more turn of the loop delivers them.
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered]
                                     { delivered = true; });
    pumpMessagesUntil ([&]
                       { return delivered; });
    const double tagSeconds = secondsSince (tagStart);
    const int tagged = import.tagQueued.size();
    media.save();

    const auto rate = [] (int n, double s)
    { return s > 0.0 ? n / s : 0.0; };
    std::printf ("import: %d files in %.3f s (%.1f files/s)\n", imported, importSeconds, rate (imported, importSeconds));
    std::printf ("tags: %d files in %.3f s (%.1f files/s)\n", tagged, tagSeconds, rate (tagged, tagSeconds));
    std::printf ("unreadable: %d\n", import.unreadableCount);
    if (import.lastSkipped.total() > 0)
        std::printf ("skipped: %d special file(s): %s\n", import.lastSkipped.total(),
                     PlayerLib::skippedKindsText (import.lastSkipped).toRawUTF8());
    return 0;
}

int cache (const juce::StringArray& args)
{
    juce::StringArray paths;
    juce::File folder;
    bool copy = false;
    if (! pathsAndFolder (args, paths, folder, copy) || copy)
        return usage();
    juce::MessageManager::getInstance();
    PlayerLib::setCacheRoot (folder);
    PlayerLib::WaveMaker maker;
    const double start = juce::Time::getMillisecondCounterHiRes();
    for (const auto& p : paths)
        maker.enqueue (p, false);
    pumpMessagesUntil ([&]
                       { return maker.idle(); });
    const double seconds = secondsSince (start);
    double audioMinutes = 0.0;
    for (const auto& p : paths)
    {
        PlayerLib::Loudness l;
        PlayerLib::WaveData wave;
        if (PlayerLib::readLoudnessFile (PlayerLib::loudnessFileFor (p), l) && PlayerLib::readWaveFile (PlayerLib::cacheFileFor (p), wave))
        {
            std::printf ("loudness: %.1f LUFS, peak: %.1f dB\n", l.lufs, l.peakDb);
            if (wave.rate > 0.0)
                audioMinutes += (double) wave.frames / wave.rate / 60.0;
        }
        else
            std::printf ("loudness: none\n");
    }
    std::printf ("cache: %.1f min of audio in %.3f s (%.3f s per minute)\n", audioMinutes, seconds,
                 audioMinutes > 0.0 ? seconds / audioMinutes : 0.0);
    return 0;
}

int lyrics (const juce::StringArray& args)
{
    const bool words = args.size() == 5 && args[4] == "--words";
    if ((args.size() != 4 && ! words) || args[2] != "--into")
        return usage();
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto song = cwd.getChildFile (args[1]);
    const auto folder = cwd.getChildFile (args[3]);
    const Karaoke::Job job { song.getFullPathName(), song.getFullPathName(), song.getFileNameWithoutExtension() };

    Karaoke::Engine engine (std::make_unique<Karaoke::Transcriber> (std::make_unique<Karaoke::SphinxRecogniser>()));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    engine.setLibrary (folder, { job });
    auto state = engine.stateOf (job.key);
    while (state != Karaoke::LyricsState::ready && state != Karaoke::LyricsState::failed)
    {
        juce::Thread::sleep (10);
        state = engine.stateOf (job.key);
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    if (state == Karaoke::LyricsState::failed)
    {
        std::printf ("error: %s\n", engine.messageOf (job.key).toRawUTF8());
        return 2;
    }
    const auto file = engine.lyricsFileFor (job.key);
    const auto sheet = Karaoke::parseLrc (file.loadFileAsString());
    size_t wordCount = 0;
    for (const auto& line : sheet.lines)
        wordCount += line.words.size();
    if (words)
    {
        juce::String whyNot;
        if (const auto reader = platform::media::openSongReader (song, whyNot))
        {
            const Karaoke::VoiceActivity voice (Karaoke::decodeForRecognition (*reader, {}));
            for (const auto& [from, to] : voice.stretchesWithin (0.0, Karaoke::longestSongSeconds, Karaoke::linePauseSeconds))
                std::printf ("voice: %.2f-%.2f s\n", from, to);
        }
        for (const auto& line : sheet.lines)
            for (const auto& w : line.words)
                std::printf ("word: %.2f-%.2f %s\n", w.start, w.end, w.text.toRawUTF8());
    }

    double songSeconds = 0.0;
    juce::String whyNot;
    if (const auto reader = platform::media::openSongReader (song, whyNot))
        songSeconds = (double) reader->lengthInSamples / reader->sampleRate;
    std::printf ("lrc: %s\n", file.getFullPathName().toRawUTF8());
    std::printf ("lyrics: %d lines, %d words in %.2f s (%.1f x real time)\n", (int) sheet.lines.size(), (int) wordCount, seconds,
                 seconds > 0.0 ? songSeconds / seconds : 0.0);
    return 0;
}

int model (const juce::StringArray& args)
{
    Karaoke::ModelSource source;
    juce::File folder;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--base")
            source.url = args[i + 1] + "ggml-base.bin";
        else if (args[i] == "--size" && args[i + 1].containsOnly ("0123456789") && args[i + 1].length() <= 15)
            source.size = args[i + 1].getLargeIntValue();
        else if (args[i] == "--sha256")
            source.sha256 = args[i + 1].toLowerCase();
        else if (args[i] == "--into")
            folder = cwd.getChildFile (args[i + 1]);
        else if (args[i] == "--ca")
            setenv ("SSL_CERT_FILE", cwd.getChildFile (args[i + 1]).getFullPathName().toRawUTF8(), 1);
        else
            return usage();
    }
    if (args.size() % 2 == 0 || source.url.isEmpty() || source.size <= 0 || folder == juce::File())
        return usage();
    juce::String failure;
    const auto file = Karaoke::downloadModel (source, folder, "ggml-base.bin", {}, failure);
    if (file == juce::File())
    {
        std::printf ("error: %s\n", failure.toRawUTF8());
        return 2;
    }
    std::printf ("model: %s\n", file.getFullPathName().toRawUTF8());
    return 0;
}

/** The p-th fraction (0..1) of sorted values; 0 when there are none. */
double videoPercentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, std::floor (p * (double) values.size()))];
}

/** Where the first white frame and the first loud sample of a file lie, each as its decoder
    places it: a file made with both at one presentation time shows how far apart the two
    timelines are. */
int videoSync (const juce::File& file)
{
    juce::String error;
    auto picture = platform::media::VideoDecoder::open (file, error);
    auto sound = platform::media::MediaDecoder::open (file, error);
    if (picture == nullptr || sound == nullptr)
    {
        std::printf ("error: %s\n", error.toRawUTF8());
        return 2;
    }
    double flash = -1.0, click = -1.0;
    platform::media::VideoFrame frame;
    while (flash < 0.0 && picture->next (frame))
        if (frame.pixels.size() >= 3 && frame.pixels[0] > 128 && frame.pixels[1] > 128 && frame.pixels[2] > 128)
            flash = frame.pts;
    const int channels = sound->getNumChannels();
    std::vector<float> block (4096 * (size_t) channels);
    for (int64_t at = 0; click < 0.0;)
    {
        const int got = sound->read (at, block.data(), 4096);
        for (int i = 0; i < got * channels && click < 0.0; ++i)
            if (std::abs (block[(size_t) i]) > 0.5f)
                click = (double) (at + i / channels) / sound->getSampleRate();
        if (got < 4096)
            break;
        at += got;
    }
    if (flash < 0.0 || click < 0.0)
    {
        std::printf ("error: no white frame or no loud sample in the file\n");
        return 2;
    }
    std::printf ("sync: flash %.3f s, click %.3f s, sound against picture %+.1f ms\n", flash, click, (click - flash) * 1000.0);
    return 0;
}

/** Decodes a file's audio to nothing as fast as the player's decoding goes: through the source
    the player opens (the media decoder, or the song reader for WAV, AIFF, FLAC and Ogg), to the
    end the player plays to. */
int decodeCommand (const juce::File& file)
{
    const double started = juce::Time::getMillisecondCounterHiRes();
    const auto source = PlayerLib::openSongSource (file);
    if (source == nullptr)
    {
        // The reason the decoder or the song reader gives, as probe prints it.
        juce::String error;
        if (! file.hasFileExtension ("mp3;m4a;aac;mp4;mov;m4v;caf;opus") || platform::media::MediaDecoder::open (file, error) != nullptr)
            platform::media::openSongReader (file, error);
        std::printf ("error: %s\n", (error.isNotEmpty() ? error : juce::String ("The file could not be decoded.")).toRawUTF8());
        return 2;
    }
    constexpr int blockFrames = 16384;
    std::vector<float> left (blockFrames), right (blockFrames);
    int64_t frames = 0;
    for (;;)
    {
        const int got = source->read (frames, left.data(), right.data(), blockFrames);
        frames += std::max (0, got);
        if (got < blockFrames)
            break;
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const double audioSeconds = (double) frames / source->rate;
    std::printf ("decode: %lld frames in %.3f s (%.0f x real time)\n", (long long) frames, seconds,
                 seconds > 0.0 ? audioSeconds / seconds : 0.0);
    return 0;
}

int video (const juce::StringArray& args)
{
    if (args.size() == 3 && args[2] == "--sync")
        return videoSync (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    double seconds = 0.0, rate = 1.0, seekEveryMs = 0.0;
    if ((args.size() - 2) % 2 != 0)
        return usage();
    for (int i = 2; i + 1 < args.size(); i += 2)
    {
        const double v = args[i + 1].getDoubleValue();
        if (! std::isfinite (v) || v < 0.0)
            return usage();
        if (args[i] == "--seconds")
            seconds = v;
        else if (args[i] == "--rate" && v >= 0.25 && v <= 4.0)
            rate = v;
        else if (args[i] == "--seek-every")
            seekEveryMs = v;
        else
            return usage();
    }
    juce::String error;
    auto decoder = platform::media::VideoDecoder::open (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), error);
    if (decoder == nullptr)
    {
        std::printf ("error: %s\n", error.toRawUTF8());
        return 2;
    }
    const double fps = decoder->getFrameRate(), length = decoder->getDuration();
    if (length > 0.0 && (seconds <= 0.0 || seconds * rate > length))
        seconds = length / rate;
    const auto wall = []
    { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };

    platform::media::VideoPlayback playback;
    playback.start (std::move (decoder));
    playback.setSpeed (rate);
    playback.play();
    std::mt19937 random (69);
    platform::media::VideoFrame frame;
    std::vector<double> arrivals;
    int shown = 0;
    double passed = 0.0, last = playback.getPosition();
    const double start = wall();
    double lastSeek = start, seekSent = 0.0;
    bool seekOnItsWay = false;
    while (wall() - start < seconds)
    {
        std::this_thread::sleep_for (std::chrono::microseconds (1000000 / 120));
        if (seekEveryMs > 0.0 && (wall() - lastSeek) * 1000.0 >= seekEveryMs && length > 1.0)
        {
            if (! playback.isSeeking())
                passed += std::max (0.0, playback.getPosition() - last);
            const double target = std::uniform_real_distribution<double> (0.0, length - 1.0) (random);
            playback.setPosition (target);
            lastSeek = seekSent = wall();
            seekOnItsWay = true;
            last = target;
        }
        if (playback.takeDueFrame (frame))
            ++shown;
        if (seekOnItsWay && ! playback.isSeeking())
        {
            arrivals.push_back ((wall() - seekSent) * 1000.0);
            seekOnItsWay = false;
            last = playback.getPosition();
        }
        if (! playback.isSeeking())
        {
            const double position = playback.getPosition();
            passed += std::max (0.0, position - last);
            last = position;
        }
    }
    const int due = std::max (1, (int) std::floor (passed * fps + 1.0e-6));
    const double dropRate = 100.0 * std::max (0, due - shown) / due;
    std::printf ("video: shown %d of %d frames due (drop rate %.1f %%), seek arrival p50 %.0f ms p95 %.0f ms\n", std::min (shown, due), due,
                 dropRate, videoPercentile (arrivals, 0.5), videoPercentile (arrivals, 0.95));
    return 0;
}

int main (int argc, char** argv)
{
    if (toolstart::asksForHelp (argc, argv))
    {
        usage (stdout);
        return 0;
    }
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.size() >= 2 && args[0] == "library")
        return library (args);
    if (args.size() >= 2 && args[0] == "import")
        return import (args);
    if (args.size() >= 2 && args[0] == "cache")
        return cache (args);
    if (args.size() >= 2 && args[0] == "lyrics")
        return lyrics (args);
    if (args.size() >= 2 && args[0] == "model")
        return model (args);
    if (args.size() >= 2 && args[0] == "video")
        return video (args);
    if (args.size() == 2 && args[0] == "decode")
        return decodeCommand (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    if (args.size() >= 2 && (args[0] == "take" || args[0] == "retro"))
    {
        const int result = args[0] == "take" ? takeCommand (args) : retroCommand (args);
        return result < 0 ? usage() : result;
    }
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
