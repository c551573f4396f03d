#pragma once

// The options of engine_render --bench, read and checked apart from the bench itself: a value
// the bench cannot run (a channel count or block size it has no case for, a worker count past
// the engine's, a length that is not a number) is refused, never clamped or read as 0.

#include <juce_core/juce_core.h>

#include <optional>

namespace EngineSoak
{
struct BenchOptions
{
    double secondsPerCase = 4.0;
    /** 0 (-1): every case; otherwise only this block size, channel count, insert set
        (0 compressor, EQ, reverb and delay; 1 an FX Chain of six) or worker count (0, or
        the count to compare with 0 in place of 7). */
    int onlyBlock = 0, onlyChannels = 0, onlyInserts = -1, onlyWorkers = -1;
};

/** The options after --bench: --quick, --seconds S (0.1 to 600), --block 64|256,
    --channels 16|64|128, --inserts four|fxchain6, --workers N (0 to 255). The options, or
    none with error saying what was refused. */
std::optional<BenchOptions> readBenchOptions (const juce::StringArray& args, juce::String& error);
} // namespace EngineSoak
