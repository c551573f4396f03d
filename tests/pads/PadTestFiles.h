#pragma once

// Sound files for the pad tests: WAVs written from a function of channel and
// frame, and a checksum to tell two files' audio apart.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace padtest
{
inline juce::File writeWav (const juce::File& file, int channels, int frames, double rate,
                            const std::function<float (int, int)>& sample, int bits = 32)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, sample (c, i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** A short constant-level mono WAV; value tells files apart after a copy. */
inline juce::File toneFile (const juce::File& file, float value, int frames = 480)
{
    return writeWav (file, 1, frames, 48000.0, [value] (int, int)
                     { return value; });
}

/** The first sample of a file's left channel, or NaN when it cannot be read. */
inline float firstSample (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || reader->lengthInSamples < 1)
        return std::nanf ("");
    juce::AudioBuffer<float> b (1, 1);
    reader->read (&b, 0, 1, 0, true, false);
    return b.getSample (0, 0);
}
} // namespace padtest
