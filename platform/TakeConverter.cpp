#include "platform/TakeConverter.h"

#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>

namespace platform
{
namespace
{
constexpr int conversionTimeoutMs = 30 * 60 * 1000;

bool runToCompletion (const juce::StringArray& argv, int timeoutMs, juce::String* output = nullptr)
{
    juce::ChildProcess child;
    if (! child.start (argv, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    auto text = child.readAllProcessOutput();
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        return false;
    }
    if (output != nullptr)
        *output = text;
    return child.getExitCode() == 0;
}
} // namespace

bool TakeConverter::isAvailable() const
{
    return runToCompletion ({ program, "-hide_banner", "-version" }, 10000);
}

juce::StringArray TakeConverter::commandFor (const juce::File& source, const juce::File& destination, int sourceChannels,
                                             double sourceRate, int kbps) const
{
    const int channels = sourceChannels == 1 ? 1 : 2;
    const int rate = (int) std::lround (juce::jmin (48000.0, sourceRate));
    const int bitsPerSecond = kbps < 1 ? 256000 : kbps * 1000;
    return { program, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
             "-i", source.getFullPathName(),
             "-vn", "-ac", juce::String (channels), "-ar", juce::String (rate),
             "-c:a", "aac", "-b:a", juce::String (bitsPerSecond),
             "-f", "ipod", destination.getFullPathName() };
}

bool TakeConverter::convertToM4a (const juce::File& source, const juce::File& destination, int kbps) const
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    if (reader == nullptr || ! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return false;

    const auto argv = commandFor (source, destination, (int) reader->numChannels, reader->sampleRate, kbps);
    reader.reset();
    return runToCompletion (argv, conversionTimeoutMs) && destination.existsAsFile();
}
} // namespace platform
