#pragma once

// The length of an MPEG audio stream (MP3, MP2, MP1) counted from its frame headers: what a
// variable-bitrate file without a Xing or VBRI header does not state, and what the container's
// guess from the first frame's bitrate gets wrong. Reads the whole stream once, in large
// blocks; any thread but the audio and message threads (a long file takes a while).

#include <juce_core/juce_core.h>

#include <cstdint>

namespace platform::media
{
struct MpegFrameCount
{
    /** Samples per channel in every frame found; 0 when no run of frames was found. */
    int64_t samples = 0;
    int frames = 0;
    /** The sample rate of the first frame (every frame counted has it). */
    int rateHz = 0;
};

/** Counts the frames of the stream in between start and end (bytes; end at most the stream's
    length). A frame counts when its header is valid and agrees with the first frame's version,
    layer and rate; bytes that are no frame (a tag at the end, damage) are skipped up to the next
    two frames in a row. The position of in is left where it was. */
MpegFrameCount countMpegFrames (juce::InputStream& in, int64_t start, int64_t end);
} // namespace platform::media
