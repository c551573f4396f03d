#pragma once

// The audio diagnostics report ("AudioDiagnostics.txt"): the open device, the
// processing options, the worker pool's layout of the processing order, the
// dropout counters, what the event kinds mean and the newest 128 dropout
// records, oldest first, one line each. The engine's counters and ring are
// read without its lock (the ring through its sequence check), so building a
// report never waits for the audio thread. Message thread.

#include "engine/core/DropoutRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

class AudioEngine;

struct AudioDiagnosticsReport
{
    /** Empty while no device is open. */
    juce::String deviceName;
    double sampleRate = 0.0;
    int bufferSize = 0;
    int helpers = 0;
    bool processing64 = true, liveMode = false, pdc = false;
    float safetyMs = 0.0f;
    juce::String loopReport;
    bool poolActive = false;
    int workers = 0, works = 0, jobPerm = 0, orderSize = 0;
    struct Level
    {
        int channels = 0;
        float costMicros = 0.0f;
    };
    std::vector<Level> levels;
    int32_t overruns = 0, skipped = 0, effectResets = 0;
    float worstBlock = 0.0f;
    int64_t poolRuns = 0;
    /** Oldest first. */
    std::vector<DropoutRecord> records;
};

namespace AudioDiagnostics
{
inline constexpr int maxRecords = 128;
inline constexpr const char* fileName = "AudioDiagnostics.txt";

/** The engine's counters, pool layout and newest records; the device and option
    fields are left for the caller. */
AudioDiagnosticsReport fromEngine (const AudioEngine& engine);

/** The report's text, every line ending in CR LF. effectName names an insert
    effect's type code. */
juce::String buildText (const AudioDiagnosticsReport& report, const std::function<juce::String (int)>& effectName);

/** The ring count and the effect-reset count at the last write: the main timer
    rewrites the report only when either has moved since. */
struct WriteMarks
{
    uint64_t ringCount = 0;
    int32_t effectResets = 0;

    bool movedSince (const AudioEngine& engine) const noexcept;
    void take (const AudioEngine& engine) noexcept;
};

/** Creates the folder when missing and replaces the file; false leaves the old file. */
bool write (const juce::File& file, const juce::String& text);
} // namespace AudioDiagnostics
