// Loading generated WAV files into pad slots, and the retirement of replaced
// samples under an injected clock.

#include "pads/PadSampleLoading.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/Analysis.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <unistd.h>

namespace
{
// Checks loadPadSample and the slots it fills by handing it real files made on the spot and
// reading the slot back. The audio comes from a function or from ffmpeg, and the results are
// compared with worked figures or a reference decode. A slot holds its sample twice: sample is the
// raw pointer, owner the shared one that keeps it alive. Replacing or clearing it puts the old one
// in retiredSamples with a time stamp, and purgeRetiredSamples drops it later. The stamps come
// from the member now, so a test must set now before the call that should see it.
struct PadLoadingTest : ::testing::Test
{
    testkit::TempDataFolder home;
    SamplePads pads;
    uint32_t now = 1000;

    PadLoadingTest()
    {
        // The lambda reads now through this when it is called, so assigning now moves the clock
        // without setting clockMs again.
        pads.clockMs = [this]
        { return now; };
    }

    /** A WAV of the given channels and length; sample (channel, frame) gives its values. */
    juce::File writeWav (const juce::String& name, int channels, double seconds, double rate,
                         const std::function<float (int, int)>& sample)
    {
        // Names must differ within a test, since a juce::FileOutputStream opened on an existing
        // file starts writing after its old contents.
        auto file = home.root().getChildFile (name);
        const int frames = (int) std::lround (seconds * rate);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, sample (c, i));
        juce::WavAudioFormat wav;
        // JUCE writes 32-bit WAV as floating point, so even a NaN reaches the disk. The writer
        // owns the stream and completes the header when it is destroyed on return, so a caller
        // gets a finished file.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    // The sign flips on every frame, so each frame has the magnitude peak exactly and the measured
    // peak does not depend on where a wave's crest falls.
    juce::File tone (const juce::String& name, float peak, int channels = 1, double seconds = 0.1)
    {
        return writeWav (name, channels, seconds, 48000.0, [peak] (int, int i)
                         { return peak * (i % 2 == 0 ? 1.0f : -1.0f); });
    }
};

// The take is 180 s at 8000 Hz, 1,440,000 frames, of which 120 s, 960,000 frames, are kept. The
// low rate keeps the file small.
TEST_F (PadLoadingTest, loadsUpToTwoMinutesWithNameTrimAndChangeCallback)
{
    int changes = 0;
    pads.onChange = [&changes]
    { ++changes; };
    // Trim and name start away from the values a load sets, so the checks below prove that it
    // resets them.
    pads.pads[5].start.store (0.3f);
    pads.pads[5].end.store (0.6f);
    pads.pads[5].name = "old";
    const auto file = writeWav ("Long Take.wav", 1, 180.0, 8000.0, [] (int, int i)
                                { return (float) (i % 100) / 200.0f; });

    ASSERT_TRUE (loadPadSample (pads, 5, file));
    const auto* s = pads.pads[5].sample.load();
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s, pads.pads[5].owner.get());
    EXPECT_EQ (s->length, 120 * 8000);
    EXPECT_EQ (s->left.size(), (size_t) (120 * 8000));
    EXPECT_EQ (s->sampleRate, 8000.0);
    EXPECT_EQ (pads.pads[5].name, "Long Take");
    EXPECT_EQ (pads.pads[5].path, file.getFullPathName());
    EXPECT_EQ (pads.pads[5].start.load(), 0.0f);
    EXPECT_EQ (pads.pads[5].end.load(), 1.0f);
    EXPECT_EQ (changes, 1);
}

// The expected gain is 0.891 / peak, held to at most 100, and 1 for silence. So 0.5 gives 1.782,
// 0.001 would give 891 and is held at 100, and 0 must not become a division by zero.
TEST_F (PadLoadingTest, normalisingGainFollowsThePeak)
{
    const struct
    {
        float peak;
        float gain;
    } cases[] = { { 0.5f, 1.782f }, { 0.001f, 100.0f }, { 0.0f, 1.0f }, { 0.891f, 1.0f } };
    int slot = 0;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (loadPadSample (pads, (unsigned) slot, tone ("peak" + juce::String (slot) + ".wav", c.peak))) << c.peak;
        EXPECT_NEAR (pads.pads[(size_t) slot].owner->normGain, c.gain, 1e-3f) << c.peak;
        ++slot;
    }
    // The right channel counts too.
    const auto file = writeWav ("right.wav", 2, 0.1, 48000.0, [] (int c, int)
                                { return c == 0 ? 0.1f : 0.5f; });
    ASSERT_TRUE (loadPadSample (pads, 9, file));
    EXPECT_NEAR (pads.pads[9].owner->normGain, 1.782f, 1e-3f);
}

TEST_F (PadLoadingTest, monoIsCopiedAndChannelsPastTwoAreIgnored)
{
    ASSERT_TRUE (loadPadSample (pads, 0, writeWav ("mono.wav", 1, 0.01, 48000.0, [] (int, int i)
                                                   { return (float) i / 1000.0f; })));
    const auto& mono = *pads.pads[0].owner;
    EXPECT_EQ (mono.left, mono.right);
    EXPECT_FLOAT_EQ (mono.left[100], 0.1f);

    // The channels hold 0.1, 0.2, 0.3 and 0.4, so a mixdown or a wrong pick would show. Counting
    // all four would give a gain of 0.891 / 0.4, about 2.23, in place of 4.455.
    ASSERT_TRUE (loadPadSample (pads, 1, writeWav ("quad.wav", 4, 0.01, 48000.0, [] (int c, int)
                                                   { return 0.1f * (float) (c + 1); })));
    const auto& quad = *pads.pads[1].owner;
    EXPECT_FLOAT_EQ (quad.left[10], 0.1f);
    EXPECT_FLOAT_EQ (quad.right[10], 0.2f);
    // Channels three and four neither play nor raise the peak.
    EXPECT_NEAR (quad.normGain, 0.891f / 0.2f, 1e-3f);
}

TEST_F (PadLoadingTest, refusedFilesLeaveTheSlotAsItWas)
{
    const auto good = tone ("good.wav", 0.5f);
    ASSERT_TRUE (loadPadSample (pads, 63, good));
    const auto* before = pads.pads[63].sample.load();

    auto text = home.root().getChildFile ("notes.wav");
    text.replaceWithText ("not a sound file");
    const auto empty = writeWav ("empty.wav", 2, 0.0, 48000.0, [] (int, int)
                                 { return 0.0f; });
    auto nothing = home.root().getChildFile ("nothing.mp3");
    nothing.create();
    const auto deadLink = home.root().getChildFile ("gone.wav");
    // symlink takes the target first and does not need it to exist, so the link dangles from the
    // start. A check that follows links cannot tell it from a missing file.
    ASSERT_EQ (::symlink (home.root().getChildFile ("moved away.wav").getFullPathName().toRawUTF8(), deadLink.getFullPathName().toRawUTF8()), 0);
    const struct
    {
        unsigned slot;
        juce::File file;
        const char* why;
    } cases[] = {
        { 64, good, "There is no such pad." },
        { 63, text, "The file holds no audio in a format Zantu Mix reads." },
        { 63, empty, "The file holds no audio." },
        { 63, nothing, "The file is empty." },
        { 63, home.root().getChildFile ("missing.wav"), "The file is not there." },
        { 63, deadLink, "The file is a link whose target is gone." },
    };
    for (const auto& c : cases)
    {
        // A refusal that forgot to write its reason would leave this word behind.
        juce::String why = "stale";
        EXPECT_FALSE (loadPadSample (pads, c.slot, c.file, &why)) << c.why;
        EXPECT_EQ (why, c.why);
    }
    EXPECT_EQ (padSampleRefusal (text, "The file holds no audio in a format Zantu Mix reads."),
               "Cannot read \"notes.wav\": The file holds no audio in a format Zantu Mix reads.");
    // The same address shows that no refusal swapped the sample. The empty retired list below also
    // shows that the first load, into an empty slot, retired nothing.
    EXPECT_EQ (pads.pads[63].sample.load(), before);
    EXPECT_EQ (pads.pads[63].name, "good");
    EXPECT_TRUE (pads.retiredSamples.empty());
}

// Pins the pads' own reader: a VBR MP3 without a Xing header loaded at the length its first frame
// suggests (40 % of it), a WAV of data size 0 was refused without a word, a streamed WAV (sizes
// 0xFFFFFFFF) loaded as two minutes, most of it silence after the tone, and an MP3, FLAC, AIFF or
// M4A cut short loaded at its header's length, silence after the end.
TEST_F (PadLoadingTest, songsLoadAtTheLengthThePlayerReads)
{
    mediatest::TempFolder temp;
    constexpr double toneHz = 1000.0, toneAmplitude = 0.3;
    // Noise first, so that the first frames' bitrate is far above the file's average.
    const juce::String signal = "if(lt(t\\,2)\\,0.5*(2*random(0)-1)\\," + juce::String (toneAmplitude) + "*sin(2*PI*" + juce::String (toneHz) + "*t))";
    const auto source = temp.file ("source.wav");
    ASSERT_TRUE (mediatest::ffmpeg ({ "-f", "lavfi", "-i", "aevalsrc=" + signal + "|" + signal + ":s=44100:d=20", "-c:a", "pcm_s16le",
                                      source.getFullPathName() }));

    const auto mp3 = temp.file ("noxing.mp3");
    ASSERT_TRUE (mediatest::ffmpeg ({ "-i", source.getFullPathName(), "-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0", "-id3v2_version",
                                      "0", mp3.getFullPathName() }));

    // The same WAV with the sizes its header gives changed in place.
    juce::MemoryBlock wav;
    ASSERT_TRUE (source.loadFileAsData (wav));
    const std::string bytes (static_cast<const char*> (wav.getData()), wav.getSize());
    // Other chunks may stand before the data chunk, so its place is searched for and not taken as
    // fixed.
    const auto dataAt = bytes.find ("data");
    ASSERT_NE (dataAt, std::string::npos);
    const auto withSizes = [&] (const juce::String& name, uint32_t riff, uint32_t data)
    {
        auto copy = wav;
        auto* b = static_cast<uint8_t*> (copy.getData());
        // WAV sizes are little-endian, so i = 0 writes the lowest byte. The RIFF size stands at
        // byte 4, the data size in the four bytes after the word data.
        for (int i = 0; i < 4; ++i)
        {
            b[4 + i] = (uint8_t) (riff >> (8 * i));
            b[dataAt + 4 + (size_t) i] = (uint8_t) (data >> (8 * i));
        }
        const auto file = temp.file (name);
        file.replaceWithData (copy.getData(), copy.getSize());
        return file;
    };
    const auto riffSize = (uint32_t) wav.getSize() - 8;
    // The first 60 % of an MP3 whose Info (CBR) or Xing (VBR) header counts the whole 20 s.
    const auto cutMp3 = [&] (const juce::String& name, const juce::StringArray& codec)
    {
        const auto whole = temp.file ("whole-" + name);
        juce::StringArray args { "-i", source.getFullPathName(), "-c:a", "libmp3lame" };
        args.addArray (codec);
        args.add (whole.getFullPathName());
        juce::MemoryBlock bytes;
        // ASSERT macros return without a value and cannot be used in a lambda that returns a File.
        // The empty File given back here fails the existsAsFile check in the loop.
        if (! mediatest::ffmpeg (args) || ! whole.loadFileAsData (bytes))
            return juce::File();
        const auto file = temp.file (name);
        // The bytes are cut without encoding again, so the header keeps its count for the full 20
        // s. At 128 kbit/s about 320,000 bytes become 192,000.
        file.replaceWithData (bytes.getData(), bytes.getSize() * 6 / 10);
        return file;
    };
    struct Case
    {
        juce::String what;
        juce::File file;
        bool cut;
        /** How far ffmpeg's decode and the pad's may end apart (frames). */
        int tolerance;
    };
    // The WAVs are plain PCM and allow no difference; the MP3s may be off by 1152 samples, one MP3
    // frame.
    std::vector<Case> cases {
        { "a VBR MP3 without a Xing header", mp3, false, 1152 },
        { "a WAV whose data size is 0", withSizes ("size0.wav", riffSize, 0), false, 0 },
        { "a streamed WAV", withSizes ("streamed.wav", 0xFFFFFFFF, 0xFFFFFFFF), false, 0 },
        { "a CBR MP3 cut at 60 % under its Info header", cutMp3 ("cbr-cut.mp3", { "-b:a", "128k" }), true, 1152 },
        { "a VBR MP3 cut at 60 % under its Xing header", cutMp3 ("vbr-cut.mp3", { "-q:a", "0" }), true, 1152 },
    };
    // Every format the pads read, whole and cut short (a lossless file cut at 25 % ends in the
    // noise of the first 2 s, which takes most of its bytes).
    int made = 0;
    for (const auto& format : mediatest::songFormats())
    {
        const auto whole = temp.file ("whole" + juce::String (made++) + "." + format.extension);
        ASSERT_TRUE (mediatest::encodeSong (source, format, whole)) << format.name;
        for (const int percent : { 25, 50, 90, 100 })
            cases.push_back ({ juce::String (format.name) + " at " + juce::String (percent) + " %",
                               mediatest::cutAt (whole, temp.file ("cut" + juce::String (made) + "-" + juce::String (percent) + "." + format.extension), percent / 100.0),
                               percent < 100, format.toleranceFrames });
    }
    // Every case takes a slot of its own. Five cases plus four for each format must fit into slots
    // 10 to 63, which leaves room for 12 formats.
    unsigned slot = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.file.existsAsFile());
        // Opus decodes at 48000 whatever rate went in; the others keep the source's 44100.
        const double rate = c.what.startsWith ("Opus") ? 48000.0 : 44100.0;
        const auto reference = mediatest::referenceDecode (c.file, temp);
        const auto truth = (double) reference.size() / 2.0;
        // Guards the fixture itself: a cut file that still decoded to nearly 20 s, or a whole one
        // that did not, would prove nothing.
        if (c.cut)
            ASSERT_LT (truth / rate, 19.0) << "the fixture is not cut short";
        else
            ASSERT_NEAR (truth / rate, 20.0, 0.1) << "ffmpeg reads the fixture at another length";

        juce::String why;
        ASSERT_TRUE (loadPadSample (pads, slot, c.file, &why)) << why;
        EXPECT_TRUE (why.isEmpty());
        const auto& sample = *pads.pads[slot].owner;
        EXPECT_EQ (sample.sampleRate, rate);
        EXPECT_NEAR ((double) sample.length, truth, c.tolerance);
        // The pad plays the song to its end as ffmpeg decodes it: no silence after it, no end
        // cut off; where the end is in the tone, the tone.
        const size_t tail = 11025;
        ASSERT_GE (sample.left.size(), tail + 2048);
        // The window stops 2048 frames before the end, to stay clear of the small difference
        // allowed there. For 882,000 frames it starts at 868,927.
        const size_t from = sample.left.size() - tail - 2048;
        const std::span<const float> last (sample.left.data() + from, tail);
        std::vector<float> referenceLast;
        // The second condition stops at the end of a shorter reference, and the size check after
        // the loop then reports it.
        for (size_t i = from; i < from + tail && 2 * i < reference.size(); ++i)
            referenceLast.push_back (reference[2 * i]);
        ASSERT_EQ (referenceLast.size(), tail);
        EXPECT_NEAR (testkit::rmsDb (last), testkit::rmsDb (referenceLast), 0.5);
        // The noise lasts 2 s. A window that starts after 2.1 s holds tone alone, which must
        // measure 0.3 / sqrt 2, about -13.5 dB, at 1000 Hz; an earlier one is just compared with
        // the reference.
        if ((double) from / rate > 2.1)
        {
            EXPECT_NEAR (testkit::rmsDb (last), 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0)), 0.5);
            EXPECT_NEAR (testkit::fftPeakFrequency (last, rate), toneHz, 5.0);
        }
        ++slot;
    }
}

// The NaN at frame 5 must become 0 and stay out of the peak search, so the other frames still give
// 0.891 / 0.25 = 3.564.
TEST_F (PadLoadingTest, nonFiniteSamplesOfAFloatFileLoadAsSilence)
{
    ASSERT_TRUE (loadPadSample (pads, 2, writeWav ("bad.wav", 1, 0.01, 48000.0, [] (int, int i)
                                                   { return i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.25f; })));
    const auto& s = *pads.pads[2].owner;
    EXPECT_EQ (s.left[5], 0.0f);
    EXPECT_NEAR (s.normGain, 0.891f / 0.25f, 1e-3f);
}

// The first sample is retired at 2000 and the second at 3000. Each lives through an age of 2500
// and is gone at 2501, so 4500 keeps the first and 4501 drops it.
TEST_F (PadLoadingTest, replacedSamplesLiveUntilEachIsOlderThanTheGrace)
{
    std::weak_ptr<const PadSample> first, second;
    ASSERT_TRUE (loadPadSample (pads, 3, tone ("a.wav", 0.5f)));
    first = pads.pads[3].owner;
    now = 2000;
    ASSERT_TRUE (loadPadSample (pads, 3, tone ("b.wav", 0.5f)));
    second = pads.pads[3].owner;
    now = 3000;
    ASSERT_TRUE (loadPadSample (pads, 3, tone ("c.wav", 0.5f)));
    ASSERT_EQ (pads.retiredSamples.size(), 2u);

    const struct
    {
        uint32_t at;
        bool firstAlive, secondAlive;
    } steps[] = { { 4500, true, true }, { 4501, false, true }, { 5500, false, true }, { 5501, false, false } };
    for (const auto& step : steps)
    {
        now = step.at;
        pads.purgeRetiredSamples();
        EXPECT_EQ (! first.expired(), step.firstAlive) << step.at;
        EXPECT_EQ (! second.expired(), step.secondAlive) << step.at;
    }
    EXPECT_TRUE (pads.retiredSamples.empty());
    EXPECT_NE (pads.pads[3].sample.load(), nullptr);
}

TEST_F (PadLoadingTest, setSlotSampleIgnoresSlotsOutsideTheKitAndRetiresOnClear)
{
    auto sample = std::make_shared<PadSample>();
    // A count still at 1 shows that no slot kept a reference.
    for (int slot : { -1, 64, 1000 })
    {
        pads.setSlotSample (slot, sample);
        EXPECT_EQ (sample.use_count(), 1) << slot;
    }
    pads.setSlotSample (0, sample);
    EXPECT_EQ (pads.pads[0].sample.load(), sample.get());
    // Null empties the slot, and the old sample is retired as on a replacement. One entry in all
    // also shows that filling the empty slot retired nothing.
    pads.setSlotSample (0, nullptr);
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);
    ASSERT_EQ (pads.retiredSamples.size(), 1u);
    EXPECT_EQ (pads.retiredSamples.front().sample.get(), sample.get());
    EXPECT_EQ (pads.retiredSamples.front().stampMs, now);
}

TEST (PadLoadingFormats, readsTheProgramsFormats)
{
    juce::StringArray names;
    for (auto* f : PadLoading::formats())
        names.add (f->getFormatName());
    for (auto* expected : { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "Media decoder" })
        EXPECT_TRUE (names.contains (expected)) << expected << " in " << names.joinIntoString (", ");
    for (auto* extension : { ".wav", ".aif", ".flac", ".ogg", ".mp3", ".m4a", ".opus" })
        EXPECT_NE (PadLoading::formats().findFormatForFileExtension (extension), nullptr) << extension;
}
} // namespace
