#pragma once

// Conversion of a recorded take to AAC in an M4A file. The system's own
// encoder is not available here, so the conversion runs the ffmpeg program
// from an argument vector (never a shell line). Without ffmpeg the
// conversion fails and the source take stays as it is. Any thread but the
// audio thread; blocks until the conversion ends.

#include <juce_core/juce_core.h>

namespace platform
{
class TakeConverter
{
public:
    /** The program to run (found on PATH unless absolute). */
    explicit TakeConverter (juce::String programIn = "ffmpeg") : program (std::move (programIn)) {}

    /** True when the converter program can be started. */
    bool isAvailable() const;

    /** Writes destination as AAC/M4A from any WAV or AIFF source: mono stays
        mono, anything else becomes stereo, the rate is min(48000, source);
        kbps < 1 means 256 kbit/s. The encoder writes a hidden temporary file
        beside destination, which is moved into place only when the encoder
        succeeded. Returns false on any failure (the source is never touched,
        destination is left as it was). */
    bool convertToM4a (const juce::File& source, const juce::File& destination, int kbps) const;

    /** The argument vector convertToM4a runs, for a source with the given layout. */
    juce::StringArray commandFor (const juce::File& source, const juce::File& destination, int sourceChannels,
                                  double sourceRate, int kbps) const;

    /** What an encoded file holds, read with ffprobe (found beside the program's name). */
    struct ProbeInfo
    {
        juce::String codec;
        double sampleRate = 0.0;
        int channels = 0;
        /** Frames of the first audio stream; -1 when the file could not be read. */
        int64_t frames = -1;
        int bitRate = 0;
    };
    ProbeInfo probe (const juce::File& file) const;

    /** Reads ffprobe's "key=value" lines into a ProbeInfo (numbers checked finite and in range). */
    static ProbeInfo parseProbe (const juce::String& text);

private:
    juce::String program;
};
} // namespace platform
