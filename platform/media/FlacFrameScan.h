#pragma once

// The length of a FLAC stream as its frames give it: a file cut short (a copy or download that
// stopped) keeps the STREAMINFO count of the whole, and only the frames left at its end tell
// where the audio stops. The check reads a bounded window at the end of the file (a few frames'
// worth, at most a few MB), never the whole stream, and decodes nothing. Any thread; a stream is
// used by one thread at a time.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace platform::media
{
struct FlacLength
{
    /** True when the stream is FLAC and its STREAMINFO was read. */
    bool found = false;
    /** The samples per channel STREAMINFO counts (0 when it does not say). */
    int64_t declaredSamples = 0;
    /** The samples per channel the whole frames in the file decode to: declaredSamples when the
        file holds the last frame the header counts or when no frame could be told near the end
        (nothing to go by, so the header holds); fewer when the file was cut short. */
    int64_t heldSamples = 0;

    bool cutShort() const { return found && heldSamples < declaredSamples; }
};

/** Reads the STREAMINFO of the FLAC stream in (after an ID3v2 tag, if any) and checks it against
    the frames at the stream's end. A frame counts only when its header's checksum holds and the
    frame before it is found where its header says, so bytes of audio that look like a header
    are not taken for one; the last frame counts when its checksum closes it at the end of the
    file. The position of in is left anywhere. */
FlacLength readFlacLength (juce::InputStream& in);
} // namespace platform::media
