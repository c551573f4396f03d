#pragma once

// engine_render --soak and --bench: the engine under real effects in real
// time.
//
// The soak drives AudioEngine from a thread paced at the block period (a
// fake device), with a mixer of real registered effects on many channels,
// while the message thread (the tool's main thread, running JUCE's message
// loop) makes random structural changes for a set time: channels added and
// removed, routing and sends changed, effects inserted, replaced and removed
// (ring-out ones among them), the worker count changed, effect states
// restored. It reports dropouts by kind, the SKIPPED records by the
// operation named in each, the graveyard and memory over time, and fails on
// a SKIPPED record that names no structural operation, a non-finite device
// output, a graveyard that does not drain, or growing memory; with --strict
// also on any OVERRUN or LATE record.
//
// The bench measures the callback with real inserts per channel (compressor,
// parametric EQ, reverb, delay; or one FX Chain of six effects) for 16, 64
// and 128 channels, 0 and 7 workers, 64- and 256-sample blocks at 48 kHz,
// paced like a device: mean, 99th percentile and worst case as fractions of
// the block, and the speed-up of 7 workers.
//
// Threads: both run on the message thread and start their own audio thread.

#include <cstdint>

namespace EngineSoak
{
struct SoakOptions
{
    double seconds = 20.0;
    double sampleRate = 48000.0;
    int blockSize = 256;
    int channels = 64;
    /** The worker count changes at random within minWorkers..maxWorkers; 64
        channels of random effects need the pool to fit a 256-sample block. */
    int minWorkers = 2;
    int maxWorkers = 7;
    uint32_t seed = 1;
    double reportEverySeconds = 10.0;
    /** Also fail on OVERRUN and LATE records (for quiet machines). */
    bool strict = false;
    /** Report the drain and memory without judging them (sanitized builds run
        so slowly that ring-outs outlast the drain). */
    bool lenient = false;
};

/** Runs the soak and prints its report; 0 when it passed, 1 when not. */
int runSoak (const SoakOptions& options);

struct BenchOptions
{
    double secondsPerCase = 4.0;
};

/** Runs the benchmark and prints one line per case; always 0. */
int runBench (const BenchOptions& options);
} // namespace EngineSoak
