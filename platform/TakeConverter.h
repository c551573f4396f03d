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
        kbps < 1 means 256 kbit/s. Returns false on any failure (the source is
        never touched; a partial destination may remain). */
    bool convertToM4a (const juce::File& source, const juce::File& destination, int kbps) const;

    /** The argument vector convertToM4a runs, for a source with the given layout. */
    juce::StringArray commandFor (const juce::File& source, const juce::File& destination, int sourceChannels,
                                  double sourceRate, int kbps) const;

private:
    juce::String program;
};
} // namespace platform
