// The callback's non-Master section: the block routing of every channel, read
// on the workers when the channels are many (takeBlockRoutings), then the
// waves of the processing order, each either on the audio thread (serial
// path) or spread over the worker pool (pooled path). In a pooled wave a job
// runs a channel's input and insert stage and then its fader and pan into the
// channel's post-fader buffer, on the same worker while the channel's buffers
// are still in its cache; the audio thread, which takes jobs like any worker
// while it waits, walks the wave in position order and sums each finished
// channel into its sends and outputs (sumChannelOutput). The summing stays
// serial and in order because it writes the shared buses: a pooled wave
// renders exactly the samples of the serial one. Audio thread; allocates
// nothing.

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
    AudioEngine::InputStageJobContext stageA;
    std::atomic<bool> failed { false };
    std::exception_ptr error;

    template <bool markDone>
    static void run (void* context, int job, int threadIndex) noexcept
    {
        auto& jobs = *static_cast<PooledJobs*> (context);
        try
        {
            AudioEngine::runInputStageJob (&jobs.stageA, job, threadIndex);
        }
        catch (...)
        {
            if (! jobs.failed.exchange (true))
                jobs.error = std::current_exception();
        }
        // The fader runs whatever stage A left, as the serial path does.
        const int32_t position = jobs.stageA.permutation[job];
        jobs.stageA.engine->processChannelPostFader (*jobs.stageA.stageB, *jobs.stageA.channels[position]);
        if constexpr (markDone)
            std::atomic_ref<uint8_t> (jobs.stageA.jobDone[position]).store (1, std::memory_order_release);
    }
};

/** Asks for what the summing of a channel reads, written by the worker that ran it: the
    post-fader signal and the parts of the record the sends and outputs use. */
void prefetchForSumming (const EngineChannel& c, int n) noexcept
{
    const auto fetch = [] (const void* address)
    { __builtin_prefetch (address, 0, 3); };
    if (c.postFaderL.size() >= (size_t) n && c.postFaderR.size() >= (size_t) n)
        for (int i = 0; i < n; i += 16) // a 64-byte line of floats
        {
            fetch (c.postFaderL.data() + i);
            fetch (c.postFaderR.data() + i);
        }
    fetch (&c.postFaderReady);
    fetch (&c.block);
    fetch (reinterpret_cast<const char*> (&c.block) + 64);
    fetch (&c.lastOutputId);
    fetch (&c.sendTarget);
    fetch (&c.sendLevelCurrent);
    fetch (&c.pdcDelay);
}

/** The summing of a pooled wave, run by the pool's in-order walk on the audio
    thread. The walk may not be left by an exception either (the sends run
    the monitor effect): the first one joins the wave's jobs' error. Before it
    sums a channel it asks for the next one's data when that one is done
    already, so the transfer from the worker's cache overlaps this summing. */
struct StageBJob
{
    AudioEngine* engine;
    const AudioEngine::StageBContext* stageB;
    EngineChannel* const* channels; // from the wave's first position
    PooledJobs* jobs;
    uint8_t* done; // the wave's done flags
    int32_t size;

    static void runAt (void* context, int position) noexcept
    {
        auto& job = *static_cast<StageBJob*> (context);
        if (const int next = position + 1;
            next < job.size && std::atomic_ref<uint8_t> (job.done[next]).load (std::memory_order_acquire) != 0)
            prefetchForSumming (*job.channels[next], job.stageB->numSamples);
        try
        {
            job.engine->sumChannelOutput (*job.stageB, *job.channels[position]);
        }
        catch (...)
        {
            if (! job.jobs->failed.exchange (true))
                job.jobs->error = std::current_exception();
        }
    }
};
} // namespace

namespace
{
/** Jobs grouped by slot for the pool, ascending position inside a slot: perm[k] is the
    position of job k, and the slot s's jobs are boundaries[s] to boundaries[s + 1]. slotOf
    gives each channel's slot, 0 (the audio thread's) to workers. */
template <typename SlotOf>
std::array<int32_t, WorkerPool::maxLanes + 1> groupBySlot (EngineChannel* const* channels, int32_t size, int workers, int32_t* perm,
                                                           SlotOf slotOf) noexcept
{
    std::array<int32_t, WorkerPool::maxLanes + 1> boundaries {};
    for (int32_t p = 0; p < size; ++p)
        ++boundaries[(size_t) slotOf (*channels[p]) + 1];
    for (int s = 1; s <= workers + 1; ++s)
        boundaries[(size_t) s] += boundaries[(size_t) s - 1];
    auto fill = boundaries;
    for (int32_t p = 0; p < size; ++p)
        perm[fill[(size_t) slotOf (*channels[p])]++] = p;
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
        c.blockRoutingInOrder = reads.engine->blockRoutingMatchesOrder (c, p, c.takeBlockRouting());
        if (! c.blockRoutingInOrder)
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
    const int workers = active ? workerPool.getNumWorkers() : 0;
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
    const auto boundaries = groupBySlot (order.data(), size, workers, perm, [workers] (const EngineChannel& c)
                                         { return (c.workerSlot >= 0 && c.workerSlot <= workers) ? c.workerSlot : 0; });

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

void AudioEngine::planPooledWave (EngineChannel* const* wave, int32_t size, int slots, float slotZeroMicros) noexcept
{
    std::array<float, WorkerPool::maxLanes> load {};
    load[0] = slotZeroMicros;

    // Keep the previous plan while it is still balanced.
    bool valid = true;
    float total = slotZeroMicros;
    for (int32_t p = 0; p < size; ++p)
    {
        const int s = wave[p]->workerSlot;
        if (s < 0 || s >= slots)
        {
            valid = false;
            break;
        }
        const float cost = costOf (*wave[p]);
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
    // another slot is lighter by more than 15 % of the channel's cost.
    int32_t* byCost = waveCostOrder.data();
    for (int32_t p = 0; p < size; ++p)
        byCost[p] = p;
    std::sort (byCost, byCost + size, [wave] (int32_t x, int32_t y)
               { return costOf (*wave[x]) > costOf (*wave[y]); });
    std::fill (load.begin(), load.end(), 0.0f);
    load[0] = slotZeroMicros;
    for (int32_t i = 0; i < size; ++i)
    {
        auto& c = *wave[byCost[i]];
        const float cost = costOf (c);
        const int best = (int) (std::min_element (load.begin(), load.begin() + slots) - load.begin());
        const int prev = c.workerSlot;
        const int chosen = (prev >= 0 && prev < slots && load[(size_t) best] + 0.15f * cost >= load[(size_t) prev]) ? prev : best;
        c.workerSlot = chosen;
        load[(size_t) chosen] += cost;
    }
}

void AudioEngine::runPooledWave (const StageAContext& a, const StageBContext& b, EngineChannel* const* wave, int32_t size, int32_t* perm)
{
    const int workers = workerPool.getNumWorkers();
    // Slot 0 is the audio thread's own share, lane s serves slot s. The audio thread also
    // sums every channel of the wave, so the planner charges its slot with that time.
    const int slots = std::min (workerPool.workerSlotsForWave(), workers) + 1;
    pooledWaveCount.fetch_add (1);
    planPooledWave (wave, size, slots, summingMicrosPerChannel * (float) size);

    const auto boundaries = groupBySlot (wave, size, workers, perm, [] (const EngineChannel& c)
                                         { return c.workerSlot; });

    PooledJobs jobs;
    jobs.stageA = { this, wave, perm, &a, jobDone.data(), &b };
    updatePanCoefficient();
    const uint64_t t = nowTicks();
    const int64_t summingBefore = stageBTicksTotal;
    if (size <= jobDoneCapacity)
    {
        std::fill_n (jobDone.begin(), size, (uint8_t) 0);
        workerPool.publish (&PooledJobs::run<true>, &jobs, size, boundaries.data());
        StageBJob stageB { this, &b, wave, &jobs, jobDone.data(), size };
        workerPool.helpInOrder (jobDone.data(), &StageBJob::runAt, &stageB);
    }
    else
    {
        workerPool.publish (&PooledJobs::run<false>, &jobs, size, boundaries.data());
        workerPool.helpAndWait();
        if (! jobs.failed.load())
            for (int32_t p = 0; p < size; ++p)
                sumChannelOutput (b, *wave[p]);
    }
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
    const float threshold = std::max (0.12f * blockMicros, 60.0f);

    for (const auto& w : waves)
    {
        foldSumAccumulators();
        foldGroupAccumulatorsOfWave (w.begin, w.end);
        if (! pooling)
        {
            for (int32_t p = w.begin; p < w.end; ++p)
            {
                processChannelInput (a, *order[(size_t) p], scratch);
                routeChannelOutput (b, *order[(size_t) p]);
            }
            continue;
        }

        float cost = 0.0f;
        for (int32_t p = w.begin; p < w.end; ++p)
            cost += costOf (*order[(size_t) p]);
        if (w.end - w.begin < 2 || cost < threshold)
        {
            for (int32_t p = w.begin; p < w.end; ++p)
                processChannelInput (a, *order[(size_t) p], scratch);
            for (int32_t p = w.begin; p < w.end; ++p)
                routeChannelOutput (b, *order[(size_t) p]);
            continue;
        }
        if (blockRoutingInOrder)
            runPooledWave (a, b, order.data() + w.begin, w.end - w.begin, jobPerm.data() + w.begin);
        else
            runWaveAroundRoutingChanges (a, b, w.begin, w.end);
    }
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
