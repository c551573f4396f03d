#pragma once

// AIFF and AIFF-C files cut short: the COMM chunk keeps the frame count of the whole, though the
// sound data ends where the file does. The audio is what the file holds. Reads the chunk headers
// only. Any thread; a stream is used by one thread at a time.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace platform::media
{
struct AiffSizes
{
    /** True for a FORM AIFF or AIFC stream whose COMM and SSND chunks were found. */
    bool found = false;
    /** The frames the COMM chunk counts. */
    int64_t declaredFrames = 0;
    /** Offset of the first audio byte, and the bytes of audio from there the stream holds (what
        the SSND chunk gives, up to the end of the stream). */
    int64_t dataStart = 0, heldDataBytes = 0;

    /** The whole frames of bytesPerFrame bytes the stream holds, at most what COMM counts. */
    int64_t heldFrames (int64_t bytesPerFrame) const;
};

/** Reads the chunk headers of in (from its start; the position is left anywhere). */
AiffSizes readAiffSizes (juce::InputStream& in);
} // namespace platform::media
