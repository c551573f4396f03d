// Callback time of the whole engine per 64-sample block at 48 kHz, for 16, 64
// and 128 channels with four inserts each (compressor, parametric EQ with its high-pass
// and six bands set, reverb, delay), at each worker count tried (--workers N[,N...], default 0 and 7: the most
// the engine may use; it plans its waves onto the fewest that hold the block).
// Callbacks are paced at the block period as a device would call them. First the
// cores this process may use (taskset sets them); then one line per configuration:
//
//     engine channels=128 inserts=4 block=64 workers=7 mean=0.210 p99=0.290 worst=0.610 worst-kept=0.330 (12 blocks lost a processor) cpu=1.02 cores (...)
//
// (fractions of the block period; worst-kept is the worst block in which no engine
// thread lost its processor for 200 us, which on a shared machine tells the engine's
// own worst from other programs'; the process CPU in cores while the blocks ran and a
// block, and whether the pool ran: a wave whose work is under the pooling threshold,
// or a mix the engine holds on the audio thread alone, runs serially, so a line can
// say "never pooled"). Under a pooled line the worker count the engine chose. Then for
// each channel count and worker count the speed-up over 0 workers, the ratio of the
// process CPU the two spent on the same blocks (a serial engine that cannot keep up
// runs late and so keeps fewer cores busy over a longer time; its cores alone would
// flatter it) and the ratio of the channels' input and insert stages (the pooled
// jobs, timed by whichever thread ran them) pooled over serial. Under each
// pooled line the pool's wake signals a block, its measured wake latency, the
// lead of its timed wakes and the share of its jobs that ran on another thread than
// planned. --quick runs each configuration for about 2 s (the default is 10 s).
// --synthetic replaces the effects by inserts that only do arithmetic on the block,
// sized first to cost what the real four cost together rendered alone (both costs are
// printed): the pool's own scaling, apart from the effects' use of caches and memory.
//
// Then (unless --synthetic) the serial engine with compressor, EQ, reverb and delay
// on every channel, its blocks back to back on one thread, at 16 and at 128
// channels in turns: its thread CPU a channel and block at each (the least of the
// rounds) and their ratio, which grows when the effects' state leaves the caches.
// --per-channel runs only that (with --channels N, only N channels).
//
// Then the same serial engine runs side by side with the same four effects
// rendered alone on the same audio, block for block in one thread, and the ratio
// of their thread CPU times is printed for 16 and 128 channels: what the engine
// adds to its effects, which holds on a busy machine where absolute times do
// not. --versus-alone runs only that. With them, each one's cost a channel and block at 128
// channels over its cost at 16: what of the engine's growth its effects bring themselves.
//
// Then what resting alone costs on this machine: the synthetic inserts' arithmetic on one
// thread that never rests against eight threads that take their shares once a block and
// rest between (no pool code, no memory shared). A pool that rests cannot spend less over
// a serial engine that cannot keep up, which never rests; on a virtual machine a processor
// woken from rest runs the same work slower for a while. --resting runs only that.
//
// Then what a cold channel record costs: the serial engine (compressor, EQ, gate, saturator
// on 128 channels) with its blocks back to back, after every channel record was flushed
// from the caches, after 64 MB were written (every cache cold), and after its thread slept
// 250 us, 500 us and 1 ms, a channel and block each.
// --cold-record runs only that.
//
// Under each configuration's line, where the audio thread's time went, the
// workers' job time and the channels' input and insert stages, in microseconds a
// block. --channels N runs only the configurations with N channels (16, 64 or
// 128) and --workers those worker counts, as for a profiler. --help prints the usage;
// an unknown option is refused.
//
//     build-<name>/bench/engine_bench [--quick] [--synthetic] [--versus-alone] [--per-channel] [--resting] [--cold-record] [--channels N] [--workers N[,N]]

#include "effects/core/InsertEffect.h"
#include "effects/registry/CreateFunctions.h"
#include "engine/core/AudioEngine.h"
#include "engine/core/OfflineAudioDevice.h"
#include "platform/RealtimeThread.h"
#include "tools/common/ThreadClocks.h"
#include "tools/common/WorkingEq.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace
{
using toolstart::cpuMicros;
using toolstart::threadCpuClock;
using toolstart::threadCpuMicros;
using toolstart::workerThreadIds;

constexpr int blockSamples = 64;
constexpr double sampleRateHz = 48000.0;
constexpr int numInserts = 4;
constexpr int numDeviceChannels = 8;

/** Arithmetic only, on the block itself: a cost with no memory traffic, which shows the
    worker pool's own scaling apart from the effects' use of caches and memory. */
class BurnEffect : public InsertEffect
{
public:
    explicit BurnEffect (int arithmeticPasses = 1) : passes (std::max (1, arithmeticPasses)) {}
    int typeCode() const override { return 9001; }
    juce::String name() const override { return "Burn"; }
    int numParams() const override { return 0; }
    const ParamInfo* paramInfo (int) const override { return nullptr; }
    void prepare (double, int) override {}
    void reset() override { z1 = z2 = 0.0f; }
    void process (float* left, float* right, int n) override
    {
        for (int pass = 0; pass < passes; ++pass)
            for (float* x : { left, right })
                for (int i = 0; i < n; ++i)
                {
                    const float y = 0.2f * x[i] + z1;
                    z1 = 0.3f * x[i] - 0.5f * y + z2;
                    z2 = 0.1f * x[i] - 0.2f * y;
                    x[i] = y;
                }
    }
    int passes;

private:
    float z1 = 0.0f, z2 = 0.0f;
};

bool synthetic = false;
/** Arithmetic passes of each synthetic insert, set by calibrateSyntheticInserts. */
int burnPasses = 1;

struct Result
{
    double mean = 0.0, p99 = 0.0, worst = 0.0;
    /** Process CPU time over wall time while the measured blocks ran (cores kept busy). */
    double cpuCores = 0.0;
    /** Process CPU time a measured block, in microseconds: what the same render costs,
        whether it kept up with the period or ran late. */
    double cpuUsPerBlock = 0.0;
    /** Mean microseconds a block on the audio thread: before the channels, the channel
        waves (of which the in-order summing, the jobs' sends and partial sums added onto
        the buses, and the pooled jobs the audio thread ran itself), and the Masters and
        what follows them; and the workers' job time. */
    double preUs = 0.0, wavesUs = 0.0, summingUs = 0.0, ownJobsUs = 0.0, mastersUs = 0.0, workerJobsUs = 0.0;
    /** The channels' input and insert stages (the pooled jobs), summed over the channels,
        on whichever thread ran each: microseconds a block. Pooled over serial, the same
        jobs' cost on several cores against one. */
    double jobsUs = 0.0;
    /** Waves the pool ran a block; 0 when every wave stayed under the pooling threshold. */
    double pooledWavesPerBlock = 0.0;
    /** The pool's rest at the end: the lead of a worker's timed wake before the publication
        it expects, the smoothed time a signalled worker takes to run, and the signals sent
        a block while measuring. */
    double timedWakeLeadUs = 0.0, wakeLatencyUs = 0.0, wakeSignalsPerBlock = 0.0;
    double offPlanShare = 0.0; // pooled jobs run on another thread than planned, of all pooled jobs
    /** The worst block in which no engine thread lost its processor for 200 us or more, and
        how many blocks did lose it (on a shared machine, mostly other programs' doing). */
    double worstKept = 0.0;
    int64_t lostBlocks = 0;
    /** The workers the engine planned its waves onto, over the measured blocks. */
    double chosenMean = 0.0;
    int chosenMostOften = 0, chosenLeast = -1, chosenMost = 0;
};

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Tells whether the machine took a processor away from the engine's threads during a
    block: the audio thread's CPU clock against the wall clock, and the workers' CPU clocks
    and sleeps (a worker with nothing to do sleeps; that is not time taken from it). */
class StallProbe
{
public:
    explicit StallProbe (const WorkerPool& workerPool) : pool (workerPool) {}

    void setWorkers (const std::vector<pid_t>& ids)
    {
        clocks.clear();
        for (const pid_t id : ids)
            clocks.push_back (threadCpuClock (id));
        workerCpu0.assign (clocks.size(), 0.0);
    }

    void beginBlock()
    {
        for (size_t w = 0; w < clocks.size(); ++w)
            workerCpu0[w] = cpuMicros (clocks[w]);
        slept0 = pool.getSleptTicks();
        audioCpu0 = threadCpuMicros();
    }

    /** True when every thread kept its processor: the block, wallMicros long, would not have
        fitted into budgetMicros through time taken from the audio thread or the workers. */
    bool endBlock (double wallMicros, double budgetMicros)
    {
        const double audioCpu = threadCpuMicros() - audioCpu0;
        if (audioCpu <= budgetMicros && wallMicros > budgetMicros)
            return false;
        const double sleptMicros = (double) (pool.getSleptTicks() - slept0) * 1.0e6 / (double) WorkerPool::microsToTicks (1.0e6);
        const double lost = std::clamp (wallMicros - budgetMicros, 0.0, 500.0);
        double off = -sleptMicros;
        bool measured = false;
        for (size_t w = 0; w < clocks.size(); ++w)
            if (const double c = cpuMicros (clocks[w]); c >= 0.0 && workerCpu0[w] >= 0.0)
            {
                off += wallMicros - (c - workerCpu0[w]);
                measured = true;
            }
        return ! (measured && off >= lost);
    }

private:
    const WorkerPool& pool;
    std::vector<clockid_t> clocks;
    std::vector<double> workerCpu0;
    int64_t slept0 = 0;
    double audioCpu0 = 0.0;
};

/** The processors this process may run on (its affinity, as taskset sets it). */
int coresAvailable()
{
    cpu_set_t set;
    CPU_ZERO (&set);
    if (sched_getaffinity (0, sizeof (set), &set) != 0)
        return (int) std::thread::hardware_concurrency();
    return CPU_COUNT (&set);
}

/** What both benchmarks set up: an engine on an offline device, Audio channels into
    Master 1, the device buffers and random input. */
struct BenchRig
{
    std::vector<std::unique_ptr<InsertEffect>> effects; // destroyed after the engine lets go
    AudioEngine engine;
    OfflineAudioDevice device { numDeviceChannels, numDeviceChannels, sampleRateHz, blockSamples };
    std::deque<EngineChannel> channels;
    std::vector<std::vector<float>> in { (size_t) numDeviceChannels, std::vector<float> (blockSamples) };
    std::vector<std::vector<float>> out { (size_t) numDeviceChannels, std::vector<float> (blockSamples) };
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    uint32_t seed = 12345;

    BenchRig()
    {
        for (auto& v : in)
            inPtrs.push_back (v.data());
        for (auto& v : out)
            outPtrs.push_back (v.data());
    }

    ~BenchRig()
    {
        engine.setMultiCore (0);
        for (auto& c : channels)
            engine.removeChannel (&c);
    }

    /** Audio channel i on device mono input 1 + i % 8 into Master 1; register it once its
        inserts are set. */
    EngineChannel& addAudioChannel (int i)
    {
        auto& c = channels.emplace_back();
        c.type.store (RoutingIds::audioChannel);
        c.index.store (i + 1);
        c.inputId.store (1 + (i % numDeviceChannels));
        c.outputId.store (RoutingIds::masterOneOutput);
        return c;
    }

    void registerChannel (EngineChannel& c)
    {
        c.ready.store (true);
        engine.addChannel (&c);
    }

    /** Adds Master 1 on device pair 1, starts the device, builds the order and starts the workers. */
    void start (int workers)
    {
        auto& master = channels.emplace_back();
        master.type.store (RoutingIds::masterChannel);
        master.index.store (1);
        master.outputId.store (RoutingIds::devicePairOneOutput);
        registerChannel (master);
        engine.audioDeviceAboutToStart (&device);
        engine.updateOrder();
        engine.setMultiCore (workers);
    }

    void refill()
    {
        for (auto& v : in)
            for (auto& x : v)
            {
                seed = seed * 1664525u + 1013904223u;
                x = 0.2f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
            }
    }

    void render() { engine.audioDeviceIOCallbackWithContext (inPtrs.data(), numDeviceChannels, outPtrs.data(), numDeviceChannels, blockSamples, {}); }
};

Result runConfiguration (int numChannels, int workers, double seconds)
{
    // The dispatcher runs at real-time priority as a device's callback thread does: below
    // the workers' real-time priority an ordinary thread loses its processor to them.
    platform::trySetRealtimePriority (80);
    BenchRig rig;
    for (int i = 0; i < numChannels; ++i)
    {
        auto& c = rig.addAudioChannel (i);
        using Maker = int (*) (std::unique_ptr<InsertEffect>&);
        const Maker makers[numInserts] = { &createCompressor, &benchfx::createWorkingEq, &createReverbEffect, &createDelay };
        for (int k = 0; k < numInserts; ++k)
        {
            std::unique_ptr<InsertEffect> fx;
            if (synthetic)
                fx = std::make_unique<BurnEffect> (burnPasses);
            else
                makers[k](fx);
            if (fx != nullptr)
            {
                c.setInsert (k, fx.get());
                rig.effects.push_back (std::move (fx));
            }
        }
        rig.registerChannel (c);
    }
    rig.start (workers);
    for (auto& fx : rig.effects)
        fx->messageThreadTick();
    StallProbe stalls (rig.engine.workerPool);
    stalls.setWorkers (workerThreadIds());

    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double> ((double) blockSamples / sampleRateHz);
    const double periodSeconds = period.count();
    std::vector<double> loads, keptLoads;
    loads.reserve ((size_t) (seconds / periodSeconds) + 16);
    keptLoads.reserve (loads.capacity());
    std::array<int64_t, WorkerPool::maxWorkers + 1> chosen {};
    double probeCpuMicros = 0.0;

    const int warmUpBlocks = 500;
    const auto totalBlocks = (int64_t) (seconds / periodSeconds);
    auto next = clock::now();
    double cpuStart = 0.0;
    auto wallStart = clock::now();
    Result r;
    uint64_t ownJobsStart = 0, workerJobsStart = 0, pooledWavesStart = 0, signalsStart = 0, pooledJobsStart = 0, offPlanStart = 0;
    auto workerBusy = [&rig]
    {
        uint64_t sum = 0;
        for (int i = 1; i <= rig.engine.workerPool.getNumWorkers(); ++i)
            sum += rig.engine.workerPool.getBusyTicks (i);
        return sum;
    };
    for (int64_t b = 0; b < warmUpBlocks + totalBlocks; ++b)
    {
        if (b == warmUpBlocks)
        {
            cpuStart = processCpuSeconds();
            wallStart = clock::now();
            ownJobsStart = rig.engine.workerPool.getBusyTicks (0);
            workerJobsStart = workerBusy();
            pooledWavesStart = rig.engine.pooledWaveCount.load();
            signalsStart = rig.engine.workerPool.getWakeSignals();
            pooledJobsStart = rig.engine.pooledJobCount.load();
            offPlanStart = rig.engine.offPlanJobCount.load();
        }
        rig.refill();
        std::this_thread::sleep_until (next);
        // The probe reads every worker's CPU clock (a system call each): its own CPU is
        // taken out of the process CPU, which it would otherwise raise with the worker count.
        const double probe0 = threadCpuMicros();
        stalls.beginBlock();
        const double probe1 = threadCpuMicros();
        const auto t0 = clock::now();
        rig.render();
        const auto t1 = clock::now();
        const double micros = std::chrono::duration<double, std::micro> (t1 - t0).count();
        const double probe2 = threadCpuMicros();
        // Kept: no engine thread lost its processor for 200 us of the block.
        const bool kept = stalls.endBlock (micros, micros - 200.0);
        if (b >= warmUpBlocks)
        {
            probeCpuMicros += (probe1 - probe0) + (threadCpuMicros() - probe2);
            loads.push_back (micros * 1.0e-6 / periodSeconds);
            if (kept)
                keptLoads.push_back (loads.back());
            ++chosen[(size_t) std::clamp ((int) rig.engine.plannedWorkerCount.load(), 0, WorkerPool::maxWorkers)];
            r.preUs += rig.engine.preMicros;
            r.wavesUs += rig.engine.channelsMicros;
            r.mastersUs += rig.engine.masterMicros;
            r.summingUs += (double) rig.engine.stageBTicksTotal * 1.0e-3;
            for (const auto& c : rig.channels)
                if (c.type.load() != RoutingIds::masterChannel)
                    r.jobsUs += c.stageAMicros.load();
        }
        next += std::chrono::duration_cast<clock::duration> (period);
        if (next < t1)
            next = t1; // a late block does not make the next ones bunch up
    }
    const double wall = std::chrono::duration<double> (clock::now() - wallStart).count();

    const auto blocks = (double) std::max<size_t> (1, loads.size());
    // The pool's busy ticks are nanoseconds of the host clock.
    r.ownJobsUs = (double) (rig.engine.workerPool.getBusyTicks (0) - ownJobsStart) * 1.0e-3 / blocks;
    r.workerJobsUs = (double) (workerBusy() - workerJobsStart) * 1.0e-3 / blocks;
    r.pooledWavesPerBlock = (double) (rig.engine.pooledWaveCount.load() - pooledWavesStart) / blocks;
    r.wakeSignalsPerBlock = (double) (rig.engine.workerPool.getWakeSignals() - signalsStart) / blocks;
    if (const uint64_t jobs = rig.engine.pooledJobCount.load() - pooledJobsStart; jobs > 0)
        r.offPlanShare = (double) (rig.engine.offPlanJobCount.load() - offPlanStart) / (double) jobs;
    const double microsPerTick = 1.0e6 / (double) WorkerPool::microsToTicks (1.0e6);
    r.timedWakeLeadUs = (double) rig.engine.workerPool.getTimedWakeLeadTicks() * microsPerTick;
    r.wakeLatencyUs = (double) rig.engine.workerPool.getWakeLatencyTicks() * microsPerTick;
    for (double* x : { &r.preUs, &r.wavesUs, &r.mastersUs, &r.summingUs, &r.jobsUs })
        *x /= blocks;
    const double cpuSpent = processCpuSeconds() - cpuStart - probeCpuMicros * 1.0e-6;
    r.cpuCores = wall > 0.0 ? cpuSpent / wall : 0.0;
    r.cpuUsPerBlock = cpuSpent * 1.0e6 / blocks;
    if (loads.empty())
        return r;
    double sum = 0.0;
    for (double l : loads)
        sum += l;
    r.mean = sum / (double) loads.size();
    std::sort (loads.begin(), loads.end());
    r.p99 = loads[(size_t) ((double) (loads.size() - 1) * 0.99)];
    r.worst = loads.back();
    r.worstKept = keptLoads.empty() ? 0.0 : *std::max_element (keptLoads.begin(), keptLoads.end());
    r.lostBlocks = (int64_t) (loads.size() - keptLoads.size());
    double chosenSum = 0.0;
    for (size_t n = 0; n < chosen.size(); ++n)
    {
        chosenSum += (double) n * (double) chosen[n];
        if (chosen[n] > chosen[(size_t) r.chosenMostOften])
            r.chosenMostOften = (int) n;
        if (chosen[n] > 0)
        {
            r.chosenLeast = r.chosenLeast < 0 ? (int) n : r.chosenLeast;
            r.chosenMost = (int) n;
        }
    }
    r.chosenMean = chosenSum / (double) loads.size();
    return r;
}
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** What resting alone costs on this machine, with no pool code and no memory shared: the
    synthetic inserts of 128 channels run on one thread that never rests, and then on
    `threads` threads that each take their share once a period and rest for the rest of it,
    busy about `busyShare` of the period as the pooled engine is. Returns the second's thread
    CPU over the first's for the same blocks, the least a pool that rests between blocks can
    spend here over a serial engine that cannot keep up (and so never rests). */
double restingThreadsOverOneBusyThread (int threads, double busyShare, double seconds)
{
    struct Channel
    {
        std::array<BurnEffect, numInserts> inserts;
        std::array<float, blockSamples> left {}, right {};
    };
    std::vector<std::unique_ptr<Channel>> channels;
    for (int i = 0; i < 128; ++i)
        channels.push_back (std::make_unique<Channel>());
    const auto runShare = [&channels] (size_t first, size_t step)
    {
        for (size_t c = first; c < channels.size(); c += step)
        {
            auto& ch = *channels[c];
            for (size_t i = 0; i < (size_t) blockSamples; ++i)
                ch.left[i] = ch.right[i] = 0.25f * (float) ((i * 7 + c) % 11) - 1.0f;
            for (auto& fx : ch.inserts)
                fx.process (ch.left.data(), ch.right.data(), blockSamples);
        }
    };

    juce::ScopedNoDenormals noDenormals;
    for (int b = 0; b < 200; ++b)
        runShare (0, 1);
    const double t0 = threadCpuSeconds();
    int64_t busyBlocks = 0;
    while (threadCpuSeconds() - t0 < seconds * 0.5)
    {
        runShare (0, 1);
        ++busyBlocks;
    }
    const double busyPerBlock = (threadCpuSeconds() - t0) / (double) busyBlocks;

    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double> (busyPerBlock / (double) threads / std::clamp (busyShare, 0.05, 0.95));
    const auto restingBlocks = (int64_t) (seconds * 0.5 / period.count());
    std::vector<double> cpu ((size_t) threads, 0.0);
    std::vector<std::thread> pool;
    const auto start = clock::now() + std::chrono::milliseconds (20);
    for (int t = 0; t < threads; ++t)
        pool.emplace_back (
            [&, t]
            {
                juce::ScopedNoDenormals threadNoDenormals;
                double spent = 0.0;
                for (int64_t b = 0; b < restingBlocks; ++b)
                {
                    std::this_thread::sleep_until (start + std::chrono::duration_cast<clock::duration> (period * (double) b));
                    const double c0 = threadCpuSeconds();
                    runShare ((size_t) t, (size_t) threads);
                    spent += threadCpuSeconds() - c0;
                }
                cpu[(size_t) t] = spent;
            });
    for (auto& t : pool)
        t.join();
    double total = 0.0;
    for (double c : cpu)
        total += c;
    return restingBlocks > 0 && busyPerBlock > 0.0 ? total / (double) restingBlocks / busyPerBlock : 0.0;
}

using InsertMaker = int (*) (std::unique_ptr<InsertEffect>&);

/** Adds audio channel index to the rig with one insert from each maker, in order (a maker that
    makes nothing leaves its slot empty), the rig owning the effects. */
void addChannelWithInserts (BenchRig& rig, int index, const std::array<InsertMaker, numInserts>& makers)
{
    auto& c = rig.addAudioChannel (index);
    for (int k = 0; k < numInserts; ++k)
    {
        std::unique_ptr<InsertEffect> fx;
        makers[(size_t) k](fx);
        if (fx == nullptr)
            continue;
        c.setInsert (k, fx.get());
        rig.effects.push_back (std::move (fx));
    }
    rig.registerChannel (c);
}

/** The serial engine alone with compressor, EQ, reverb and delay on each channel into
    Master 1, its blocks rendered back to back on one thread. */
struct SerialFourEffects
{
    BenchRig rig;
    const int numChannels;

    explicit SerialFourEffects (int channels) : numChannels (channels)
    {
        for (int i = 0; i < numChannels; ++i)
            addChannelWithInserts (rig, i, { &createCompressor, &benchfx::createWorkingEq, &createReverbEffect, &createDelay });
        rig.start (0);
        for (auto& fx : rig.effects)
            fx->messageThreadTick();
    }

    /** Renders warm-up blocks, then counted ones: their thread CPU a channel and block, in us. */
    double run (int64_t warmUpBlocks, int64_t countedBlocks)
    {
        juce::ScopedNoDenormals noDenormals; // as the engine's callback sets it
        double cpu = 0.0;
        for (int64_t b = 0; b < warmUpBlocks + countedBlocks; ++b)
        {
            rig.refill();
            const double t0 = threadCpuSeconds();
            rig.render();
            if (b >= warmUpBlocks)
                cpu += threadCpuSeconds() - t0;
        }
        return cpu * 1.0e6 / (double) std::max<int64_t> (1, countedBlocks) / (double) numChannels;
    }
};

/** The serial engine's thread CPU a channel and block at each of the channel counts, with
    compressor, EQ, reverb and delay on every channel: whether the effects' cost per
    instance grows with their number (their state leaving the caches), which a comparison
    against the same instances cannot show. The counts take turns in rounds of the same
    number of channel-blocks, each after warm-up blocks that refill its caches (the delay's
    375 ms and the reverb's longest line); the least round of each is taken, the figure a
    busy machine disturbs least. */
std::vector<double> serialEngineUsPerChannel (const std::vector<int>& channelCounts, double seconds)
{
    std::vector<std::unique_ptr<SerialFourEffects>> engines;
    for (int n : channelCounts)
        engines.push_back (std::make_unique<SerialFourEffects> (n));
    const int rounds = seconds < 5.0 ? 5 : 15;
    const double blocksOf128 = 0.25 * sampleRateHz / blockSamples; // a quarter of a second at 128 channels a round
    std::vector<double> least (channelCounts.size(), 1.0e30);
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < engines.size(); ++i)
        {
            const auto counted = (int64_t) (blocksOf128 * 128.0 / channelCounts[i]);
            least[i] = std::min (least[i], engines[i]->run (300, counted));
        }
    return least;
}

/** The serial engine against its effects alone: numChannels channels with compressor, EQ,
    reverb and delay into Master 1, and a second set of the same effects that renders each
    channel's input block through its four in turn. The two alternate block for block on
    this thread; returns engine CPU over effects-alone CPU, and gives each's CPU a channel
    and block in us. */
double engineVersusEffectsAlone (int numChannels, double seconds, double& engineUsPerChannel, double& aloneUsPerChannel)
{
    using Maker = int (*) (std::unique_ptr<InsertEffect>&);
    const std::array<Maker, numInserts> makers { &createCompressor, &benchfx::createWorkingEq, &createReverbEffect, &createDelay };

    BenchRig rig;
    std::vector<std::unique_ptr<InsertEffect>> alone;
    for (int i = 0; i < numChannels; ++i)
    {
        auto& c = rig.addAudioChannel (i);
        for (int k = 0; k < numInserts; ++k)
        {
            std::unique_ptr<InsertEffect> a, b;
            makers[(size_t) k](a);
            makers[(size_t) k](b);
            if (a == nullptr || b == nullptr)
                continue;
            c.setInsert (k, a.get());
            rig.effects.push_back (std::move (a));
            b->prepare (sampleRateHz, blockSamples);
            alone.push_back (std::move (b));
        }
        rig.registerChannel (c);
    }
    rig.start (0);
    for (auto& fx : rig.effects)
        fx->messageThreadTick();
    for (auto& fx : alone)
        fx->messageThreadTick();

    std::vector<float> left (blockSamples), right (blockSamples);

    juce::ScopedNoDenormals noDenormals; // as the engine's callback sets it
    const int warmUpBlocks = 500;
    const auto totalBlocks = (int64_t) (seconds * sampleRateHz / blockSamples);
    double engineCpu = 0.0, aloneCpu = 0.0;
    for (int64_t b = 0; b < warmUpBlocks + totalBlocks; ++b)
    {
        rig.refill();
        const double t0 = threadCpuSeconds();
        rig.render();
        const double t1 = threadCpuSeconds();
        size_t fx = 0;
        for (int i = 0; i < numChannels; ++i)
        {
            const auto& src = rig.in[(size_t) (i % numDeviceChannels)];
            std::copy (src.begin(), src.end(), left.begin());
            std::copy (src.begin(), src.end(), right.begin());
            for (int k = 0; k < numInserts && fx < alone.size(); ++k)
                alone[fx++]->processWithKey (left.data(), right.data(), nullptr, nullptr, blockSamples);
        }
        const double t2 = threadCpuSeconds();
        if (b >= warmUpBlocks)
        {
            engineCpu += t1 - t0;
            aloneCpu += t2 - t1;
        }
    }
    std::printf ("serial engine channels=%d inserts=comp+eq+reverb+delay block=%d: engine %.1f us, effects alone %.1f us a block\n",
                 numChannels, blockSamples, engineCpu * 1.0e6 / (double) totalBlocks, aloneCpu * 1.0e6 / (double) totalBlocks);
    engineUsPerChannel = engineCpu * 1.0e6 / (double) std::max<int64_t> (1, totalBlocks) / numChannels;
    aloneUsPerChannel = aloneCpu * 1.0e6 / (double) std::max<int64_t> (1, totalBlocks) / numChannels;
    return aloneCpu > 0.0 ? engineCpu / aloneCpu : 0.0;
}

/** What a channel's first touch costs when its record is not in the cache, and what a rest
    of the thread costs the same block: the serial engine with compressor, EQ, gate and
    saturator on numChannels channels, its blocks on one
    thread in turns: back to back (warm), after every channel record has been flushed from
    the caches (each record's lines then come from memory), after 64 MB were written (every
    cache holds other data: the records, buffers and effects' state all come from memory),
    and after the thread has slept each of restMicros (what a worker's rest between
    callbacks leaves of its caches on this machine). Returns each kind's least thread CPU a
    channel and block over the rounds, in us: warm, cold records, cold caches, then after
    each rest. */
std::array<double, 6> coldRecordCost (int numChannels, double seconds, const std::array<int, 3>& restMicros)
{
    BenchRig rig;
    for (int i = 0; i < numChannels; ++i)
        addChannelWithInserts (rig, i, { &createCompressor, &benchfx::createWorkingEq, &createGate, &createSaturator });
    rig.start (0);
    for (auto& fx : rig.effects)
        fx->messageThreadTick();

    const auto flushRecords = [&rig]
    {
#if defined(__x86_64__)
        for (const auto& c : rig.channels)
        {
            const auto* bytes = reinterpret_cast<const char*> (&c);
            for (size_t offset = 0; offset < sizeof (EngineChannel); offset += 64)
                _mm_clflush (bytes + offset);
        }
        _mm_mfence();
#endif
    };

    juce::ScopedNoDenormals noDenormals;
    for (int b = 0; b < 500; ++b)
    {
        rig.refill();
        rig.render();
    }
    std::vector<uint8_t> sweep ((size_t) 64 << 20, 0);
    uint8_t sweepValue = 0;
    std::array<double, 6> least {};
    least.fill (1.0e30);
    const int rounds = seconds < 5.0 ? 5 : 15;
    const int blocksPerRound = 100;
    for (int r = 0; r < rounds; ++r)
        for (size_t kind = 0; kind < least.size(); ++kind)
        {
            double cpu = 0.0;
            for (int b = 0; b < blocksPerRound; ++b)
            {
                rig.refill();
                if (kind == 1)
                {
                    flushRecords();
                }
                else if (kind == 2)
                {
                    ++sweepValue;
                    for (size_t i = 0; i < sweep.size(); i += 64)
                        sweep[i] = sweepValue;
                }
                else if (kind >= 3)
                {
                    std::this_thread::sleep_for (std::chrono::microseconds (restMicros[kind - 3]));
                }
                const double t0 = threadCpuSeconds();
                rig.render();
                cpu += threadCpuSeconds() - t0;
            }
            least[kind] = std::min (least[kind], cpu * 1.0e6 / blocksPerRound / numChannels);
        }
    return least;
}
} // namespace

/** Thread CPU a channel and block of `effects` (numInserts a channel, in channel order)
    rendered alone on each channel's own noise, the least of three rounds after a warm-up
    that fills the delays and reverbs. */
double insertsAloneUsPerChannel (std::vector<std::unique_ptr<InsertEffect>>& effects, int numChannels)
{
    std::vector<std::array<float, blockSamples>> left ((size_t) numChannels), right ((size_t) numChannels);
    juce::ScopedNoDenormals noDenormals; // as the engine's callback sets it
    uint32_t seed = 777u;
    const int warmUpBlocks = 300, blocksPerRound = 300;
    double least = 1.0e30, cpu = 0.0;
    for (int b = 0; b < warmUpBlocks + 3 * blocksPerRound; ++b)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSamples; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                left[(size_t) c][(size_t) i] = right[(size_t) c][(size_t) i] = 0.2f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
            }
        const double t0 = threadCpuSeconds();
        for (int c = 0; c < numChannels; ++c)
            for (int k = 0; k < numInserts; ++k)
                effects[(size_t) (c * numInserts + k)]->processWithKey (left[(size_t) c].data(), right[(size_t) c].data(), nullptr, nullptr,
                                                                        blockSamples);
        cpu += threadCpuSeconds() - t0;
        if (b >= warmUpBlocks && (b - warmUpBlocks) % blocksPerRound == blocksPerRound - 1)
        {
            least = std::min (least, cpu * 1.0e6 / blocksPerRound / numChannels);
            cpu = 0.0;
        }
        else if (b < warmUpBlocks)
        {
            cpu = 0.0;
        }
    }
    return least;
}

/** Sizes the synthetic inserts to the real ones: sets burnPasses so that four of them cost
    what compressor, EQ, reverb and delay cost together on 128 channels, rendered alone.
    Gives both costs a channel and block, in us. */
void calibrateSyntheticInserts (double& realUsPerChannel, double& syntheticUsPerChannel)
{
    constexpr int channels = 128;
    using Maker = int (*) (std::unique_ptr<InsertEffect>&);
    const std::array<Maker, numInserts> makers { &createCompressor, &benchfx::createWorkingEq, &createReverbEffect, &createDelay };
    const auto measure = [] (auto makeInsert)
    {
        std::vector<std::unique_ptr<InsertEffect>> effects;
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < numInserts; ++k)
            {
                auto fx = makeInsert (k);
                if (fx == nullptr)
                    fx = std::make_unique<BurnEffect> (1); // keeps the layout; never happens with the built-in effects
                fx->prepare (sampleRateHz, blockSamples);
                fx->messageThreadTick();
                effects.push_back (std::move (fx));
            }
        return insertsAloneUsPerChannel (effects, channels);
    };
    realUsPerChannel = measure (
        [&makers] (int k)
        {
            std::unique_ptr<InsertEffect> fx;
            makers[(size_t) k](fx);
            return fx;
        });
    const double onePass = measure ([] (int) -> std::unique_ptr<InsertEffect>
                                    { return std::make_unique<BurnEffect> (1); });
    burnPasses = onePass > 0.0 ? std::clamp ((int) std::lround (realUsPerChannel / onePass), 1, 1000) : 1;
    syntheticUsPerChannel = measure ([] (int) -> std::unique_ptr<InsertEffect>
                                     { return std::make_unique<BurnEffect> (burnPasses); });
}

void printUsage (std::FILE* to)
{
    std::fprintf (to,
                  "usage: engine_bench [options]\n"
                  "  --quick           each configuration for about 2 s (default 10 s)\n"
                  "  --synthetic       arithmetic inserts sized to the real effects' cost in place of the effects\n"
                  "  --channels N      only the configurations with N channels (16, 64 or 128)\n"
                  "  --workers N[,N]   the worker counts to try (0..255, the most the engine may use; default 0,7)\n"
                  "  --per-channel     only the serial engine's cost a channel at 16 and 128 channels\n"
                  "  --versus-alone    only the serial engine against its effects alone\n"
                  "  --resting         only what resting threads cost on this machine\n"
                  "  --cold-record     only what a cold channel record costs\n"
                  "  --help            this text\n");
}

/** Parses "N" or "N,N,...", each 0..255; false on anything else. */
bool parseWorkerCounts (const char* text, std::vector<int>& counts)
{
    counts.clear();
    std::string item;
    for (const char* p = text;; ++p)
    {
        if (*p == ',' || *p == 0)
        {
            char* end = nullptr;
            const long n = std::strtol (item.c_str(), &end, 10);
            if (item.empty() || end == nullptr || *end != 0 || n < 0 || n > WorkerPool::maxWorkers)
                return false;
            counts.push_back ((int) n);
            item.clear();
            if (*p == 0)
                break;
        }
        else
        {
            item += *p;
        }
    }
    return ! counts.empty() && counts.size() <= 16;
}

int main (int argc, char** argv)
{
    bool quick = false, versusAlone = false, restingOnly = false, perChannelOnly = false, coldOnly = false;
    int onlyChannels = 0;
    std::vector<int> workerCounts { 0, 7 };
    bool workersGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            printUsage (stdout);
            return 0;
        }
        if (std::strcmp (argv[i], "--channels") == 0)
        {
            onlyChannels = hasValue ? std::atoi (argv[i + 1]) : 0;
            if (onlyChannels != 16 && onlyChannels != 64 && onlyChannels != 128)
            {
                std::fprintf (stderr, "engine_bench: --channels takes 16, 64 or 128\n");
                return 2;
            }
            ++i;
        }
        else if (std::strcmp (argv[i], "--workers") == 0)
        {
            if (! hasValue || ! parseWorkerCounts (argv[i + 1], workerCounts))
            {
                std::fprintf (stderr, "engine_bench: --workers takes a count 0..255 or a list of them, such as 0,3,7\n");
                return 2;
            }
            workersGiven = true;
            ++i;
        }
        else if (std::strcmp (argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp (argv[i], "--synthetic") == 0)
            synthetic = true;
        else if (std::strcmp (argv[i], "--versus-alone") == 0)
            versusAlone = true;
        else if (std::strcmp (argv[i], "--resting") == 0)
            restingOnly = true;
        else if (std::strcmp (argv[i], "--per-channel") == 0)
            perChannelOnly = true;
        else if (std::strcmp (argv[i], "--cold-record") == 0)
            coldOnly = true;
        else
        {
            std::fprintf (stderr, "engine_bench: unknown option %s\n", argv[i]);
            printUsage (stderr);
            return 2;
        }
    }
    const double seconds = quick ? 2.0 : 10.0;

    auto printVersusAlone = [seconds]
    {
        std::array<double, 2> engineUs {}, aloneUs {};
        for (size_t i = 0; i < 2; ++i)
        {
            const int n = i == 0 ? 16 : 128;
            const double ratio = engineVersusEffectsAlone (n, seconds, engineUs[i], aloneUs[i]);
            std::printf ("serial engine channels=%d over its effects alone: %.2fx\n", n, ratio);
            std::fflush (stdout);
        }
        // Both sets of effects are in memory here, twice the state of the engine alone.
        if (engineUs[0] > 0.0 && aloneUs[0] > 0.0)
            std::printf ("serial engine and its effects alone, a channel and block at 128 channels over 16: engine %.2fx, effects alone %.2fx\n",
                         engineUs[1] / engineUs[0], aloneUs[1] / aloneUs[0]);
    };
    // The 7 workers and the audio thread, busy for about the pooled 128-channel mean.
    auto printResting = [seconds] (double busyShare)
    {
        const double ratio = restingThreadsOverOneBusyThread (8, busyShare, seconds);
        std::printf ("machine: the same arithmetic on 8 threads that rest between blocks (busy %.2f of each) over one thread that never "
                     "rests: %.2fx the CPU\n",
                     busyShare, ratio);
        std::fflush (stdout);
    };
    auto printPerChannel = [seconds, onlyChannels]
    {
        if (onlyChannels > 0)
        {
            std::printf ("serial engine inserts=comp+eq+reverb+delay block=%d channels=%d, thread CPU a channel and block: %.2f us\n", blockSamples,
                         onlyChannels, serialEngineUsPerChannel ({ onlyChannels }, seconds)[0]);
            return;
        }
        const auto us = serialEngineUsPerChannel ({ 16, 128 }, seconds);
        std::printf ("serial engine inserts=comp+eq+reverb+delay block=%d, thread CPU a channel and block (least of the rounds): channels=16 %.2f us, "
                     "channels=128 %.2f us; 128 over 16: %.2fx\n",
                     blockSamples, us[0], us[1], us[0] > 0.0 ? us[1] / us[0] : 0.0);
        std::fflush (stdout);
    };
    auto printColdRecord = [seconds]
    {
        const std::array<int, 3> rests { 250, 500, 1000 };
        const auto us = coldRecordCost (128, seconds, rests);
        std::printf ("serial engine channels=128 inserts=%d block=%d, thread CPU a channel and block (least of the rounds): warm %.2f us, "
                     "its record flushed from the caches %.2f us (+%.2f us, %zu bytes), every cache swept %.2f us (+%.2f us); after the thread slept",
                     numInserts, blockSamples, us[0], us[1], us[1] - us[0], sizeof (EngineChannel), us[2], us[2] - us[0]);
        for (size_t i = 0; i < rests.size(); ++i)
            std::printf ("%s %d us %.2f us (+%.2f us)", i == 0 ? "" : ",", rests[i], us[i + 3], us[i + 3] - us[0]);
        std::printf ("\n");
        std::fflush (stdout);
    };
    if (coldOnly)
    {
        printColdRecord();
        return 0;
    }
    if (perChannelOnly)
    {
        printPerChannel();
        return 0;
    }
    if (versusAlone)
    {
        printVersusAlone();
        return 0;
    }
    if (restingOnly)
    {
        printResting (0.3);
        return 0;
    }

    std::printf ("machine: %d cores available to this process (of %u)\n", coresAvailable(), std::thread::hardware_concurrency());
    if (synthetic)
    {
        double realUs = 0.0, syntheticUs = 0.0;
        calibrateSyntheticInserts (realUs, syntheticUs);
        std::printf ("synthetic inserts: %d arithmetic passes each, %.2f us a channel and block for the four alone; compressor, EQ, reverb "
                     "and delay alone %.2f us (128 channels)\n",
                     burnPasses, syntheticUs, realUs);
    }
    std::fflush (stdout);

    const int channelCounts[] = { 16, 64, 128 };
    const size_t numCounts = workerCounts.size();
    std::vector<std::array<Result, 3>> results (numCounts);
    std::vector<std::array<bool, 3>> ran (numCounts, { false, false, false });
    for (int ci = 0; ci < 3; ++ci)
        for (size_t wi = 0; wi < numCounts; ++wi)
        {
            if (onlyChannels > 0 && channelCounts[ci] != onlyChannels)
                continue;
            const int workers = workerCounts[wi];
            const auto r = runConfiguration (channelCounts[ci], workers, seconds);
            results[wi][(size_t) ci] = r;
            ran[wi][(size_t) ci] = true;
            char pooled[96];
            if (workers == 0)
                std::snprintf (pooled, sizeof (pooled), "no workers");
            else if (r.pooledWavesPerBlock > 0.0)
                std::snprintf (pooled, sizeof (pooled), "pooled %.2f waves a block", r.pooledWavesPerBlock);
            else
                std::snprintf (pooled, sizeof (pooled), "never pooled (the engine chose to run every wave on the audio thread)");
            std::printf ("engine channels=%d inserts=%d block=%d workers=%d mean=%.3f p99=%.3f worst=%.3f worst-kept=%.3f (%lld blocks lost a "
                         "processor) cpu=%.2f cores (%.1f us a block), %s\n",
                         channelCounts[ci], numInserts, blockSamples, workers, r.mean, r.p99, r.worst, r.worstKept, (long long) r.lostBlocks,
                         r.cpuCores, r.cpuUsPerBlock, pooled);
            if (workers > 0)
                std::printf ("    the engine chose %d workers most often of the %d it may use (mean %.2f, %d to %d)\n", r.chosenMostOften, workers,
                             r.chosenMean, std::max (0, r.chosenLeast), r.chosenMost);
            std::printf ("    audio thread, us a block: before the channels %.1f, waves %.1f (summing %.1f, pooled jobs %.1f), Masters and after %.1f;"
                         " workers' jobs %.1f; the channels' input and insert stages %.1f (%.2f a channel)\n",
                         r.preUs, r.wavesUs, r.summingUs, r.ownJobsUs, r.mastersUs, r.workerJobsUs, r.jobsUs, r.jobsUs / channelCounts[ci]);
            if (workers > 0)
                std::printf ("    pool: %.2f wake signals a block, wake latency %.1f us, timed-wake lead %.1f us, %.1f %% of the jobs off their planned thread\n",
                             r.wakeSignalsPerBlock, r.wakeLatencyUs, r.timedWakeLeadUs, 100.0 * r.offPlanShare);
            std::fflush (stdout);
        }
    const auto ratio = [] (double a, double b)
    { return b > 0.0 ? a / b : 0.0; };
    const auto serial = std::find (workerCounts.begin(), workerCounts.end(), 0);
    if (serial != workerCounts.end())
    {
        const auto s0 = (size_t) (serial - workerCounts.begin());
        for (int ci = 0; ci < 3; ++ci)
            for (size_t wi = 0; wi < numCounts; ++wi)
            {
                if (workerCounts[wi] == 0 || ! ran[wi][(size_t) ci] || ! ran[s0][(size_t) ci])
                    continue;
                const auto& a = results[s0][(size_t) ci];
                const auto& b = results[wi][(size_t) ci];
                std::printf ("engine channels=%d inserts=%d block=%d speedup workers=%d over workers=0: %.2fx; process CPU over one thread's for "
                             "the same blocks: %.2fx; the input and insert stages pooled over serial: %.2fx%s\n",
                             channelCounts[ci], numInserts, blockSamples, workerCounts[wi], ratio (a.mean, b.mean), ratio (b.cpuUsPerBlock, a.cpuUsPerBlock),
                             ratio (b.jobsUs, a.jobsUs), b.pooledWavesPerBlock > 0.0 ? "" : " (never pooled: the same serial jobs)");
            }
    }
    const bool fullRun = onlyChannels <= 0 && ! workersGiven;
    if (fullRun)
        printResting (results.back()[2].mean > 0.0 ? results.back()[2].mean : 0.3);
    if (! synthetic && fullRun)
    {
        printPerChannel();
        printVersusAlone();
        printColdRecord();
    }
    return 0;
}
