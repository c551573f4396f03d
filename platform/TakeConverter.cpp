/*
 * Runs ffmpeg to encode takes and ffprobe to inspect files, both through runToCompletion, where
 * only exit code 0 counts as success. convertToM4a reads the source's layout, has commandFor build
 * the arguments for a temporary file, and renames that file over the destination. probe fetches
 * text and leaves its checking to parseProbe, which needs no process or file.
 */
#include "platform/TakeConverter.h"

#include "platform/TextFiles.h"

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
    // Drained before the wait, since a child facing a full pipe would block and not end. The text
    // holds standard output and standard error together.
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

// Starts a process on each call, so the answer is not cached.
bool TakeConverter::isAvailable() const
{
    return runToCompletion ({ program, "-hide_banner", "-version" }, 10000);
}

juce::StringArray TakeConverter::commandFor (const juce::File& source, const juce::File& destination, int sourceChannels,
                                             double sourceRate, int kbps) const
{
    // Six channels become 2. Likewise a rate of 96000 becomes 48000 while 44100 stays, and kbps 0
    // gives 256000 bit/s while 192 gives 192000.
    const int channels = sourceChannels == 1 ? 1 : 2;
    const int rate = (int) std::lround (juce::jmin (48000.0, sourceRate));
    const int bitsPerSecond = kbps < 1 ? 256000 : kbps * 1000;
    // The format is named with -f because the temporary file's extension does not tell it; -vn
    // leaves out pictures, and -nostdin keeps ffmpeg from reading the terminal.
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

    // "take.m4a" is encoded as ".take.m4a.encoding" in the same folder, so the final rename stays
    // within one file system. Conversions to the same destination share this name and must not
    // overlap.
    const auto temporary = destination.getSiblingFile ("." + destination.getFileName() + ".encoding");
    temporary.deleteFile();
    const auto argv = commandFor (source, temporary, (int) reader->numChannels, reader->sampleRate, kbps);
    reader.reset();
    // The order protects the destination: it is replaced only after a clean exit and a non-empty
    // result.
    if (runToCompletion (argv, conversionTimeoutMs) && temporary.getSize() > 0 && renameOver (temporary, destination))
        return true;
    temporary.deleteFile();
    return false;
}

TakeConverter::ProbeInfo TakeConverter::parseProbe (const juce::String& text)
{
    ProbeInfo info;
    // These starting values fail the check below, so a missing duration_ts or time_base is
    // rejected.
    double durationTs = -1.0, timeBase = 0.0;
    for (const auto& rawLine : juce::StringArray::fromLines (text.substring (0, 65536)))
    {
        const auto line = rawLine.trim();
        const auto key = line.upToFirstOccurrenceOf ("=", false, false);
        const auto value = line.fromFirstOccurrenceOf ("=", false, false);
        if (key == "codec_name" && info.codec.isEmpty())
            info.codec = value.substring (0, 32);
        else if (key == "sample_rate")
            info.sampleRate = value.getDoubleValue();
        else if (key == "channels")
            info.channels = value.getIntValue();
        else if (key == "bit_rate")
            info.bitRate = value.getIntValue();
        else if (key == "duration_ts")
            durationTs = value.getDoubleValue();
        else if (key == "time_base")
        {
            const double num = value.upToFirstOccurrenceOf ("/", false, false).getDoubleValue();
            const double den = value.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
            // "1/44100" is a fraction of a second; a zero or missing denominator gives 0, which is
            // rejected below.
            timeBase = den > 0.0 ? num / den : 0.0;
        }
    }
    // The bounds also keep the frame count far inside int64_t: 1.0e7 s at 768000 Hz is 7.68e12.
    const bool sane = std::isfinite (info.sampleRate) && info.sampleRate >= 1000.0 && info.sampleRate <= 768000.0
                      && info.channels >= 1 && info.channels <= 64 && std::isfinite (durationTs) && durationTs >= 0.0
                      && std::isfinite (timeBase) && timeBase > 0.0 && durationTs * timeBase < 1.0e7;
    // The codec name survives even when the numbers are refused.
    if (! sane)
        return { info.codec, 0.0, 0, -1, 0 };
    // 2500 ticks of 1/1000 s at 48000 Hz give 120000 frames.
    info.frames = (int64_t) std::llround (durationTs * timeBase * info.sampleRate);
    info.bitRate = juce::jlimit (0, 100000000, info.bitRate);
    return info;
}

TakeConverter::ProbeInfo TakeConverter::probe (const juce::File& file) const
{
    // "/opt/bin/ffmpeg" leads to "/opt/bin/ffprobe"; a bare program name leads to ffprobe on PATH.
    const auto probeProgram = juce::File::isAbsolutePath (program)
                                  ? juce::File (program).getSiblingFile ("ffprobe").getFullPathName()
                                  : juce::String ("ffprobe");
    juce::String output;
    // Selects the first audio stream and prints bare key=value lines, the form parseProbe reads.
    if (! runToCompletion ({ probeProgram, "-v", "error", "-select_streams", "a:0",
                             "-show_entries", "stream=codec_name,sample_rate,channels,duration_ts,time_base,bit_rate",
                             "-of", "default=noprint_wrappers=1", file.getFullPathName() },
                           60000, &output))
        return {};
    return parseProbe (output);
}
} // namespace platform
