#pragma once

// Converting finished takes into the chosen format: AIFF 24-bit (JUCE's
// formats) or M4A (AAC, through platform::TakeConverter). A destination is
// claimed under its final name first (a name in use gets a number), written
// under a hidden temporary name beside it and moved into place only once it
// reads back complete: the same rate and channels, and the source's frame
// count (AIFF exactly; M4A within one AAC frame plus the encoder delay).
// Only then does the WAV take go to the Trash; on any failure the WAV stays
// and no destination is left. A WAV the Trash refused is reported. MP3 is not made here.
//
// convertTakes blocks (its own thread or a tool); launchConversion runs it
// on a short thread of its own and posts the result to the message thread.

#include "media/recording/TakeFormat.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace Recording
{
struct ConversionTools
{
    /** Encodes source into destination as M4A; by default platform::TakeConverter. */
    std::function<bool (const juce::File& source, const juce::File& destination, int kbps)> encodeM4a;
    /** Frames, rate and channels of an encoded file (frames -1: unreadable); by default ffprobe. */
    std::function<bool (const juce::File& file, int64_t& frames, double& rateHz, int& channels)> probe;
    /** Moves a file to the Trash; by default platform::moveToTrash. */
    std::function<bool (const juce::File&)> trash;

    static ConversionTools standard();
};

struct ConversionResult
{
    std::vector<juce::File> converted;
    bool allConverted = true;
    /** WAV takes that were converted but could not be moved to the Trash: they stay beside
        what was made from them. */
    std::vector<juce::File> notTrashed;
};

/** True for the formats this machine can make (1 AIFF, 2 M4A). */
constexpr bool canConvert (int recFormat) noexcept { return recFormat == 1 || recFormat == 2; }

/** Converts each WAV take in order (format 1 or 2); blocks. */
ConversionResult convertTakes (const std::vector<juce::File>& files, const TakeFormat& format, const ConversionTools& tools);

/** The status line after a conversion: the format saved, and the WAV takes the Trash refused. */
juce::String conversionStatus (const ConversionResult& result, const juce::String& formatLabel);

/** Runs convertTakes on a thread of its own; done runs on the message thread. */
void launchConversion (std::vector<juce::File> files, TakeFormat format, ConversionTools tools,
                       std::function<void (const ConversionResult&)> done);
} // namespace Recording
