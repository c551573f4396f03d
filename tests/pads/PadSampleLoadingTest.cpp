// Loading generated WAV files into pad slots, and the retirement of replaced
// samples under an injected clock.

#include "pads/PadSampleLoading.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
struct PadLoadingTest : ::testing::Test
{
    testkit::TempDataFolder home;
    SamplePads pads;
    uint32_t now = 1000;

    PadLoadingTest()
    {
        pads.clockMs = [this]
        { return now; };
    }

    /** A WAV of the given channels and length; sample (channel, frame) gives its values. */
    juce::File writeWav (const juce::String& name, int channels, double seconds, double rate,
                         const std::function<float (int, int)>& sample)
    {
        auto file = home.root().getChildFile (name);
        const int frames = (int) std::lround (seconds * rate);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, sample (c, i));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    juce::File tone (const juce::String& name, float peak, int channels = 1, double seconds = 0.1)
    {
        return writeWav (name, channels, seconds, 48000.0, [peak] (int, int i)
                         { return peak * (i % 2 == 0 ? 1.0f : -1.0f); });
    }
};

TEST_F (PadLoadingTest, loadsUpToTwoMinutesWithNameTrimAndChangeCallback)
{
    int changes = 0;
    pads.onChange = [&changes]
    { ++changes; };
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
    EXPECT_FALSE (loadPadSample (pads, 64, good));
    EXPECT_FALSE (loadPadSample (pads, 63, text));
    EXPECT_FALSE (loadPadSample (pads, 63, empty));
    EXPECT_FALSE (loadPadSample (pads, 63, home.root().getChildFile ("missing.wav")));
    EXPECT_EQ (pads.pads[63].sample.load(), before);
    EXPECT_EQ (pads.pads[63].name, "good");
    EXPECT_TRUE (pads.retiredSamples.empty());
}

TEST_F (PadLoadingTest, nonFiniteSamplesOfAFloatFileLoadAsSilence)
{
    ASSERT_TRUE (loadPadSample (pads, 2, writeWav ("bad.wav", 1, 0.01, 48000.0, [] (int, int i)
                                                   { return i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.25f; })));
    const auto& s = *pads.pads[2].owner;
    EXPECT_EQ (s.left[5], 0.0f);
    EXPECT_NEAR (s.normGain, 0.891f / 0.25f, 1e-3f);
}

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
    for (int slot : { -1, 64, 1000 })
    {
        pads.setSlotSample (slot, sample);
        EXPECT_EQ (sample.use_count(), 1) << slot;
    }
    pads.setSlotSample (0, sample);
    EXPECT_EQ (pads.pads[0].sample.load(), sample.get());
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
    for (auto* expected : { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3 file" })
        EXPECT_TRUE (names.contains (expected)) << expected << " in " << names.joinIntoString (", ");
}
} // namespace
