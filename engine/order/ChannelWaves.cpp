// The callback's non-Master section: the block routing of every channel, read
// on the workers when the channels are many (takeBlockRoutings), then the
// waves of the processing order, each either on the audio thread (serial
// path) or spread over the worker pool (pooled path). Either way a wave runs
// as jobs, runs of consecutive channels whose length depends on the wave's
// size alone (channelsPerJob). A job runs each of its channels' input and
// insert stage, fader and pan into the channel's post-fader buffer and adds
// the result into the job's partial sums of its targets, all on one thread
// while the channels' buffers are in its cache. The audio thread, which takes
// jobs like any worker while it waits, finishes the jobs in wave order: the
// sends of their channels, then the partials onto the buses and outputs
// (finishJob). The serial path runs the same jobs and the same finishing, in
// the same order, so a pooled wave renders exactly the samples of the serial
// one. Audio thread; allocates nothing.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace
{
float costOf (const EngineChannel& c) noexcept
{
    const float t = c.stageAMicrosAvg.load (std::memory_order_relaxed);
    return (std::isfinite (t) && t > 0.0f) ? t : 0.0f;
}

/** The jobs of one pooled wave. An exception thrown by an effect must not
    leave a job: on a worker it would end the program, on the audio thread it
    would leave the wave while workers still run its jobs. The first one is
    kept and thrown again once the whole wave is done. */
struct PooledJobs
{
    AudioEngine* engine;
    const AudioEngine::StageAContext* stageA;
    const AudioEngine::StageBContext* stageB;
    EngineChannel* const* wave;
    int32_t size, perJob;
    const int32_t* permutation; // job k is the wave's job permutation[k]
    uint8_t* done; // one flag a job, in wave order: 1 ran on its planned thread, 2 on another
    std::atomic<bool> failed { false };
    std::exception_ptr error;

    static void keepError (void* context) noexcept
    {
        auto& jobs = *static_cast<PooledJobs*> (context);
        if (! jobs.failed.exchange (true))
            jobs.error = std::current_exception();
    }

    static void run (void* context, int k, int threadIndex) noexcept
    {
        auto& jobs = *static_cast<PooledJobs*> (context);
        auto& engine = *jobs.engine;
        const int32_t job = jobs.permutation[k];
        const int32_t begin = job * jobs.perJob;
        const auto t = (size_t) std::clamp (threadIndex, 0, (int) engine.scratchSets.size() - 1);
        const bool planned = jobs.wave[begin]->workerSlot == threadIndex;
        try
        {
            engine.renderJob (*jobs.stageA, *jobs.stageB, jobs.wave + begin, std::min (jobs.perJob, jobs.size - begin), job,
                              *engine.scratchSets[t], &PooledJobs::keepError, &jobs);
        }
        catch (...)
        {
            keepError (&jobs);
        }
        std::atomic_ref<uint8_t> (jobs.done[job]).store (planned ? 1 : 2, std::memory_order_release);
    }
};

/** The audio thread's part of a pooled wave, run by the pool's in-order walk over its
    jobs. The walk may not be left by an exception either (the sends run the monitor
    effect): the first one joins the wave's jobs' error. Before it finishes a job it asks
    for the next one's partials when that job is done already, so the transfer from the
    worker's cache overlaps this one. */
struct FinishJobs
{
    PooledJobs* jobs;
    int32_t jobCount;

    static void runAt (void* context, int job) noexcept
    {
        auto& f = *static_cast<FinishJobs*> (context);
        auto& jobs = *f.jobs;
        const int n = jobs.stageB->numSamples;
        if (const int next = job + 1; next < f.jobCount && std::atomic_ref<uint8_t> (jobs.done[next]).load (std::memory_order_acquire) != 0)
            jobs.engine->prefetchJobPartials (next, n);
        const int32_t begin = job * jobs.perJob;
        if (std::atomic_ref<uint8_t> (jobs.done[job]).load (std::memory_order_relaxed) != 1)
            jobs.engine->offPlanJobCount.store (jobs.engine->offPlanJobCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        try
        {
            jobs.engine->finishJob (*jobs.stageB, jobs.wave + begin, std::min (jobs.perJob, jobs.size - begin), job);
        }
        catch (...)
        {
            PooledJobs::keepError (&jobs);
        }
    }
};
} // namespace

namespace
{
/** Jobs grouped by slot for the pool, ascending inside a slot: perm[k] is job k's index,
    and slot s's jobs are boundaries[s] to boundaries[s + 1]. slotOf gives each job's slot,
    0 (the audio thread's) to workers. */
template <typename SlotOf>
std::array<int32_t, WorkerPool::maxLanes + 1> groupBySlot (int32_t count, int workers, int32_t* perm, SlotOf slotOf) noexcept
{
    std::array<int32_t, WorkerPool::maxLanes + 1> boundaries {};
    for (int32_t j = 0; j < count; ++j)
        ++boundaries[(size_t) slotOf (j) + 1];
    for (int s = 1; s <= workers + 1; ++s)
        boundaries[(size_t) s] += boundaries[(size_t) s - 1];
    auto fill = boundaries;
    for (int32_t j = 0; j < count; ++j)
        perm[fill[(size_t) slotOf (j)]++] = j;
    return boundaries;
}

/** The block-routing reads shared out: job k reads the channel at order position
    permutation[k]. */
struct RoutingReads
{
    AudioEngine* engine;
    EngineChannel* const* channels;
    const int32_t* permutation;
    std::atomic<bool> allInOrder { true };

    static void run (void* context, int job, int) noexcept
    {
        auto& reads = *static_cast<RoutingReads*> (context);
        const int32_t p = reads.permutation[job];
        auto& c = *reads.channels[p];
        const bool inOrder = reads.engine->blockRoutingMatchesOrder (c, p, c.takeBlockRouting());
        if (c.blockRoutingInOrder != inOrder)
            c.blockRoutingInOrder = inOrder;
        if (! inOrder)
            reads.allInOrder.store (false, std::memory_order_relaxed);
    }
};
} // namespace

bool AudioEngine::blockRoutingMatchesOrder (const EngineChannel& c, int64_t position, uint64_t hash) const noexcept
{
    // A channel whose output just changed fades out into its old target in this block,
    // and an effect leaving a slot runs once more with its own keys: the order accounts
    // for neither.
    return position >= nonMasterCount
           || (hash == c.orderedRouting.load (std::memory_order_acquire) && (c.lastOutputId == 0 || c.lastOutputId == c.block.outputId)
               && ! c.blockHasLeavingInsert());
}

bool AudioEngine::takeBlockRoutings() noexcept
{
    const auto size = (int32_t) order.size();
    const uint64_t pooledWaves = pooledWaveCount.load (std::memory_order_relaxed);
    const bool pooledLastBlock = pooledWaves != pooledWavesAtRoutingRead;
    pooledWavesAtRoutingRead = pooledWaves;
    const bool active = workersActive.load (std::memory_order_relaxed);
    // The workers the last callback planned onto: the others rest and are not woken for this.
    const int workers = active ? std::min (workerPool.getNumWorkers(), (int) plannedWorkerCount.load (std::memory_order_relaxed)) : 0;
    if (! pooledLastBlock || workers < 1 || size < 32 || jobPerm.size() < (size_t) size)
    {
        bool all = true;
        for (int32_t p = 0; p < size; ++p)
        {
            auto& c = *order[(size_t) p];
            c.blockRoutingInOrder = blockRoutingMatchesOrder (c, p, c.takeBlockRouting());
            all = all && c.blockRoutingInOrder;
        }
        return all;
    }

    // Each channel on the slot that ran it last; one without a slot (a Master, a channel
    // new to the order or last run on a worker the plan no longer has) on the audio
    // thread's.
    int32_t* perm = jobPerm.data();
    const auto boundaries = groupBySlot (size, workers, perm,
                                         [this, workers] (int32_t p)
                                         {
                                             const int s = order[(size_t) p]->workerSlot;
                                             return (s >= 0 && s <= workers) ? s : 0;
                                         });

    RoutingReads reads { this, order.data(), perm };
    workerPool.publish (&RoutingReads::run, &reads, size, boundaries.data());
    workerPool.helpAndWait();
    pooledRoutingReads.fetch_add (1, std::memory_order_relaxed);
    return reads.allInOrder.load (std::memory_order_relaxed);
}

void AudioEngine::foldGroupAccumulatorsOfWave (int32_t begin, int32_t end) noexcept
{
    // Group buses are folded here, before the wave, on the audio thread: two
    // Group channels with the same number in one wave would otherwise fold the
    // same accumulator from two workers.
    for (int32_t p = begin; p < end; ++p)
    {
        const auto& c = *order[(size_t) p];
        if (c.type.load (std::memory_order_relaxed) != RoutingIds::groupChannel)
            continue;
        const int g = c.index.load (std::memory_order_relaxed);
        if (g < 1 || g > numGroups || groupTouched[(size_t) (g - 1)] == 0)
            continue;
        auto& bus = groupBus[(size_t) (g - 1)];
        addAccumulator (bus, groupAccum[(size_t) (g - 1)], std::min (sumAccumBlock, bus.getNumSamples()));
        groupTouched[(size_t) (g - 1)] = 0;
    }
}

int32_t AudioEngine::channelsPerJob (int32_t waveSize) noexcept
{
    static_assert ((AudioEngine::channelCapacity + maxJobsPerWave - 1) / maxJobsPerWave <= maxChannelsPerJob);
    const int32_t bySize = std::clamp ((waveSize + 15) / 16, 1, 4);
    const int32_t byCapacity = (waveSize + maxJobsPerWave - 1) / maxJobsPerWave;
    return std::min (std::max (bySize, byCapacity), (int32_t) maxChannelsPerJob);
}

void AudioEngine::planPooledWave (EngineChannel* const* wave, int32_t size, int slots, float slotZeroMicros) noexcept
{
    const int32_t perJob = channelsPerJob (size);
    const int32_t jobs = (size + perJob - 1) / perJob;
    auto costOfJob = [wave, size, perJob] (int32_t j)
    {
        float cost = 0.0f;
        for (int32_t p = j * perJob; p < std::min (size, (j + 1) * perJob); ++p)
            cost += costOf (*wave[p]);
        return cost;
    };
    auto setSlot = [wave, size, perJob] (int32_t j, int slot)
    {
        for (int32_t p = j * perJob; p < std::min (size, (j + 1) * perJob); ++p)
            wave[p]->workerSlot = slot;
    };

    std::array<float, WorkerPool::maxLanes> load {};
    load[0] = slotZeroMicros;

    // Keep the previous plan while it is still balanced (and every job's channels still
    // share their slot: a wave that grew or shrank groups its channels anew).
    bool valid = true;
    float total = slotZeroMicros;
    for (int32_t p = 0; p < size && valid; ++p)
    {
        const int s = wave[p]->workerSlot;
        valid = s >= 0 && s < slots && s == wave[p - p % perJob]->workerSlot;
        const float cost = costOf (*wave[p]);
        if (valid)
            load[(size_t) s] += cost;
        total += cost;
    }
    if (valid)
    {
        const float largest = *std::max_element (load.begin(), load.begin() + slots);
        if (total / (float) slots * 1.2f + 15.0f >= largest)
            return;
    }

    // Re-plan: longest job first onto the lightest slot, staying put unless
    // another slot is lighter by more than 15 % of the job's cost.
    int32_t* byCost = waveCostOrder.data();
    for (int32_t j = 0; j < jobs; ++j)
        byCost[j] = j;
    std::sort (byCost, byCost + jobs, [&costOfJob] (int32_t x, int32_t y)
               { return costOfJob (x) > costOfJob (y); });
    std::fill (load.begin(), load.end(), 0.0f);
    load[0] = slotZeroMicros;
    for (int32_t i = 0; i < jobs; ++i)
    {
        const int32_t j = byCost[i];
        const float cost = costOfJob (j);
        const int best = (int) (std::min_element (load.begin(), load.begin() + slots) - load.begin());
        const int prev = wave[j * perJob]->workerSlot;
        const int chosen = (prev >= 0 && prev < slots && load[(size_t) best] + 0.15f * cost >= load[(size_t) prev]) ? prev : best;
        setSlot (j, chosen);
        load[(size_t) chosen] += cost;
    }
}

void AudioEngine::renderJob (const StageAContext& a, const StageBContext& b, EngineChannel* const* channels, int32_t count, int job,
                             ScratchSet& scratch, void (*onError) (void*) noexcept, void* errorContext)
{
    auto& parts = jobPartials[(size_t) job];
    parts.count = 0;
    parts.audioThreadChannels = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        auto& c = *channels[k];
        if (onError == nullptr)
        {
            processChannelInput (a, c, scratch);
        }
        else
        {
            try
            {
                processChannelInput (a, c, scratch);
            }
            catch (...)
            {
                onError (errorContext);
            }
        }
        processChannelPostFader (b, c);
        sumIntoPartials (b, c, job, scratch);
        if (c.postFaderReady && (c.summedDirect || sendsHaveWork (c, b.numSamples)))
            parts.audioThreadChannels |= 1u << (uint32_t) k;
    }
}

void AudioEngine::runWaveSerially (const StageAContext& a, const StageBContext& b, EngineChannel* const* wave, int32_t size)
{
    updatePanCoefficient();
    auto& scratch = *scratchSets.front();
    const int32_t perJob = channelsPerJob (size);
    for (int32_t begin = 0, job = 0; begin < size; begin += perJob, ++job)
    {
        const int32_t count = std::min (perJob, size - begin);
        renderJob (a, b, wave + begin, count, job, scratch, nullptr, nullptr);
        finishJob (b, wave + begin, count, job);
    }
}

void AudioEngine::runPooledWave (const StageAContext& a, const StageBContext& b, EngineChannel* const* wave, int32_t size, int32_t* perm)
{
    const int workers = workerPool.getNumWorkers();
    // Slot 0 is the audio thread's own share, lane s serves slot s. The audio thread also
    // finishes every job of the wave, so the planner charges its slot with that time.
    const int slots = std::clamp ((int) plannedWorkerCount.load (std::memory_order_relaxed), 1, std::max (1, workers)) + 1;
    pooledWaveCount.fetch_add (1);
    planPooledWave (wave, size, slots, summingMicrosPerChannel * (float) size);

    const int32_t perJob = channelsPerJob (size);
    const int32_t jobCount = (size + perJob - 1) / perJob;
    const auto boundaries = groupBySlot (jobCount, workers, perm, [wave, perJob] (int32_t j)
                                         { return wave[j * perJob]->workerSlot; });

    PooledJobs jobs { this, &a, &b, wave, size, perJob, perm, jobDone.data() };
    updatePanCoefficient();
    const uint64_t t = nowTicks();
    const int64_t summingBefore = stageBTicksTotal;
    std::fill_n (jobDone.begin(), jobCount, (uint8_t) 0);
    workerPool.publish (&PooledJobs::run, &jobs, jobCount, boundaries.data());
    FinishJobs finish { &jobs, jobCount };
    workerPool.helpInOrder (jobDone.data(), &FinishJobs::runAt, &finish);
    pooledJobCount.store (pooledJobCount.load (std::memory_order_relaxed) + (uint64_t) jobCount, std::memory_order_relaxed);
    poolTicks += (int64_t) (nowTicks() - t);
    const float summed = ticksToMicros ((uint64_t) std::max<int64_t> (0, stageBTicksTotal - summingBefore)) / (float) size;
    if (std::isfinite (summed))
        summingMicrosPerChannel += (std::min (summed, 1000.0f) - summingMicrosPerChannel) * 0.1f;
    if (jobs.failed.load())
        std::rethrow_exception (jobs.error);
}

void AudioEngine::renderChannelWaves (const StageAContext& a, const StageBContext& b)
{
    auto& scratch = *scratchSets.front();
    const auto count = (int32_t) std::min<int64_t> (nonMasterCount, (int64_t) order.size());

    bool consistent = ! waves.empty() || count == 0;
    int32_t expectedBegin = 0;
    for (const auto& w : waves)
    {
        if (w.begin != expectedBegin || w.end < w.begin)
        {
            consistent = false;
            break;
        }
        expectedBegin = w.end;
    }
    if (expectedBegin != count)
        consistent = false;

    if (! consistent)
    {
        // Plain walk: every non-Master channel in order, none skipped.
        for (int32_t p = 0; p < count; ++p)
        {
            foldSumAccumulators();
            foldGroupAccumulatorsOfWave (p, p + 1);
            processChannelInput (a, *order[(size_t) p], scratch);
            routeChannelOutput (b, *order[(size_t) p]);
        }
        return;
    }

    // The worker list is read only while workersActive is set: setMultiCore
    // clears it under the engine lock before it replaces the workers.
    const bool active = workersActive.load (std::memory_order_relaxed);
    const int workers = active ? workerPool.getNumWorkers() : 0;
    const bool pooling = active && workers >= 1 && workers < (int) scratchSets.size() && jobPerm.size() >= order.size()
                         && waveCostOrder.size() >= order.size() && unchangedWave.size() >= order.size();
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const float blockMicros = (float) ((double) a.numSamples * 1.0e6 / rate);
    // A wave turns to the pool at this cost and back only well below it (WavePoolingSwitch).
    const float threshold = std::max (0.12f * blockMicros, 60.0f);

    // The fewest workers that hold this block's work: the waves that could be pooled, at
    // their channels' measured costs, and how long the last channel section took.
    int planned = 0;
    if (pooling)
    {
        float work = 0.0f;
        for (auto& w : waves)
        {
            w.costMicros = 0.0f;
            for (int32_t p = w.begin; p < w.end; ++p)
                w.costMicros += costOf (*order[(size_t) p]);
            if (w.end - w.begin >= 2)
                work += w.costMicros;
        }
        planned = workerCountPolicy.update (work, channelSectionMicros, blockMicros, workers);
    }
    else
    {
        workerCountPolicy.reset();
    }
    plannedWorkerCount.store (planned, std::memory_order_relaxed);
    const uint64_t sectionStart = nowTicks();

    for (auto& w : waves)
    {
        foldSumAccumulators();
        foldGroupAccumulatorsOfWave (w.begin, w.end);
        const bool worthPooling = pooling && w.pooling.update (w.costMicros, threshold);
        if (planned < 1 || w.end - w.begin < 2 || ! worthPooling)
        {
            runWaveSerially (a, b, order.data() + w.begin, w.end - w.begin);
            continue;
        }
        if (blockRoutingInOrder)
            runPooledWave (a, b, order.data() + w.begin, w.end - w.begin, jobPerm.data() + w.begin);
        else
            runWaveAroundRoutingChanges (a, b, w.begin, w.end);
    }
    if (pooling)
        channelSectionMicros = ticksToMicros (nowTicks() - sectionStart);
}

void AudioEngine::runWaveAroundRoutingChanges (const StageAContext& a, const StageBContext& b, int32_t begin, int32_t end)
{
    // A channel whose routing changed since the order was built may now write a bus that a
    // channel of its wave reads, or read one that a channel of its wave writes. The others
    // are still independent of each other: they go to the workers; the changed ones run
    // here after the whole pooled part, so their buses are at worst a block late.
    auto& scratch = *scratchSets.front();
    EngineChannel** unchanged = unchangedWave.data() + begin;
    int32_t count = 0;
    for (int32_t p = begin; p < end; ++p)
        if (order[(size_t) p]->blockRoutingInOrder)
            unchanged[count++] = order[(size_t) p];

    if (count >= 2)
    {
        runPooledWave (a, b, unchanged, count, jobPerm.data() + begin);
    }
    else
    {
        for (int32_t p = 0; p < count; ++p)
            processChannelInput (a, *unchanged[p], scratch);
        for (int32_t p = 0; p < count; ++p)
            routeChannelOutput (b, *unchanged[p]);
    }
    for (int32_t p = begin; p < end; ++p)
        if (auto& c = *order[(size_t) p]; ! c.blockRoutingInOrder)
        {
            processChannelInput (a, c, scratch);
            routeChannelOutput (b, c);
        }
}
