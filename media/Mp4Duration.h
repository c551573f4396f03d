#pragma once

// mp4DurationSeconds: the duration an MP4 or QuickTime file states in the
// movie header box ("mvhd" inside the first "moov"), read from the box headers
// alone. Used where no audio format opens a video (the player's silent video,
// the tag job). Keeps no state; any thread.

#include <juce_core/juce_core.h>

/** Longest duration believed, in seconds (7 days); a longer one counts as 0. */
constexpr double maxMp4DurationSeconds = 7.0 * 24.0 * 3600.0;

/** The movie's duration in seconds, or 0 when the file cannot be opened, holds
    no readable movie header, or its boxes are damaged. At most 4096 box
    headers are read at the top level and 4096 inside "moov"; nothing is read
    past the end of the file or of the "moov" box. */
double mp4DurationSeconds (const juce::File& file);
