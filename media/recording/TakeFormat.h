#pragma once

// The take formats (the library's recFormat, rec24 and recKbps), their
// labels, and the free-space rule shared by takes and saved recordings:
// recording does not start, and a running take stops, when the disk has at
// least 1 byte and less than 20 GiB free (0 means "unknown" and passes).
// Pure functions; any thread.

#include <cstdint>
#include <juce_core/juce_core.h>

namespace Recording
{
struct TakeFormat
{
    /** 0 WAV, 1 AIFF 24-bit, 2 M4A (AAC), 3 MP3 (cannot be made here). */
    int recFormat = 0;
    bool rec24 = false;
    int recKbps = 256;
};

constexpr int64_t minFreeBytes = 21474836480LL;

/** True when the disk is known to be below the 20 GiB rule. */
constexpr bool diskTooLow (int64_t freeBytes) noexcept { return freeBytes >= 1 && freeBytes < minFreeBytes; }

/** Bits of the WAV recorded during a take: 32 (float) only for plain 32-bit WAV. */
int takeBitsPerSample (const TakeFormat& format) noexcept;

/** "WAV 32-bit float", "WAV 24-bit", "AIFF 24-bit", "M4A (AAC) 256 kbps" or "MP3 96 kbps". */
juce::String takeFormatLabel (const TakeFormat& format);

/** The time left on a disk with freeBytes for one stereo file at rateHz. */
juce::String remainingText (int64_t freeBytes, double rateHz, const TakeFormat& format);

/** The low-space warning for freeBytes. */
juce::String diskSpaceText (int64_t freeBytes);

/** The free bytes of the volume holding file (0 when unknown). */
int64_t bytesFreeFor (const juce::File& file);
} // namespace Recording
