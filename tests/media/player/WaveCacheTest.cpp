/*
 * Checks the files that keep a song's waveform and loudness, from their names and byte layout up
 * to the worker threads that write them. The lower tests call the make and read functions
 * directly, on small WAVs, hand-written headers or a FakeReader, and hold LoudnessMeter against
 * computed levels and ffmpeg's. The WaveMaker tests replace openReader and physicalCores in its
 * options, so that the number of workers and the audio are fixed, then pump messages until a
 * condition holds. Cache paths depend on one shared root, which CacheFolder has to set before a
 * test asks for a path. The ffmpeg comparison also needs sox, espeak-ng and ffmpeg on the machine.
 */
#include "media/player/WaveMaker.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mediatest;
using namespace PlayerLib;

namespace
{
/** Points the cache root at a temporary folder for one test. */
struct CacheFolder : TempFolder
{
    CacheFolder() { setCacheRoot (dir); }
    // Runs before TempFolder's own destructor, so the root no longer names the folder by the time
    // the base class is done with it.
    ~CacheFolder() { setCacheRoot ({}); }
};

/** A reader of generated audio: a 100 Hz sine at amplitude 0.5 on every channel, any length. */
struct FakeReader : juce::AudioFormatReader
{
    // The base class gets a null stream because the samples are computed. A reader of hours of
    // audio therefore costs no disk space and hardly any memory.
    FakeReader (double rate, juce::int64 frames, int channels, std::atomic<int>* reads = nullptr)
        : juce::AudioFormatReader (nullptr, "fake"), readCount (reads)
    {
        sampleRate = rate;
        lengthInSamples = frames;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        // Tells the caller that the int pointers it passes to readSamples come back holding 32-bit
        // floats. Without it the sine's bit patterns would be taken for integer samples.
        usesFloatingPointData = true;
    }

    // Each sample is computed from its absolute position, start + i, so reads may come in any
    // order and size and still join into one continuous sine. Past lengthInSamples it writes
    // zeros, channels with a null pointer are skipped, and the read succeeds in every case.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        if (readCount != nullptr)
            ++*readCount;
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
            {
                auto* out = reinterpret_cast<float*> (dest[c]) + offset;
                for (int i = 0; i < n; ++i)
                    out[i] = start + i < lengthInSamples
                                 ? 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * (double) (start + i) / sampleRate)
                                 : 0.0f;
            }
        return true;
    }

    // Counts calls to readSamples, not frames; null turns counting off. The reader doesn't own it,
    // so it must outlive the reader, and it is atomic because a worker may read while the test
    // looks at it.
    std::atomic<int>* readCount;
};

// The reader takes over the released stream, and the true argument has the stream deleted if the
// file can't be opened as a WAV. The result is null in that case.
std::unique_ptr<juce::AudioFormatReader> wavReader (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

// Needs at least one channel, and every channel at least as long as the first, whose size sets the
// frame count. 32 bits makes JUCE store floats, so samples beyond full scale, such as 3.0,
// survive. The writer is destroyed on return, which completes the file before the caller opens it.
bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double rate = 48000.0)
{
    juce::WavAudioFormat wav;
    // JUCE's output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned int) channels.size(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    std::vector<const float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}

juce::StringArray list (std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& s : items)
        a.add (s);
    return a;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

// Builds a file field by field, so that a test can break a single one. Size 4 writes a 32-bit
// value and any other size a 64-bit one, both little-endian; extraBytes filler bytes of value 1
// follow in place of the peaks.
void writeBytes (const juce::File& f, const std::vector<std::pair<int, juce::int64>>& fields, int extraBytes)
{
    juce::FileOutputStream out (f);
    // The stream opens at the end of an existing file. Going back to 0 and truncating lets one
    // test write the same file again and again without leftovers from a longer version.
    out.setPosition (0);
    out.truncate();
    for (auto [size, value] : fields)
        if (size == 4)
            out.writeInt ((int) value);
        else
            out.writeInt64 (value);
    for (int i = 0; i < extraBytes; ++i)
        out.writeByte (1);
}

// Gives the bit pattern of d, not its rounded value, so that a double can travel through
// writeBytes as a 64-bit field: 48000.0 becomes 0x40E7700000000000.
juce::int64 doubleBits (double d)
{
    juce::int64 bits;
    std::memcpy (&bits, &d, 8);
    return bits;
}

/** ffmpeg's integrated loudness of a file (the ebur128 filter's summary). */
double ffmpegLoudness (const juce::File& file)
{
    // ffmpeg prints the filter's summary to its log on stderr, so the test captures both streams;
    // the null output discards the audio.
    juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-i", file.getFullPathName(), "-af", "ebur128", "-f", "null", "-" };
    juce::ChildProcess p;
    // NAN fails any EXPECT_NEAR, so an ffmpeg that can't be started can't pass for a measurement.
    if (! p.start (cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return NAN;
    // Reading comes before waiting: a child whose output pipe is full would block and never exit.
    const auto text = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);
    // Progress lines of the filter also carry an "I:" value, so the search starts at the last
    // summary heading and takes the first "I:" after it. The number is parsed up to the unit that
    // follows it.
    const auto summary = text.fromLastOccurrenceOf ("Integrated loudness:", false, false);
    return summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
}

// True only when sox starts, ends within 60 seconds and exits with 0, so a fixture that couldn't
// be made stops the test at the ASSERT around this call.
bool sox (const juce::StringArray& args)
{
    juce::StringArray cmd { "sox" };
    cmd.addArray (args);
    juce::ChildProcess p;
    return p.start (cmd, juce::ChildProcess::wantStdErr) && p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}
} // namespace

TEST (WaveCacheNames, hashKeyAndFolderFollowTheSongFile)
{
    // f4046 is 999494, the result of multiplying by 101 and adding each character code in turn:
    // 97, then 97 * 101 + 98 = 9895, then 9895 * 101 + 99 = 999494. A change of the hash would
    // give existing cache files names nobody looks for.
    EXPECT_EQ (juce::String::toHexString ((juce::int64) cacheHash ("abc")), "f4046");
    EXPECT_EQ (juce::String::toHexString ((juce::int64) cacheHash ("/a.wav|0|0")), "d8028551d21d7314");

    // A song that cannot be examined keys with size and time 0; without a root the cache sits beside it.
    EXPECT_EQ (cacheFileFor ("/a.wav").getFullPathName(), "/.waveforms/d8028551d21d7314.zantuwave");

    CacheFolder t;
    const auto song = t.file ("Song.wav");
    ASSERT_TRUE (writeWav (song, { std::vector<float> (100, 0.1f) }));
    const auto first = cacheFileFor (song.getFullPathName());
    EXPECT_EQ (first.getParentDirectory(), t.dir.getChildFile (".waveforms"));
    EXPECT_EQ (first.getFileName(), juce::String::toHexString ((juce::int64) cacheHash (cacheKeyFor (song))) + ".zantuwave");
    EXPECT_TRUE (cacheKeyFor (song).startsWith (song.getFullPathName() + "|" + juce::String (song.getSize()) + "|"));
    EXPECT_EQ (loudnessFileFor (song.getFullPathName()), first.withFileExtension ("zxlu"));

    // Touching the song names new cache files.
    song.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    // Path and size are unchanged here, so the new name comes from the modification time in the
    // key. Ten seconds is enough even where file times are kept in whole seconds.
    EXPECT_NE (cacheFileFor (song.getFullPathName()), first);
}

TEST (WaveCacheFiles, aHundredFrameSongGivesTwoBlocksAndTaggedLittleEndianFiles)
{
    CacheFolder t;
    const auto song = t.file ("short.wav");
    // Block one (64 frames) reaches -0.5 on the left and 0.25 on the right; block two (36 frames) is clipped.
    std::vector<float> left (100, 0.0f), right (100, 0.0f);
    left[10] = -0.5f;
    right[20] = 0.25f;
    left[70] = 3.0f;
    right[90] = -2.0f;
    ASSERT_TRUE (writeWav (song, { left, right }, 44100.0));
    auto reader = wavReader (song);
    ASSERT_NE (reader, nullptr);
    ASSERT_TRUE (makeFullCache (*reader, song.getFullPathName(), {}));

    const auto wave = bytesOf (cacheFileFor (song.getFullPathName()));
    // The header takes 4 bytes of tag and 8 each for rate, frame count and peak count, 28 in all.
    // 100 frames fill one block of 64 and part of a second, and each block has a minimum and a
    // maximum byte, hence 4.
    ASSERT_EQ (wave.getSize(), 28u + 4u);
    const auto* b = static_cast<const unsigned char*> (wave.getData());
    EXPECT_EQ (std::vector<int> (b, b + 4), (std::vector<int> { 0x56, 0x57, 0x58, 0x5A }));
    double rate = 0;
    std::memcpy (&rate, b + 4, 8);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (b + 12), 100);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (b + 20), 4);
    const auto* peaks = reinterpret_cast<const int8_t*> (b + 28);
    // Minimum and maximum run over both channels together: -0.5 on the left gives -63.5, rounded
    // to -64, and 0.25 on the right gives 31.75, rounded to 32. In the second block 3.0 and -2.0
    // are held at 127 and -127.
    EXPECT_EQ (std::vector<int> (peaks, peaks + 4), (std::vector<int> { -64, 32, -127, 127 }));

    const auto loud = bytesOf (loudnessFileFor (song.getFullPathName()));
    // A 4-byte tag and two doubles, loudness first and then the peak.
    ASSERT_EQ (loud.getSize(), 20u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (loud.getData()), 0x5A584C55u);
    // Shorter than one 400 ms block: no loudness, but a peak.
    Loudness l;
    ASSERT_TRUE (readLoudnessFile (loudnessFileFor (song.getFullPathName()), l));
    EXPECT_EQ (l.lufs, silentDb);
    // The sample at 3.0 lies about 9.5 dB above full scale. The waveform bytes clamp it, but the
    // loudness file must keep it.
    EXPECT_GT (l.peakDb, 0.0);

    WaveData d;
    ASSERT_TRUE (readCachedWaveform (song.getFullPathName(), d));
    EXPECT_EQ (d.frames, 100);
    EXPECT_EQ (d.peaks.size(), 4u);
    EXPECT_FALSE (d.preview);
}

// Full scale is 127, so 0.5 lands on 63.5 and goes to the even neighbour 64. The range is
// symmetric: even -9.0 stops at -127, not at -128. NaN has no integer value and is mapped to 0.
TEST (WaveCacheFiles, waveBytesRoundHalvesToEvenAndClamp)
{
    EXPECT_EQ (waveByte (0.5f), 64); // 63.5
    EXPECT_EQ (waveByte (-0.5f), -64); // -63.5
    EXPECT_EQ (waveByte (2.0f), 127);
    EXPECT_EQ (waveByte (-9.0f), -127);
    EXPECT_EQ (waveByte (NAN), 0);
}

TEST (WaveCacheFiles, damagedHeadersCountAsMissing)
{
    TempFolder t;
    const auto f = t.file ("x.zantuwave");
    const juce::int64 rate = doubleBits (48000.0);
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, juce::int64>> fields;
        int extra;
    };
    // The sound header has 100 frames, which make two blocks and so 4 peak bytes, and each case
    // breaks one rule of it. In "count beyond the file" the count does match the frames (2^38 / 64
    // * 2 = 2^33), so only a comparison with the file's size can refuse it. The tag of "wrong tag"
    // is the one preview files carry.
    const std::vector<Case> cases {
        { "huge count", { { 4, 0x5A585756 }, { 8, rate }, { 8, 100 }, { 8, (juce::int64) 1 << 60 } }, 4 },
        { "negative count", { { 4, 0x5A585756 }, { 8, rate }, { 8, 100 }, { 8, -4 } }, 4 },
        { "count beyond the file", { { 4, 0x5A585756 }, { 8, rate }, { 8, (juce::int64) 64 << 32 }, { 8, (juce::int64) 2 << 32 } }, 4 },
        { "count not matching frames", { { 4, 0x5A585756 }, { 8, rate }, { 8, 100 }, { 8, 2 } }, 2 },
        { "wrong tag", { { 4, 0x5A585743 }, { 8, rate }, { 8, 100 }, { 8, 4 } }, 4 },
        { "short file", { { 4, 0x5A585756 }, { 8, rate }, { 8, 100 }, { 8, 4 } }, 3 },
        { "no count", { { 4, 0x5A585756 }, { 8, rate } }, 0 },
    };
    for (const auto& c : cases)
    {
        writeBytes (f, c.fields, c.extra);
        WaveData d;
        EXPECT_FALSE (readWaveFile (f, d)) << c.what;
        EXPECT_TRUE (d.peaks.empty()) << c.what;
    }
    // The undamaged header with its 4 bytes is accepted, which shows that the refusals above come
    // from the altered fields and not from the way the file is written.
    writeBytes (f, { { 4, 0x5A585756 }, { 8, rate }, { 8, 100 }, { 8, 4 } }, 4);
    WaveData good;
    EXPECT_TRUE (readWaveFile (f, good));

    const auto p = t.file ("x.zxwc");
    // The preview header has one more 4-byte field after the tag, the frames in a column.
    writeBytes (p, { { 4, 0x5A585743 }, { 4, 64 }, { 8, rate }, { 8, 100 }, { 8, (juce::int64) 1 << 60 } }, 4);
    EXPECT_FALSE (readPreviewFile (p, good));
    // A preview holds two bytes for each column of at least one block: a column under a block, or
    // a count that does not match the frames, reads as missing (its peaks would be read past their end).
    writeBytes (p, { { 4, 0x5A585743 }, { 4, 1 }, { 8, rate }, { 8, 100 }, { 8, 4 } }, 4);
    EXPECT_FALSE (readPreviewFile (p, good));
    // 1000 frames in columns of 64 make 16 columns and so 32 bytes; a count of 4 would leave the
    // drawing code with too few.
    writeBytes (p, { { 4, 0x5A585743 }, { 4, 64 }, { 8, rate }, { 8, 1000 }, { 8, 4 } }, 4);
    EXPECT_FALSE (readPreviewFile (p, good));
    writeBytes (p, { { 4, 0x5A585743 }, { 4, 64 }, { 8, rate }, { 8, 100 }, { 8, 4 } }, 4);
    ASSERT_TRUE (readPreviewFile (p, good));
    EXPECT_EQ (good.framesPerPair, 64);
    EXPECT_TRUE (good.preview);
}

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than the limit set here, so the test is left out
// of their builds.
TEST (WaveCacheFiles, aHugeCountAllocatesNothingUnderAnAddressSpaceLimit)
{
    TempFolder t;
    const auto f = t.file ("x.zantuwave");
    // Consistent with its frame count (8 GB of waveform) but far beyond the file.
    const juce::int64 frames = (juce::int64) 64 << 32;
    writeBytes (f, { { 4, 0x5A585756 }, { 8, doubleBits (48000.0) }, { 8, frames }, { 8, (juce::int64) 2 << 32 } }, 64);
    // The limit can't be lifted for a single call, so a child process takes it and the test
    // process keeps its own address space.
    const pid_t child = fork();
    if (child == 0)
    {
        // 4 GB is half of what the header asks for, so memory for the claimed 8 GB can't be had in
        // the child. The reader must compare the count with the file's size before it allocates.
        rlimit limit { (rlim_t) 4 << 30, (rlim_t) 4 << 30 };
        setrlimit (RLIMIT_AS, &limit);
        WaveData d;
        // Exit code 0 means the file was refused. _exit skips the exit handlers and buffered
        // output that the child inherited from the test process.
        _exit (readWaveFile (f, d) ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
}
#endif

TEST (WaveCacheFiles, previewsStartAtFourMinutesWithClampedColumns)
{
    struct Case
    {
        double seconds;
        int columns;
    };
    // The column counts fit one column for every two seconds, held between 600 and 2000: 240 s
    // would give 120 and gets 600, 2000 s gives 1000, and three hours would give 5400 and gets
    // 2000. At 239 s no preview is made at all.
    for (const auto c : { Case { 239.0, 0 }, Case { 240.0, 600 }, Case { 2000.0, 1000 }, Case { 3 * 3600.0, 2000 } })
    {
        CacheFolder t;
        const auto path = t.file ("song.mp3").getFullPathName();
        std::atomic<int> reads { 0 };
        FakeReader reader (48000.0, (juce::int64) (c.seconds * 48000.0), 2, &reads);
        EXPECT_EQ (makePreviewCache (reader, path, {}), c.columns > 0) << c.seconds;
        WaveData d;
        EXPECT_EQ (readPreviewFile (previewFileFor (path), d), c.columns > 0);
        EXPECT_EQ ((int) d.peaks.size(), 2 * c.columns) << c.seconds;
        if (c.columns > 0)
        {
            // Columns are rounded up to whole frames so that they cover the song to its end. For
            // 240 s that is 11,520,000 / 600 = 19200 frames, or 40 periods of the sine.
            EXPECT_EQ (d.framesPerPair, (int) std::ceil (c.seconds * 48000.0 / c.columns));
            EXPECT_LE (reads.load(), c.columns) << "one read per column at most";
            // A column of a sine spans both halves.
            EXPECT_LT (d.peaks[0], 0);
            EXPECT_GT (d.peaks[1], 0);
        }
    }
}

// The peak scan passes over samples that cannot raise the peak: a later peak that lies only
// between samples, above every sample so far, must still be found.
TEST (WaveCacheLoudness, aLaterPeakBetweenSamplesIsFoundAfterALouderSample)
{
    LoudnessMeter meter (48000.0);
    std::vector<float> song;
    for (int i = 0; i < 48000; ++i)
        song.push_back (0.7f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0));
    const float sampled = 0.9f * std::sqrt (0.5f); // a quarter of the rate at 45 degrees: samples at 0.64
    // The pattern is two samples up, two down. Halfway between two equal samples a, with -a on
    // either side, the cubic gives (9a + 9a + a + a) / 16 = 1.25a, which is 0.9 * 0.884 = 0.796,
    // about -2.0 dB.
    for (int i = 0; i < 4800; ++i)
        song.push_back ((i % 4 < 2) ? sampled : -sampled);
    meter.process (song.data(), nullptr, (int) song.size());
    // The cubic through the samples peaks at 0.884 of the sine's height between them.
    EXPECT_NEAR (meter.peakDb(), 20.0 * std::log10 (0.9 * 0.884), 0.1);
}

TEST (WaveCacheLoudness, silenceAndShortSongsGiveMinusHundred)
{
    // Five seconds fill many 400 ms blocks that are all silent, while 0.3 seconds fill none. Both
    // ways must end at the same floor and not at the logarithm of zero.
    for (const double seconds : { 5.0, 0.3 })
    {
        LoudnessMeter silent (48000.0);
        std::vector<float> zeros ((size_t) (seconds * 48000.0), 0.0f);
        silent.process (zeros.data(), zeros.data(), (int) zeros.size());
        EXPECT_EQ (silent.integratedLufs(), -100.0) << seconds;
        EXPECT_EQ (silent.peakDb(), -100.0) << seconds;
    }
    LoudnessMeter shortTone (48000.0);
    // 14400 samples are 0.3 seconds, too short for one loudness block. The peak needs no block, so
    // it is still measured, at about -6 dB.
    std::vector<float> tone (14400);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (0.1 * (double) i);
    shortTone.process (tone.data(), nullptr, (int) tone.size());
    EXPECT_TRUE (shortTone.blocks().empty());
    EXPECT_EQ (shortTone.integratedLufs(), -100.0);
    EXPECT_NEAR (shortTone.peakDb(), 20.0 * std::log10 (0.5), 0.05);
}

TEST (WaveCacheLoudness, agreesWithFfmpegOnGeneratedSignals)
{
    CacheFolder t;
    const auto voice = t.file ("voice.wav"), voice48 = t.file ("voice48.wav"), noise = t.file ("noise.wav");
    ASSERT_TRUE (sox ({ "-n", "-r", "48000", "-c", "1", t.file ("sine.wav").getFullPathName(), "synth", "8", "sine", "1000", "vol", "0.1" }));
    ASSERT_TRUE (sox ({ "-n", "-r", "48000", "-c", "1", t.file ("pink.wav").getFullPathName(), "synth", "8", "pinknoise", "vol", "0.3" }));
    // Two channels at 44.1 kHz: this covers the summing over channels and the weighting filter at
    // a second sample rate.
    ASSERT_TRUE (sox ({ "-n", "-r", "44100", "-c", "2", t.file ("mix.wav").getFullPathName(), "synth", "8", "sine", "440", "brownnoise", "vol", "0.4" }));
    {
        juce::ChildProcess p;
        ASSERT_TRUE (p.start (juce::StringArray { "espeak-ng", "-w", voice.getFullPathName(), "The quick brown fox jumps over the lazy dog, twice over." }));
        ASSERT_TRUE (p.waitForProcessToFinish (60000));
    }
    // The speech comes at the synthesizer's own rate, and sox mixes only inputs of equal rate, so
    // it is brought to the noise's 48 kHz first.
    ASSERT_TRUE (sox ({ voice.getFullPathName(), "-r", "48000", voice48.getFullPathName() }));
    ASSERT_TRUE (sox ({ "-n", "-r", "48000", "-c", "1", noise.getFullPathName(), "synth", "4", "whitenoise", "vol", "0.02" }));
    ASSERT_TRUE (sox ({ "-m", voice48.getFullPathName(), noise.getFullPathName(), t.file ("speech.wav").getFullPathName() }));

    for (const auto* name : { "sine.wav", "pink.wav", "mix.wav", "speech.wav" })
    {
        const auto f = t.file (name);
        auto reader = wavReader (f);
        ASSERT_NE (reader, nullptr) << name;
        ASSERT_TRUE (makeFullCache (*reader, f.getFullPathName(), {})) << name;
        Loudness l;
        ASSERT_TRUE (readLoudnessFile (loudnessFileFor (f.getFullPathName()), l)) << name;
        const double reference = ffmpegLoudness (f);
        // ffmpeg prints its result with one decimal, so up to half of this tolerance is rounding
        // in the reference.
        EXPECT_NEAR (l.lufs, reference, 0.1) << name;
        if (juce::String (name) == "sine.wav")
        {
            // A sine of amplitude 0.1 has a mean square of 0.005, or -23.0 dB. At 1 kHz the gain
            // of the K-weighting and the -0.691 offset of the loudness formula cancel, so the
            // figure can be checked without ffmpeg.
            EXPECT_NEAR (l.lufs, -23.0, 0.1);
            EXPECT_NEAR (l.peakDb, -20.0, 0.05);
        }
    }
}

TEST (WaveCacheLoudness, readLoudnessKeepsAMemoAndRejectsUnusableFiles)
{
    CacheFolder t;
    const auto path = t.file ("a.wav").getFullPathName();
    const auto file = loudnessFileFor (path);
    // The loudness file is written by hand here, and opening an output stream doesn't create the
    // folder.
    file.getParentDirectory().createDirectory();
    writeBytes (file, { { 4, 0x5A584C55 }, { 8, doubleBits (-14.5) }, { 8, doubleBits (-1.25) } }, 0);
    LoudnessMemo memo;
    Loudness l;
    ASSERT_TRUE (readLoudness (memo, path, l));
    EXPECT_EQ (l.lufs, -14.5);
    EXPECT_EQ (l.peakDb, -1.25);
    file.deleteFile();
    EXPECT_TRUE (readLoudness (memo, path, l)) << "the memo answers";
    memo.erase (path);
    // With the entry erased and the file gone the call fails, which shows that the success before
    // it came from the memo.
    EXPECT_FALSE (readLoudness (memo, path, l));

    writeBytes (file, { { 4, 0x5A584C55 }, { 8, doubleBits (NAN) }, { 8, doubleBits (-1.0) } }, 0);
    EXPECT_FALSE (readLoudness (memo, path, l));
    // Neither the missing file nor the NaN one left an entry, so a good file written later would
    // still be read.
    EXPECT_TRUE (memo.empty());
    writeBytes (file, { { 4, 0x5A584C55 }, { 8, doubleBits (-100.0) }, { 8, doubleBits (-100.0) } }, 0);
    EXPECT_FALSE (readLoudness (memo, path, l)) << "silence is no usable loudness";
    // The silent result is remembered although the call returns false, unlike the NaN one.
    EXPECT_EQ (memo.size(), 1u);
}

TEST (WaveMaker, workerCountFollowsPhysicalCores)
{
    // The expected values are two less than the cores, held between 1 and 6: 3 cores give 1, 7
    // give 5, and 12 stop at 6.
    for (const auto& [cores, workers] : { std::pair { 1, 1 }, { 2, 1 }, { 3, 1 }, { 6, 4 }, { 7, 5 }, { 8, 6 }, { 12, 6 } })
        EXPECT_EQ (WaveMaker::workerCountFor (cores), workers) << cores;
}

TEST (WaveMakerThreads, aPriorityRequestGoesToTheFrontOfBothQueues)
{
    CacheFolder t;
    // Manual reset: one signal lets the waiting worker go and every later wait pass at once. It is
    // declared before the maker, as is the counter, because the worker uses both until the maker
    // is destroyed.
    juce::WaitableEvent release { true };
    std::atomic<int> opened { 0 };
    WaveMaker::Options options;
    // Two cores give one worker, so a single blocked job holds everything else in the queues,
    // where the test can inspect it.
    options.physicalCores = []
    { return 2; };
    options.openReader = [&] (juce::AudioFormatManager&, const juce::File&)
    {
        ++opened;
        // The time limit keeps a failed assertion from hanging the run, since the maker's
        // destructor would otherwise meet a worker that nobody releases.
        release.wait (20000);
        return std::unique_ptr<juce::AudioFormatReader>();
    };
    {
        WaveMaker maker (options);
        const auto a = t.file ("a.wav").getFullPathName(), b = t.file ("b.wav").getFullPathName(),
                   c = t.file ("c.wav").getFullPathName();
        maker.enqueue (a, false);
        EXPECT_EQ (maker.workerCount(), 1);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return opened.load() == 1; },
                                         10000));
        maker.enqueue (b, false);
        maker.enqueue (c, false);
        maker.enqueue (b, false);
        // The worker has taken a's preview job, so a is left only in the full queue. The second
        // request for b adds no duplicate and doesn't move it.
        EXPECT_EQ (maker.previewQueueCopy(), list ({ b, c }));
        EXPECT_EQ (maker.fullQueueCopy(), list ({ a, b, c }));
        maker.enqueue (c, true);
        EXPECT_EQ (maker.previewQueueCopy(), list ({ c, b }));
        EXPECT_EQ (maker.fullQueueCopy(), list ({ c, a, b }));
        // The song a worker has is not queued again.
        maker.enqueue (a, true);
        // Even with priority, a neither returns to a queue nor moves ahead of c while the worker
        // holds it.
        EXPECT_EQ (maker.fullQueueCopy(), list ({ c, a, b }));
        release.signal();
        // openReader returns null, so no job can write a file. Songs that can't be opened must
        // still leave the queues, or the maker would never become idle.
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return maker.idle(); },
                                         10000));
    }
}

TEST (WaveMakerThreads, makesPreviewThenFullFilesAndLoadsThem)
{
    CacheFolder t;
    WaveMaker::Options options;
    // One worker runs the jobs one after the other, which fixes the order of the two notices
    // checked below.
    options.physicalCores = []
    { return 1; };
    // 300 seconds is past the four minutes at which previews start, and the low rate keeps the
    // full job short.
    options.openReader = [] (juce::AudioFormatManager&, const juce::File&)
    { return std::make_unique<FakeReader> (8000.0, (juce::int64) 300 * 8000, 1); };
    WaveMaker maker (options);
    std::vector<bool> ready;
    maker.onReady = [&] (const juce::File&, bool full)
    { ready.push_back (full); };
    const auto path = t.file ("long.mp3").getFullPathName();
    WaveData d;
    // Nothing is cached yet, so this returns false. It also queues the song: the test makes no
    // other request before it waits for the files.
    EXPECT_FALSE (maker.loadWaveform (path, d));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return ready.size() == 2; },
                                     20000));
    EXPECT_EQ (ready, (std::vector<bool> { false, true }));
    ASSERT_TRUE (maker.loadWaveform (path, d));
    EXPECT_FALSE (d.preview);
    // 2,400,000 frames in blocks of 64 make 37,500 blocks and 75,000 bytes. A preview would have
    // only 1200.
    EXPECT_EQ (d.peaks.size(), 2u * (300u * 8000u / 64u));
    // Both files exist: another request does nothing.
    maker.enqueue (path, true);
    EXPECT_TRUE (maker.fullQueueCopy().isEmpty());
    Loudness l;
    ASSERT_TRUE (readLoudnessFile (loudnessFileFor (path), l));
    // A mono sine at 0.5: mean square 0.125, -9.7 LUFS give or take the K-weighting at 100 Hz.
    EXPECT_NEAR (l.lufs, 10.0 * std::log10 (0.125) - 0.691, 1.0);
}

TEST (WaveMakerThreads, destroyingTheMakerStopsALongJobSoonAndLeavesNoFile)
{
    CacheFolder t;
    std::atomic<int> reads { 0 };
    WaveMaker::Options options;
    options.physicalCores = []
    { return 1; };
    options.openReader = [&] (juce::AudioFormatManager&, const juce::File&)
    { return std::make_unique<FakeReader> (48000.0, (juce::int64) 3 * 3600 * 48000, 2, &reads); };
    const auto path = t.file ("long.mp3").getFullPathName();
    double destroyMs = 0;
    {
        auto maker = std::make_unique<WaveMaker> (options);
        // A preview file already there: the worker goes to the full job at once.
        previewFileFor (path).getParentDirectory().createDirectory();
        // The text is no valid preview, but the file's existence is enough for the preview job to
        // be passed over.
        previewFileFor (path).replaceWithText ("x");
        maker->enqueue (path, false);
        // More than three reads show that the full job is under way, so the destructor below has
        // to interrupt it and not merely drop a waiting song.
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return reads.load() > 3; },
                                         20000));
        const auto start = std::chrono::steady_clock::now();
        maker.reset();
        destroyMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }
    // The song has over 500 million frames, so the worker must notice the stop between reads and
    // not finish the file first.
    EXPECT_LT (destroyMs, 1000.0);
    EXPECT_FALSE (cacheFileFor (path).exists());
    EXPECT_FALSE (loudnessFileFor (path).exists());
    // The one file left is the preview put there above; a half-written temporary file would raise
    // the count.
    EXPECT_EQ (t.dir.getChildFile (".waveforms").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (WaveMakerThreads, workersStartingTogetherAllWriteIntoANewCacheFolder)
{
    // Regression: a worker that lost the race to create ".waveforms" dropped its song.
    for (int round = 0; round < 10; ++round)
    {
        CacheFolder t;
        WaveMaker::Options options;
        options.physicalCores = []
        { return 8; };
        // The first six jobs wait for each other, so that all six reach the missing folder together.
        std::atomic<int> opened { 0 };
        // Eight cores give six workers, and each waits here until six readers have been asked for.
        // Later jobs find the count already reached and pass straight through. The five-second
        // limit keeps the test from locking up if fewer workers run.
        options.openReader = [&opened] (juce::AudioFormatManager&, const juce::File&)
        {
            ++opened;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (opened.load() < 6 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            // Four minutes at 100 Hz: a preview file too.
            return std::make_unique<FakeReader> (100.0, 24000, 1);
        };
        WaveMaker maker (options);
        juce::StringArray songs;
        for (int i = 0; i < 24; ++i)
            songs.add (t.file ("s" + juce::String (i) + ".wav").getFullPathName());
        for (const auto& s : songs)
            maker.enqueue (s, false);
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return maker.idle(); },
                                         20000));
        // Existence is all that counts here: a 100 Hz sine sampled at 100 Hz is practically
        // silent, and its loudness file must be written all the same.
        for (const auto& s : songs)
            ASSERT_TRUE (cacheFileFor (s).existsAsFile() && loudnessFileFor (s).existsAsFile() && previewFileFor (s).existsAsFile())
                << "round " << round << " " << s;
    }
}

TEST (WaveMakerThreads, aSongStaysInProgressWhileItsOtherJobRuns)
{
    // Regression: the preview job's end dropped the song from the work list while the full job still ran.
    CacheFolder t;
    WaveMaker::Options options;
    // Four cores give two workers, so the preview job and the full job of the one song can run
    // side by side.
    options.physicalCores = []
    { return 4; };
    options.openReader = [] (juce::AudioFormatManager&, const juce::File&)
    { return std::make_unique<FakeReader> (48000.0, (juce::int64) 300 * 48000, 2); };
    WaveMaker maker (options);
    const auto path = t.file ("long.wav").getFullPathName();
    maker.enqueue (path, false);
    // The full job reads 14.4 million frames and outlasts the preview job. If the maker reported
    // idle when the preview ended, the wait would stop too early and the full files checked below
    // could be missing.
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return maker.idle(); },
                                     20000));
    EXPECT_TRUE (previewFileFor (path).existsAsFile());
    EXPECT_TRUE (cacheFileFor (path).existsAsFile());
    EXPECT_TRUE (loudnessFileFor (path).existsAsFile());
}
