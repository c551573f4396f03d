#include "online/ui/rooms/OrvixLinkBell.h"

#include "common/base/DataFolders.h"
#include "platform/TextFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

std::atomic<bool> orvixBellEnabled { true };

namespace OrvixLinkBell
{
namespace
{
constexpr int noteSamples = 33600; // 0.7 s
constexpr int secondNoteStart = 6720; // 0.14 s
constexpr int fadeSamples = 2400;

struct Echo
{
    int delaySamples;
    float gain;
};
// 29, 37, 47, 61 and 83 ms.
constexpr Echo echoes[] = { { 1392, 0.18f }, { 1776, 0.16f }, { 2256, 0.132f }, { 2928, 0.108f }, { 3984, 0.08f } };

void addNote (std::vector<float>& buffer, double frequencyHz, int start)
{
    const int end = std::min ((int) buffer.size(), start + noteSamples);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int n = start; n < end; ++n)
    {
        const double t = (n - start) / (double) sampleRateHz;
        const double attack = std::min (t / 0.001, 1.0);
        const double tone = std::sin (twoPi * frequencyHz * t) + 0.25 * std::sin (twoPi * 4.0 * frequencyHz * t) * std::exp (-30.0 * t);
        buffer[(size_t) n] = (float) (buffer[(size_t) n] + attack * tone * std::exp (-7.0 * t));
    }
}

platform::BellPlayer*& installedPlayer()
{
    static platform::BellPlayer* player = nullptr;
    return player;
}
} // namespace

std::vector<float> makeChime()
{
    std::vector<float> dry ((size_t) lengthSamples, 0.0f);
    addNote (dry, 784.0, 0);
    addNote (dry, 1175.0, secondNoteStart);

    auto out = dry;
    for (const auto& echo : echoes)
        for (int n = echo.delaySamples; n < lengthSamples; ++n)
            out[(size_t) n] += dry[(size_t) (n - echo.delaySamples)] * echo.gain;

    float peak = 0.0f;
    for (float s : out)
        peak = std::max (peak, std::abs (s));
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return {};

    for (int k = 0; k < fadeSamples; ++k)
        out[(size_t) (lengthSamples - 1 - k)] *= (float) k / (float) fadeSamples;
    for (auto& s : out)
        s = s / peak * peakLevel;
    return out;
}

namespace
{
/** Whether the file holds the whole chime: a cut-off write (a full disk, say) leaves a file
    whose header or length is wrong, which is then made again. */
bool holdsWholeChime (const juce::File& file)
{
    auto in = file.createInputStream();
    if (in == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (in.release(), true));
    // The header alone does not tell: a file cut off after it still claims every sample.
    constexpr juce::int64 smallestHeaderBytes = 44;
    return reader != nullptr && reader->lengthInSamples == (juce::int64) lengthSamples && reader->numChannels == 1 && reader->sampleRate == sampleRateHz
           && reader->bitsPerSample == 16 && file.getSize() >= smallestHeaderBytes + (juce::int64) lengthSamples * 2;
}
} // namespace

bool writeFile (const juce::File& file)
{
    const auto samples = makeChime();
    if (samples.empty())
        return false;
    juce::TemporaryFile temporary (file);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 32768);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRateHz, 1, 16, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns it now
        const float* channels[] = { samples.data() };
        if (! writer->writeFromFloatArrays (channels, 1, (int) samples.size()))
            return false;
    }
    // The writer's last flush and header happen as it goes: the file is read back before it
    // takes the place of the old one.
    return holdsWholeChime (temporary.getFile()) && platform::renameOver (temporary.getFile(), file);
}

void ring (const juce::File& folder, platform::BellPlayer& player)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! orvixBellEnabled.load())
        return;
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    if (! holdsWholeChime (file) && ! writeFile (file))
        return;
    player.play (file, playGain);
}

void play()
{
    auto* player = installedPlayer();
    ring (makeDataFolders().libraryFolder, player != nullptr ? *player : platform::sharedOutputBellPlayer());
}

platform::BellPlayer* setPlayer (platform::BellPlayer* player)
{
    return std::exchange (installedPlayer(), player);
}
} // namespace OrvixLinkBell
