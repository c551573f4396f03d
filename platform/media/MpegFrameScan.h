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
    /** The stream ends inside a frame after the last one counted (a file cut short): a decoder
        gives that frame's samples as well. */
    bool cutFrame = false;
};

/** The length header (Xing, Info or VBRI) that an encoder writes into the first frame of an
    MPEG layer 3 stream: the frames it counts and, when it gives it, the stream's size. */
struct MpegLengthHeader
{
    bool found = false;
    /** The audio frames the header counts (its own frame is none of them). */
    int64_t frames = 0;
    /** The stream's bytes from the header's frame on; -1 when the header does not say. */
    int64_t bytes = -1;
    /** Where the header's frame starts. */
    int64_t offset = 0;
    int samplesPerFrame = 0;
    int rateHz = 0;
    int headerFrameBytes = 0;
    /** The bitrate of the frame after the header's (that of every frame of an "Info", constant
        bitrate, stream), bits a second. */
    int bitrate = 0;
    bool constantBitrate = false;
};

/** Reads the length header of the first frame at or after start (looked for in the first 64 kB),
    reading a few kB. The position of in is left where it was. */
MpegLengthHeader readMpegLengthHeader (juce::InputStream& in, int64_t start, int64_t end);

/** Whether a stream ending at end (bytes) holds the frames its header counts, within a few frames:
    its size after the header's frame, at the header's own bitrate (an "Info" header) or against
    the size the header states. False when it ends early, and when the header gives neither (only
    a scan can tell). */
bool mpegStreamHoldsHeader (const MpegLengthHeader& header, int64_t end);

/** Counts the frames of the stream in between start and end (bytes; end at most the stream's
    length). A frame counts when its header is valid and agrees with the first frame's version,
    layer and rate; bytes that are no frame (a tag at the end, damage) are skipped up to the next
    two frames in a row. The position of in is left where it was. */
MpegFrameCount countMpegFrames (juce::InputStream& in, int64_t start, int64_t end);
} // namespace platform::media
