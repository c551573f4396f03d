/*
 * Writes one honest two-second tone, damages copies of it, and checks that the player's reader
 * reports the audio that is really there. The sizes parsed from the honest file tell the damage
 * functions which bytes to patch. A damaged copy is then opened through the registered formats,
 * its length compared with a reference decode and its last half second with the tone. A second
 * test hands short byte strings straight to the size parser, which has to find nothing in them.
 */
#include "platform/media/WavSizes.h"
#include "platform/media/MediaAudioFormat.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace mediatest;

namespace
{
constexpr int rate = 22050;
constexpr int channels = 2;
constexpr double seconds = 2.0;
// 22050 * 2.0 = 44100 frames; at two 16-bit channels, 4 bytes a frame, that is 176400 bytes of
// audio.
constexpr int64_t frames = (int64_t) (rate * seconds);

// Overwrites four bytes in place, low byte first as RIFF stores its sizes. The block must already
// reach at + 4, since nothing here grows it.
void putLittleEndian32 (juce::MemoryBlock& bytes, int64_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[(size_t) (at + k)] = (char) (uint8_t) (value >> (8 * k));
}

platform::media::WavSizes sizesOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    return platform::media::readWavSizes (in);
}

/** A WAV whose header lies about its sizes, as a file's bytes. */
struct LyingWav
{
    const char* name;
    /** Turns an honest 16-bit WAV of `frames` frames into the case's file. */
    void (*damage) (juce::MemoryBlock& bytes, const platform::media::WavSizes& honest);
    /** Frames the file holds. */
    int64_t heldFrames;
};
} // namespace

// A WAV whose header gives sizes the file does not hold was read as hours long (0xFFFFFFFF), or not
// at all (data size 0): the reader's length is the audio the file holds, as ffmpeg reads it.
TEST (WavSizes, aHeaderThatLiesAboutItsSizesIsReadForTheAudioTheFileHolds)
{
    TempFolder temp;
    const auto honest = temp.file ("honest.wav");
    ASSERT_TRUE (makeTone (honest, 1000.0, rate, channels, seconds, { "-c:a", "pcm_s16le" }));
    const auto honestSizes = sizesOf (honest);
    ASSERT_TRUE (honestSizes.found);
    ASSERT_FALSE (honestSizes.lies());
    ASSERT_EQ (honestSizes.realDataBytes, frames * 4);

    const auto pipe = temp.file ("pipe.wav");
    ASSERT_TRUE (makePipeWav (pipe, 1000.0, rate, channels, seconds));
    {
        const auto sizes = sizesOf (pipe);
        // Asserted, not expected: without these false sizes in the header the pipe case would test
        // nothing.
        ASSERT_EQ (sizes.declaredDataBytes, 0xFFFFFFFF) << "the fixture is no longer a pipe WAV";
        ASSERT_EQ (sizes.declaredRiffBytes, 0xFFFFFFFF);
        EXPECT_EQ (sizes.realDataBytes, frames * 4);
    }

    // The lambdas capture nothing, so that they convert to the plain function pointer. The cut
    // leaves 22050 * 4 + 2 = 88202 bytes of audio; the last 2 are half a frame and must not be
    // counted.
    const std::vector<LyingWav> cases {
        { "data size 0", [] (juce::MemoryBlock& b, const platform::media::WavSizes& s)
          { putLittleEndian32 (b, s.dataStart - 4, 0); },
          frames },
        { "data and RIFF sizes 0", [] (juce::MemoryBlock& b, const platform::media::WavSizes& s)
          {
              // dataStart is the first byte of audio, so the chunk's size field is the four bytes
              // before it.
              putLittleEndian32 (b, s.dataStart - 4, 0);
              putLittleEndian32 (b, 4, 0);
          },
          frames },
        { "data chunk past the end (cut at half, with half a frame)", [] (juce::MemoryBlock& b, const platform::media::WavSizes& s)
          { b.setSize ((size_t) (s.dataStart + frames / 2 * 4 + 2)); },
          frames / 2 },
        { "an odd-sized chunk and its pad byte before the data, data size 0", [] (juce::MemoryBlock& b, const platform::media::WavSizes& s)
          {
              // 5 bytes of body and the pad byte that keeps the next chunk at an even offset.
              b.insert ("JUNK\x05\x00\x00\x00odd!!\x00", 14, (size_t) (s.dataStart - 8));
              // The insertion moves the size field on by 14 bytes: with dataStart at 44 it goes
              // from 40 to 54.
              putLittleEndian32 (b, s.dataStart + 14 - 4, 0);
              // The RIFF size leaves out its own tag and size field, 8 bytes. Kept right here, so
              // that the data size is the one lie.
              putLittleEndian32 (b, 4, (uint32_t) b.getSize() - 8);
          },
          frames },
        { "honest, with a chunk after the data", [] (juce::MemoryBlock& b, const platform::media::WavSizes&)
          {
              b.append ("LIST\x04\x00\x00\x00INFO", 12);
              // A reader that took everything up to the end of the file as audio would find 12 / 4
              // = 3 frames too many.
              putLittleEndian32 (b, 4, (uint32_t) b.getSize() - 8);
          },
          frames },
    };

    juce::AudioFormatManager manager;
    platform::media::registerPlayerFormats (manager);
    // A failed ASSERT leaves just this lambda, so the cases after it still run.
    const auto check = [&] (const juce::File& file, int64_t held)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (platform::media::openAudioReader (manager, file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, (double) rate);
        EXPECT_EQ ((int) reader->numChannels, channels);
        EXPECT_EQ (reader->lengthInSamples, held);
        EXPECT_EQ ((int64_t) referenceDecode (file, temp).size() / channels, held) << "ffmpeg reads another length";

        // The last half second is the tone, as the honest file has it.
        juce::AudioBuffer<float> tail (channels, rate / 2);
        // The shortest case holds 22050 frames, so the start, held - 11025, stays inside the
        // audio.
        ASSERT_TRUE (reader->read (&tail, 0, rate / 2, held - rate / 2, true, true));
        const std::span<const float> right (tail.getReadPointer (1), (size_t) rate / 2);
        // A sine of peak 0.5 has an RMS of about 0.354, or -9.0 dB. Silence read past the real end
        // would pull that down.
        EXPECT_NEAR (testkit::rmsDb (right), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.3);
        EXPECT_NEAR (testkit::fftPeakFrequency (right, rate), 1000.0, 3.0);
    };

    {
        SCOPED_TRACE ("ffmpeg writing to a pipe");
        check (pipe, frames);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (honest.loadFileAsData (bytes));
        c.damage (bytes, honestSizes);
        const auto file = temp.file (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz") + ".wav");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        check (file, c.heldFrames);
    }
}

TEST (WavSizes, streamsThatAreNoWavOrHoldNoDataChunkAreNotTakenForOne)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain literal would end. The fourth string is
    // split before "data" because d and a are hex digits and would be read as part of \xff.
    for (const auto& bytes : { "RIFF"s, "RIFF\x10\x00\x00\x00WAVEfmt \xff\xff\xff\xff"s, "RIFX\x10\x00\x00\x00WAVEdata\x00\x00\x00\x00"s,
                               "RIFF\x10\x00\x00\x00WAVEJUNK\xff\xff\xff\xff"
                               "data\x00\x00\x00\x00"s,
                               ""s })
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        const auto sizes = platform::media::readWavSizes (in);
        EXPECT_FALSE (sizes.found) << bytes;
        EXPECT_FALSE (sizes.lies());
    }
}
