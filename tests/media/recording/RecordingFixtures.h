#pragma once

// Shared pieces of the recording tests: a tap table of its own, a signal
// that is a pure function of (tap, channel, frame), a listener that keeps
// what the recorder said, and WAV reading.

#include "media/recording/TakeRecorder.h"
#include "tests/support/TempDataFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace rectest
{
constexpr double rate = 48000.0;

inline float signal (int tap, int channel, int64_t frame)
{
    const double hz = 440.0 * (tap + 1) * (channel == 0 ? 1.0 : 1.5);
    return (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) frame / rate));
}

/** The engine's tap table, owned by the test; the audio side is writeBlock. */
struct Taps
{
    std::array<RecordTap, 64> taps;
    std::atomic<int32_t> count { 0 };
    std::atomic<double> sampleRate { rate };

    Recording::TapTable table() { return { taps.data(), (int) taps.size(), &count, &sampleRate }; }

    /** What the engine does each block: copy n frames of each used tap's source. */
    void writeBlock (int n)
    {
        const int used = count.load();
        for (int t = 0; t < used; ++t)
        {
            auto* ring = taps[(size_t) t].ring.load();
            if (ring == nullptr)
                continue;
            const auto length = (int64_t) ring->buffer.getNumSamples();
            const int64_t first = ring->writeCount.load();
            float* channels[] = { ring->buffer.getWritePointer (0), ring->buffer.getWritePointer (1) };
            for (int j = 0; j < n; ++j)
                for (int ch = 0; ch < 2; ++ch)
                    channels[ch][(first + j) % length] = signal (t, ch, first + j);
            ring->writeCount.store (first + n);
        }
    }
};

struct Heard : Recording::TakeRecorder::Listener
{
    void takeStatus (const juce::String& text, bool) override { statuses.add (text); }
    void takeBox (bool, const juce::String& title, const juce::String& text) override { boxes.add (title + ": " + text); }
    void takeFinished (const juce::File& first, const std::vector<juce::File>& made) override
    {
        ++finished;
        firstFile = first;
        files = made;
    }
    juce::String lastStatus() const { return statuses.isEmpty() ? juce::String() : statuses[statuses.size() - 1]; }

    juce::StringArray statuses, boxes;
    int finished = 0;
    juce::File firstFile;
    std::vector<juce::File> files;
};

inline std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream.release(), true));
}

inline juce::AudioBuffer<float> readAll (const juce::File& file)
{
    juce::AudioBuffer<float> buffer;
    if (auto reader = openWav (file))
    {
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return buffer;
}
} // namespace rectest
