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
// restored. With --hosted, hosted LV2 plug-ins (HostedPlugins) are among the
// kinds inserted, replaced and removed. The effects are random within a cost budget measured on the
// machine at the start. It reports dropouts by kind, the SKIPPED records by the
// operation named in each, the graveyard and memory over time, and fails on
// a SKIPPED record that names no structural operation, a non-finite device
// output, a graveyard that does not drain, or growing memory. Each block
// longer than the period is put down to the machine when the audio thread or
// a worker was off its processor for a good part of it (the threads' CPU
// clocks tell); with --strict the soak also fails on any other one.
//
// The bench measures the callback with real inserts per channel (compressor,
// parametric EQ, reverb, delay; or one FX Chain of six effects) for 16, 64
// and 128 channels, 0 and 7 workers, 64- and 256-sample blocks at 48 kHz,
// paced like a device: mean, 99th percentile and worst case as fractions of
// the block, the worst case of the blocks in which no engine thread lost its
// processor, and the speed-up of 7 workers. Each case also prints where the
// mean block's time went: the audio thread's work before the channels, the
// channel section (its pooled part, the fader and output stage inside it, the
// input stages the audio thread ran itself, the busiest worker's and all
// workers' input stages) and the Masters and output stage after it.
// --block, --channels, --inserts and --workers narrow the cases (for a
// profiler), --seconds sets each case's length.
//
// Threads: both run on the message thread and start their own audio thread.

#include "tools/engine_render/BenchOptions.h"

#include <cstdint>
#include <vector>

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
    /** The effects of the mix and the ring-outs still running are chosen so
        that their cost, each kind measured alone before the run, stays within
        this fraction of the block on one thread: blocks then fit even while
        setMultiCore replaces the workers and every channel runs on the audio
        thread, so a dropout points at the engine, not at the machine's speed. */
    double effectBudget = 0.5;
    uint32_t seed = 1;
    double reportEverySeconds = 10.0;
    /** Also fail on a block longer than the period while every engine thread
        kept its processor (a dropout the machine did not cause). */
    bool strict = false;
    /** Report the drain and memory without judging them (sanitized builds run
        so slowly that ring-outs outlast the drain). */
    bool lenient = false;
    /** Seconds between device restarts (the device stops, the engine is
        prepared again and the device starts); 0: none. */
    double restartEverySeconds = 0.0;
    /** Clocked by the JACK server of JACK_DEFAULT_SERVER through the program's JACK device
        (--jack), which waits for a server that goes and comes back, rather than by a paced
        thread; the time between blocks and the callback's stops and starts are reported. */
    bool onServer = false;
    /** Type codes of hosted plug-ins inserted among the built-in kinds (--hosted). */
    std::vector<int> hostedCodes;
};

/** Runs the soak and prints its report; 0 when it passed, 1 when not. */
int runSoak (const SoakOptions& options);

/** Runs the benchmark and prints one line per case; always 0. */
int runBench (const BenchOptions& options);
} // namespace EngineSoak
