#pragma once

// Recording into a pad, the message thread's half: starting sizes the kit's
// 60-second buffers and hands them to the audio thread (AudioEngine::
// capturePads fills them); finishing trims the silence at both ends of the
// take, writes it as a WAV file into the recording folder and loads it into
// its pad. The buffers are touched here only while the audio thread leaves
// them alone (record states 0 and 3). Message thread.

#include "engine/media/SamplePads.h"

namespace PadRecording
{
/** Longest take. */
inline constexpr double maxSeconds = 60.0;
/** A take shorter than this is dropped; an audible part shorter than this keeps the take whole. */
inline constexpr int minFrames = 64;
/** -50 dBFS: a frame is audible when either channel reaches it. */
inline constexpr float silenceThreshold = 0.0031622776f;
/** Kept before the first and after the last audible frame. */
inline constexpr double leadSeconds = 0.005, tailSeconds = 0.03;

enum class SampleFormat
{
    float32,
    int24
};

/** Where and how finished takes are written. */
struct TakeFiles
{
    juce::File folder;
    SampleFormat format = SampleFormat::float32;
    /** The time the take is named after; empty = now. */
    std::function<juce::Time()> clock;
};

/** The range [begin, end) of the first count frames that a finished take keeps. */
std::pair<int, int> trimmedRange (const float* left, const float* right, int count, double sampleRate) noexcept;
} // namespace PadRecording

/** Starts recording the source of item id sourceId (record-source code + 1, so above 1) into
    pad 0..63. False, and nothing changed, while a recording runs or its stop is pending, or
    for a source or pad out of range. A take waiting to be finished is dropped. */
bool startPadRecording (SamplePads& pads, int sourceId, int pad);

/** Finishes a stopped recording: trims it, writes "Rec_YYYYMMDD_HHMMSS.wav" (a name already
    taken gets " (2)", " (3)" ...; written to a temporary file first) and loads it into its pad.
    The pad it went into, or -1 when no take was waiting, it was shorter than 64 frames, or
    writing or loading failed. The buffers are released either way once a take was taken. */
int finishPadRecording (SamplePads& pads, const PadRecording::TakeFiles& files);
