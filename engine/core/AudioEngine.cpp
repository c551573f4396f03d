// AudioEngine: construction, device start, the engine lock, the dropout log,
// the beat clock and the audio callback's block structure. The channel
// stages live in ChannelInputStage.cpp, ChannelChain.cpp, InsertRun.cpp,
// FaderStage.cpp and OutputStage.cpp; the sources and services a block
// calls are listed in AudioEngine.h.

#include "engine/core/AudioEngine.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/ProgramFlags.h"
#include "engine/core/RoomBridge.h"
#include "platform/HostClock.h"
#include "platform/ScopedFlushToZero.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void sizeBuffer (juce::AudioBuffer<float>& b, int numChannels, int numSamples, bool clear)
{
    if (b.getNumChannels() != numChannels || b.getNumSamples() != numSamples)
        b.setSize (numChannels, numSamples, false, true, false);
    if (clear)
        b.clear();
}

void sizeBuffer (juce::AudioBuffer<double>& b, int numChannels, int numSamples)
{
    if (b.getNumChannels() != numChannels || b.getNumSamples() != numSamples)
        b.setSize (numChannels, numSamples, false, true, false);
}

void assignZeros (std::vector<float>& v, int numSamples)
{
    v.assign ((size_t) numSamples, 0.0f);
}

bool isMasterType (const EngineChannel& c) noexcept
{
    return c.type.load (std::memory_order_relaxed) == RoutingIds::masterChannel;
}
} // namespace

//==============================================================================
AudioEngine::AudioEngine() : aliveToken (std::make_shared<bool> (true)), tickSource (&platform::HostClock::nowTicks)
{
    channels.reserve ((size_t) channelCapacity);
    order.reserve ((size_t) channelCapacity);
    waves.reserve ((size_t) channelCapacity);
    waveCostOrder.reserve ((size_t) channelCapacity);
    jobPerm.reserve ((size_t) channelCapacity);
    unchangedWave.reserve ((size_t) channelCapacity);
    scratchSets.reserve (256);

    sumBuses.setSize (numSumBuses * 2, 0);
    for (auto& b : masterBus)
        b.setSize (2, 0);
    for (auto& b : groupBus)
        b.setSize (2, 0);
    for (auto& b : masterAccum)
        b.setSize (2, 0);
    for (auto& b : groupAccum)
        b.setSize (2, 0);
    sumAccum.setSize (numSumAccumulators * 2, 0);
    stageScratch.setSize (2, 0);
    mediaBus.setSize (2, 0);
    padsBus.setSize (2, 0);
    sinkBus.setSize (numSinks * 2, 0);
    roomBuses.setSize (34, 0);
    roomSendBus.setSize (2, 0);
    appBus.setSize (numAppReaders * 2, 0);
    silenceBus.setSize (2, 0);
    sendDelayScratch.setSize (2, 0);

    peerGainApplied.fill (1.0f);
    for (auto& id : playerOutIds)
        id.store (0);
    inputMap.fill (-1);
    outputMap.fill (-1);
}

AudioEngine::~AudioEngine()
{
    // Channels and their effects belong to their strips. The monitor effect and
    // the removal lists are owned here; aliveToken goes last, so messages posted
    // before destruction find their weak reference expired.
    monitorEffectLive.store (nullptr);
    monitorEffect.reset();
    workerPool.stop();
    aliveToken.reset();
}

//==============================================================================
void AudioEngine::lockEngine (const char* holderName) noexcept
{
    lockHolderName.store (holderName != nullptr ? holderName : "");
    engineLock.enter();
}

void AudioEngine::unlockEngine() noexcept
{
    engineLock.exit();
}

void AudioEngine::resetPeaksAndXruns() noexcept
{
    overrunCount.exchange (0);
    skippedBlockCount.exchange (0);
    peakLoad.exchange (0.0f);
    previousCallbackTicks.store (0);
}

//==============================================================================
void AudioEngine::prepareChannelBuffers (EngineChannel& c)
{
    if (blockMax <= 0)
        return;
    assignZeros (c.keyTapL, blockMax);
    assignZeros (c.keyTapR, blockMax);
    assignZeros (c.auxOutL, blockMax);
    assignZeros (c.auxOutR, blockMax);
    assignZeros (c.bufL, blockMax);
    assignZeros (c.bufR, blockMax);
    assignZeros (c.postFaderL, blockMax);
    assignZeros (c.postFaderR, blockMax);
    if (! c.keyDelayL.empty())
    {
        assignZeros (c.keyDelayL, std::max (512, blockMax));
        assignZeros (c.keyDelayR, std::max (512, blockMax));
    }
}

//==============================================================================
void AudioEngine::followOutputLatency (juce::AudioIODevice& device)
{
    // A device's figures are not trusted to be sane: limited, their sum cannot overflow.
    constexpr int most = 1 << 24;
    const int latency = juce::jlimit (0, most, device.getOutputLatencyInSamples());
    const int bufferSize = juce::jlimit (0, most, device.getCurrentBufferSizeSamples());
    outputBlock.store (bufferSize);
    outputLatency.store (latency + bufferSize);
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    resetPeaksAndXruns();

    ScopedEngineLock lock (*this, "audioDeviceAboutToStart");

    const int bufferSize = device != nullptr ? std::max (0, device->getCurrentBufferSizeSamples()) : 0;
    const double deviceRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    blockMax = std::max (512, 2 * bufferSize);
    sampleRate = (std::isfinite (deviceRate) && deviceRate > 0.0) ? deviceRate : 0.0;

    tapRate.store (sampleRate);
    currentRate.store (sampleRate);
    currentBlockMax.store (blockMax);
    if (device != nullptr)
        followOutputLatency (*device);
    else
    {
        outputBlock.store (0);
        outputLatency.store (0);
    }

    inputMap.fill (-1);
    outputMap.fill (-1);
    if (device != nullptr)
    {
        const auto activeIn = device->getActiveInputChannels();
        const auto activeOut = device->getActiveOutputChannels();
        int in = 0, out = 0;
        for (int i = 0; i < maxDeviceChannels; ++i)
        {
            if (activeIn[i])
                inputMap[(size_t) i] = in++;
            if (activeOut[i])
                outputMap[(size_t) i] = out++;
        }
    }

    for (auto* c : channels)
        for (auto& s : c->filterBiquads)
            s.clear();

    if (scratchSets.empty())
        scratchSets.push_back (std::make_unique<ScratchSet>());
    for (auto& s : scratchSets)
        s->prepare (blockMax);

    sizeBuffer (silenceBus, 2, blockMax, true);
    sizeBuffer (padsBus, 2, blockMax, true);
    sizeBuffer (sinkBus, numSinks * 2, blockMax, true);
    sizeBuffer (roomBuses, 34, blockMax, true);
    sizeBuffer (roomSendBus, 2, blockMax, true);
    sizeBuffer (mediaBus, 2, blockMax, true);
    sizeBuffer (appBus, numAppReaders * 2, blockMax, true);
    sizeBuffer (sendDelayScratch, 2, blockMax, false);
    deletion.prepare (blockMax);
    roomScratch.assign ((size_t) (2 * blockMax), 0.0f);
    sceneFadeRamp.assign ((size_t) blockMax, 1.0f);

    for (auto* c : channels)
    {
        c->prevInserts.fill (nullptr);
        c->prevInputId = -1;
        prepareChannelBuffers (*c);
    }

    const double prepareRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    for (auto* c : channels)
        for (auto& slot : c->inserts)
            if (auto* fx = slot.load())
            {
                fx->allocateMeteringBuffers();
                fx->prepare (prepareRate, blockMax);
            }

    if (auto* monitor = monitorEffectLive.load())
        monitor->prepare (prepareRate, blockMax);
    assignZeros (monitorL, blockMax);
    assignZeros (monitorR, blockMax);
    prepareMediaServices();

    sizeBuffer (sumBuses, numSumBuses * 2, blockMax, true);
    sumTouched.fill (0);
    for (auto& b : masterBus)
        sizeBuffer (b, 2, blockMax, true);
    sizeBuffer (stageScratch, 2, blockMax, true);
    for (auto& b : groupBus)
        sizeBuffer (b, 2, blockMax, true);
    for (auto& b : masterAccum)
        sizeBuffer (b, 2, blockMax);
    for (auto& b : groupAccum)
        sizeBuffer (b, 2, blockMax);
    sizeBuffer (sumAccum, numSumAccumulators * 2, blockMax);
    sumAccumSlot.fill (0);
    sumAccumUsed = 0;
    const auto partialSamples = (size_t) maxJobsPerWave * (size_t) partialsPerJob * 2 * (size_t) blockMax;
    partialFloat.assign (partialSamples, 0.0f);
    partialDouble.assign (partialSamples, 0.0);
    for (auto& p : jobPartials)
        p.count = 0;

    // Fresh workers for the new period; they join the device's workgroup at
    // their next turn (Linux devices have none).
    workersActive = false;
    if (workerCount > 0)
    {
        const double rateForPeriod = sampleRate > 0.0 ? sampleRate : 48000.0;
        workerPool.start (workerCount, (double) (blockMax / 2) * 1000.0 / rateForPeriod);
        workersActive = true;
    }
    workerPool.setWorkgroup (platform::AudioWorkgroup {});
}

//==============================================================================
bool AudioEngine::blockIsFinite (const float* samples, int n) noexcept
{
    // A float is an infinity or a NaN exactly when its magnitude's bit pattern is at least
    // that of infinity. Without its sign bit the pattern is a non-negative 32-bit integer,
    // so a signed comparison ORed over the block decides: that vectorises with the base
    // instruction set (an unsigned maximum needs a later one), where a float sum would
    // wait for each addition in turn.
    uint32_t nonFinite = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        nonFinite |= (uint32_t) ((int32_t) (bits & 0x7fffffffu) > 0x7f7fffff);
    }
    return nonFinite == 0;
}

void AudioEngine::sanitiseNonFinite (float* samples, int n) noexcept
{
    if (samples == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

void AudioEngine::writeDropout (int kind, float callbackMicros, float blockMicros, float intervalMicros) noexcept
{
    const uint64_t count = dropoutCount.load (std::memory_order_relaxed);
    auto& r = dropouts[(size_t) (count & (uint64_t) (numDropoutRecords - 1))];
    // A sequence lock: the start of the write is published before the slot is
    // touched and the count after it is complete, so a reader can tell whether
    // a record it copied may have been overwritten meanwhile.
    // (An exchange, not a fence: its acquire half keeps the slot's writes after it.)
    dropoutWriteStart.exchange (count + 1, std::memory_order_acq_rel);
    r = DropoutRecord {};
    r.kind = kind;
    r.callbackMicros = callbackMicros;
    r.blockMicros = blockMicros;
    r.intervalMicros = intervalMicros;

    if (kind == DropoutRecord::skipped)
    {
        r.callbackMicros = 0.0f;
        const char* holder = lockHolderName.load (std::memory_order_relaxed);
        r.holder = holder != nullptr ? holder : "";
    }
    else if (kind == DropoutRecord::overrun)
    {
        r.preMicros = preMicros;
        r.channelsMicros = channelsMicros;
        r.masterMicros = masterMicros;

        // The channel list may be walked only under the engine lock: a callback
        // that found the lock held leaves the slowest channel unnamed.
        const EngineChannel* slowest = nullptr;
        float slowestMicros = 0.0f;
        const size_t walked = callbackHoldsEngineLock ? channels.size() : 0;
        for (size_t i = 0; i < walked; ++i)
        {
            const auto* c = channels[i];
            const float t = c->stageAMicros.load (std::memory_order_relaxed);
            if (t > slowestMicros)
            {
                slowestMicros = t;
                slowest = c;
            }
        }
        if (slowest != nullptr)
        {
            r.slowestType = slowest->type.load (std::memory_order_relaxed);
            r.slowestIndex = slowest->index.load (std::memory_order_relaxed);
            r.slowestMicros = slowestMicros;
            float fxMicros = 0.0f;
            for (const auto& slot : slowest->inserts)
                if (const auto* fx = slot.load (std::memory_order_acquire))
                    if (fx->processMicros > fxMicros)
                    {
                        fxMicros = fx->processMicros;
                        r.slowestEffectType = fx->typeCode();
                        r.slowestEffectMicros = fxMicros;
                    }
        }
        r.poolMicros = ticksToMicros ((uint64_t) std::max<int64_t> (0, poolTicks));
        r.stageBMicros = ticksToMicros ((uint64_t) std::max<int64_t> (0, stageBTicksTotal));
        r.slowestStageBMicros = ticksToMicros ((uint64_t) std::max<int64_t> (0, stageBTicksMax));
        r.slowestStageBType = slowestStageBType;
        r.slowestStageBIndex = slowestStageBIndex;
        r.workers = workersActive ? workerCount : 0;
    }

    const int64_t wallMicros = platform::HostClock::wallClockMicros();
    r.wallSeconds = (double) (wallMicros / 1000) * 0.001;
    std::atomic_ref<int64_t> (r.sequence).store ((int64_t) (count + 1), std::memory_order_release);
    dropoutCount.store (count + 1, std::memory_order_release);
}

int AudioEngine::copyDropoutRecords (DropoutRecord* dest, int maxRecords) const noexcept
{
    if (dest == nullptr || maxRecords <= 0)
        return 0;
    const uint64_t count = dropoutCount.load (std::memory_order_acquire);
    const uint64_t m = std::min<uint64_t> ({ count, (uint64_t) numDropoutRecords, (uint64_t) maxRecords });
    int copied = 0;
    for (uint64_t i = 0; i < m; ++i)
    {
        const uint64_t k = count - m + i; // record number, 0-based
        const auto r = dropouts[(size_t) (k & (uint64_t) (numDropoutRecords - 1))];
        // A slot rewritten by the audio thread while copying carries another sequence.
        if (r.sequence == (int64_t) (k + 1))
            dest[copied++] = r;
    }
    // Records whose slot the writer may have begun to overwrite during the copy
    // are dropped: record k (sequence k + 1) is overwritten by record k + 128,
    // whose write begins by publishing dropoutWriteStart = k + 129.
    // A read-modify-write, not a fence: its release half keeps the copy before it.
    const uint64_t started = dropoutWriteStart.fetch_add (0, std::memory_order_acq_rel);
    int kept = 0;
    for (int i = 0; i < copied; ++i)
        if ((uint64_t) dest[i].sequence + (uint64_t) numDropoutRecords > started)
            dest[kept++] = dest[i];
    return kept;
}

//==============================================================================
void AudioEngine::finishBlock (int n, uint64_t startTicks, float intervalMicros) noexcept
{
    const double rate = currentRate.load (std::memory_order_relaxed);
    if (n < 1 || ! (rate > 0.0))
        return;

    advanceBeatClock (n);

    const uint64_t now = nowTicks();
    const uint64_t elapsed = now > startTicks ? now - startTicks : 0;
    const float callbackMicros = ticksToMicros (elapsed);
    const double blockSeconds = (double) n / rate;
    const float load = (float) (((double) elapsed / (double) platform::HostClock::ticksPerSecond) / blockSeconds);
    const float poolMicros = ticksToMicros ((uint64_t) std::max<int64_t> (0, poolTicks));
    const float blockMicros = (float) (blockSeconds * 1.0e6);

    const float avg = callbackMicrosAvg.load (std::memory_order_relaxed);
    callbackMicrosAvg.store (avg + (callbackMicros - avg) * 0.02f, std::memory_order_relaxed);
    const float poolAvg = poolMicrosAvg.load (std::memory_order_relaxed);
    poolMicrosAvg.store (poolAvg + (poolMicros - poolAvg) * 0.02f, std::memory_order_relaxed);
    if (load > peakLoad.load (std::memory_order_relaxed))
        peakLoad.store (load, std::memory_order_relaxed);

    if (load > 1.0f)
    {
        overrunCount.fetch_add (1);
        writeDropout (DropoutRecord::overrun, callbackMicros, blockMicros, intervalMicros);
    }
    else if (intervalMicros > 0.0f && intervalMicros > 1.6f * blockMicros)
    {
        writeDropout (DropoutRecord::late, callbackMicros, blockMicros, intervalMicros);
    }
}

void AudioEngine::advanceBeatClock (int n) noexcept
{
    using namespace ProgramFlags;
    const double rate = currentRate.load (std::memory_order_relaxed);
    double pos = 0.0;

    if (! externalSync.load (std::memory_order_relaxed))
    {
        beatClockRunning.store (true, std::memory_order_relaxed);
        double start = beatResetRequest.exchange (false) ? 0.0 : beatPosition.load (std::memory_order_relaxed);
        const double locate = beatLocateRequest.exchange (-1.0);
        if (locate >= 0.0)
            start = locate;
        pos = start + (double) n * ((double) programTempo.load (std::memory_order_relaxed) / 60.0) / rate;
        if (pos > 1.0e6)
            pos = pos - 1024.0 * std::trunc (pos / 1024.0);
        beatPosition.store (pos, std::memory_order_relaxed);
        return;
    }

    const double now = nowMs();
    const bool mtc = mtcMode.load (std::memory_order_relaxed);
    const double lastMs = lastClockMs.load (std::memory_order_relaxed);
    const float bpm = clockBpm.load (std::memory_order_relaxed);
    const bool running = clockRunning.load (std::memory_order_relaxed);

    if (! mtc && lastMs > 0.0 && now - lastMs < 500.0 && bpm >= 30.0f && bpm <= 300.0f)
    {
        programTempo.store ((float) (std::round ((double) bpm * 10.0) / 10.0), std::memory_order_relaxed);
        tempoSource.store (tempoFromMidiClock, std::memory_order_relaxed);
    }

    const double tempo = (double) programTempo.load (std::memory_order_relaxed);
    double beats = 0.0;
    if (mtc)
    {
        double seconds = mtcSeconds.load (std::memory_order_relaxed);
        if (lastMs > 0.0 && now - lastMs < 250.0)
            seconds += std::min (std::max ((now - mtcStampMs.load (std::memory_order_relaxed)) * 0.001, 0.0), 0.25);
        beats = tempo * seconds / 60.0;
    }
    else
    {
        beats = (double) clockTicks.load (std::memory_order_relaxed) / 24.0;
        if (running)
        {
            const double tickMs = 60000.0 / (std::max ((double) bpm, 30.0) * 24.0);
            const double f = (now - lastMs) / tickMs;
            if (f >= 0.0)
                beats += std::min (f, 1.0) / 24.0;
        }
    }

    if ((mtc || running) && lastMs > 0.0)
    {
        const bool live = now - lastMs < (mtc ? 250.0 : 500.0);
        beatClockRunning.store (live, std::memory_order_relaxed);
        beatResetRequest.store (false, std::memory_order_relaxed);
        if (live)
        {
            const double predicted = beatPosition.load (std::memory_order_relaxed) + (double) n * (tempo / 60.0) / rate;
            const double d = beats - predicted;
            pos = std::abs (d) <= 0.25 ? predicted + 0.15 * d : beats;
        }
        else
        {
            pos = beats;
        }
    }
    else
    {
        beatClockRunning.store (false, std::memory_order_relaxed);
        beatResetRequest.store (false, std::memory_order_relaxed);
        pos = beats;
    }
    beatPosition.store (pos, std::memory_order_relaxed);
}

//==============================================================================
void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                                    int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    platform::ScopedFlushToZero flushToZero; // restored when the callback returns (or throws)

    callbackCount.fetch_add (1);
    stageBTicksTotal = 0;
    stageBTicksMax = 0;
    slowestStageBType = -1;
    slowestStageBIndex = 0;
    poolTicks = 0;
    if (workersActive.load (std::memory_order_relaxed) && sampleRate > 0.0 && numSamples > 0)
        workerPool.noteCallbackStart (numSamples, sampleRate);

    const uint64_t start = nowTicks();
    const uint64_t previous = previousCallbackTicks.load (std::memory_order_relaxed);
    const float intervalMicros = (previous != 0 && start > previous) ? ticksToMicros (start - previous) : 0.0f;
    previousCallbackTicks.store (start, std::memory_order_relaxed);

    const int n = numSamples;
    callbackBlock.store (n, std::memory_order_relaxed);
    if (outputs != nullptr && n > 0)
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], n);

    if (! engineLock.tryEnter())
    {
        skippedBlockCount.fetch_add (1);
        const float blockMicros = sampleRate > 0.0 ? (float) ((double) n * 1.0e6 / sampleRate) : 0.0f;
        writeDropout (DropoutRecord::skipped, 0.0f, blockMicros, intervalMicros);
        finishBlock (n, start, intervalMicros);
        return;
    }

    if (n < 1 || n > blockMax)
    {
        engineLock.exit();
        finishBlock (n, start, intervalMicros);
        return;
    }
    callbackHoldsEngineLock = true;

    // The tail of a rendered block (lock release, statistics) also runs when an
    // exception leaves the rendering; the floating-point mode is restored after it.
    struct BlockTail
    {
        AudioEngine& engine;
        int n;
        uint64_t start;
        float intervalMicros;
        ~BlockTail()
        {
            if (engine.masterStartTicks != 0)
            {
                engine.masterMicros = ticksToMicros (engine.nowTicks() - engine.masterStartTicks);
                engine.masterStartTicks = 0;
            }
            // The statistics come first: an OVERRUN record walks the channel
            // list, which is only safe while this callback holds the lock.
            engine.finishBlock (n, start, intervalMicros);
            engine.callbackHoldsEngineLock = false;
            engine.engineLock.exit();
        }
    } tail { *this, n, start, intervalMicros };

    renderBlock (inputs, inputs != nullptr ? numInputs : 0, outputs, outputs != nullptr ? numOutputs : 0, n);
}

void AudioEngine::renderBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int n)
{
    // Pad voices, into the pads' bus.
    const uint64_t t0 = nowTicks();
    padsBus.clear (0, n);
    renderPadVoices (n);

    // Sources that are not device inputs: the room, the media input and captured applications.
    sinkTouched.fill (0);
    roomTouched = false;
    pullRoom (n);
    readMediaInput (n);
    readCapturedApplications (n);

    // Masters and Groups: how many Masters there are, whether any channel is soloed, and
    // their buses cleared.
    masterCount = 1;
    bool anyMaster = false;
    bool soloActive = false;
    for (const auto* c : channels)
    {
        if (isMasterType (*c))
        {
            anyMaster = true;
            masterCount = std::max (masterCount, std::clamp ((int32_t) c->index.load (std::memory_order_relaxed), 1, (int32_t) numMasters));
        }
        if (c->solo.load (std::memory_order_relaxed))
            soloActive = true;
    }
    for (int b = 0; b < masterCount; ++b)
        masterBus[(size_t) b].clear();
    for (auto& g : groupBus)
        g.clear();

    // Double summing and accumulator bookkeeping.
    doubleSumming = ProgramFlags::processing64.load (std::memory_order_relaxed);
    masterTouched.fill (0);
    groupTouched.fill (0);
    for (int s = 0; s < sumAccumUsed; ++s)
        sumAccumSlot[(size_t) sumAccumBus[(size_t) s]] = 0;
    sumAccumUsed = 0;
    sumAccumBlock = n;

    // Player outputs that go to the device, served after the Masters.
    std::array<int32_t, numPlayerOutputs> devicePlayerOuts {};
    int numDevicePlayerOuts = 0;
    for (auto& idRef : playerOutIds)
    {
        const int32_t id = idRef.load (std::memory_order_relaxed);
        if (RoutingIds::isDeviceOutputId (id))
            devicePlayerOuts[(size_t) numDevicePlayerOuts++] = id;
    }

    // Sum buses written in the previous block are cleared.
    const bool sumsClear = sumBuses.hasBeenCleared();
    for (int s = 1; s <= numSumBuses; ++s)
    {
        if (sumTouched[(size_t) s] == 0)
            continue;
        if (! sumsClear)
        {
            juce::FloatVectorOperations::clear (sumBuses.getWritePointer (2 * s - 2), blockMax);
            juce::FloatVectorOperations::clear (sumBuses.getWritePointer (2 * s - 1), blockMax);
        }
        sumTouched[(size_t) s] = 0;
    }

    // Player outputs into buses, before any channel runs.
    for (auto& idRef : playerOutIds)
    {
        const int32_t id = idRef.load (std::memory_order_relaxed);
        if (id == 0 || RoutingIds::isDeviceOutputId (id) || id == RoutingIds::noOutput || id == RoutingIds::roomSendOutput
            || (id >= 9451 && id <= 9458))
            continue;
        if (mediaBus.hasBeenCleared())
        {
            if (! stageScratch.hasBeenCleared())
                stageScratch.clear();
        }
        else
        {
            stageScratch.copyFrom (0, 0, mediaBus, 0, 0, n);
            stageScratch.copyFrom (1, 0, mediaBus, 1, 0, n);
        }
        mixIntoTarget (id, false, n, outputs, numOutputs, 1.0f, 1.0f, 0);
    }

    // The block's number, and the time taken so far.
    ++blockCounter;
    const uint64_t t1 = nowTicks();
    preMicros = ticksToMicros (t1 - t0);

    // Non-Master channels. Each channel's routing and keys are read once for the whole
    // block; a channel runs on the workers only when they are the ones the order was built
    // from (a change not in the order yet could put a bus writer in the wave of its reader,
    // or a key source in the wave of the effect keyed by it).
    blockRoutingInOrder = takeBlockRoutings();
    const StageAContext a { this, n, inputs, numInputs, blockCounter };
    const StageBContext b { this, n, outputs, numOutputs, soloActive };
    // Removed channels' tails feed their buses before any reader of those buses runs.
    renderChannelTails (b, false);
    renderChannelWaves (a, b);
    foldSumAccumulators();
    const uint64_t t2 = nowTicks();
    channelsMicros = ticksToMicros (t2 - t1);

    // Masters, then the tails of removed Masters.
    masterStartTicks = t2;
    renderMasters (b, anyMaster);
    renderChannelTails (b, true);

    // Player outputs to device channels.
    if (numDevicePlayerOuts > 0 && ! mediaBus.hasBeenCleared())
    {
        const float* mediaL = mediaBus.getReadPointer (0);
        const float* mediaR = mediaBus.getReadPointer (1);
        auto deviceOut = [&] (int channel1Based) -> float*
        {
            if (channel1Based < 1 || channel1Based > maxDeviceChannels)
                return nullptr;
            const int idx = outputMap[(size_t) (channel1Based - 1)];
            return (idx >= 0 && idx < numOutputs) ? outputs[idx] : nullptr;
        };
        for (int k = 0; k < numDevicePlayerOuts; ++k)
        {
            const int32_t id = devicePlayerOuts[(size_t) k];
            const auto d = RoutingIds::decodeOutput (id, false, 0, 1);
            if (d.kind == RoutingIds::OutputKind::deviceMono)
            {
                if (auto* out = deviceOut (d.number))
                {
                    juce::FloatVectorOperations::addWithMultiply (out, mediaL, 0.5f, n);
                    juce::FloatVectorOperations::addWithMultiply (out, mediaR, 0.5f, n);
                }
            }
            else if (d.kind == RoutingIds::OutputKind::devicePair)
            {
                if (auto* out = deviceOut (2 * d.number - 1))
                    juce::FloatVectorOperations::add (out, mediaL, n);
                if (auto* out = deviceOut (2 * d.number))
                    juce::FloatVectorOperations::add (out, mediaR, n);
            }
        }
    }

    // After the mix: the scene fade of the device outputs, recording into pads, the recorder's
    // taps, the room's send, the output router's sinks, the key delays, and the effects removed
    // from channels, which ring out or are handed over.
    applySceneFade (outputs, numOutputs, n);
    capturePads (n);
    feedRecorderTaps (n);
    pushRoom (n);
    feedOutputRouterSinks (n);
    copyKeyDelays (n);
    processRemovedEffects (outputs, numOutputs, n);

    // Device outputs. Inserts contain what they produce, but a feedback loop through the
    // routing (or a Master heard through an effect's key listen) can grow past the largest
    // float after the last insert, where sums overflow: the device and the programs behind
    // it still get finite samples.
    for (int o = 0; o < numOutputs; ++o)
        if (outputs[o] != nullptr && ! blockIsFinite (outputs[o], n))
        {
            sanitiseNonFinite (outputs[o], n);
            nonFiniteOutputCount.fetch_add (1, std::memory_order_relaxed);
        }

    // The Masters' time.
    masterMicros = ticksToMicros (nowTicks() - t2);
    masterStartTicks = 0;
}

void AudioEngine::foldSumAccumulators() noexcept
{
    if (sumAccumUsed <= 0)
        return;
    for (int s = 0; s < sumAccumUsed; ++s)
    {
        const int bus = sumAccumBus[(size_t) s];
        if (sumAccumBlock > 0)
        {
            for (int side = 0; side < 2; ++side)
            {
                float* dst = sumBuses.getWritePointer (2 * bus - 2 + side);
                const double* acc = sumAccum.getReadPointer (2 * s + side);
                for (int i = 0; i < sumAccumBlock; ++i)
                    dst[i] = (float) ((double) dst[i] + acc[i]);
            }
        }
        sumAccumSlot[(size_t) bus] = 0;
    }
    sumAccumUsed = 0;
}

void AudioEngine::addAccumulator (juce::AudioBuffer<float>& bus, const juce::AudioBuffer<double>& accumulator, int n) noexcept
{
    for (int side = 0; side < 2; ++side)
    {
        float* dst = bus.getWritePointer (side);
        const double* src = accumulator.getReadPointer (side);
        for (int i = 0; i < n; ++i)
            dst[i] = (float) ((double) dst[i] + src[i]);
    }
}

void AudioEngine::renderMasters (const StageBContext& b, bool anyMaster)
{
    const int n = b.numSamples;
    auto foldMaster = [this, n] (int bus)
    {
        auto& buf = masterBus[(size_t) (bus - 1)];
        if (masterTouched[(size_t) (bus - 1)] == 0)
            return;
        addAccumulator (buf, masterAccum[(size_t) (bus - 1)], n);
        masterTouched[(size_t) (bus - 1)] = 0;
    };

    if (! anyMaster)
    {
        foldMaster (1);
        auto& bus = masterBus[0];
        if (bus.hasBeenCleared())
            stageScratch.clear();
        else
        {
            stageScratch.copyFrom (0, 0, bus, 0, 0, n);
            stageScratch.copyFrom (1, 0, bus, 1, 0, n);
        }
        mixIntoTarget (RoutingIds::devicePairOneOutput, true, n, b.outputs, b.numOutputs, 1.0f, 1.0f, 0);
        return;
    }

    auto& scratch = *scratchSets.front();
    for (auto* c : channels)
    {
        if (! isMasterType (*c))
            continue;
        if (! c->ready.load (std::memory_order_acquire))
        {
            // The chain is skipped: its memory of last-run inserts would keep
            // pointers to effects that deferred deletion frees meanwhile.
            c->prevInserts.fill (nullptr);
            continue;
        }
        // Masters run here, one after another with every wave done: their routing and keys
        // are read again, so one the order does not hold yet has them too.
        c->takeBlockRouting();
        const int bus = std::clamp ((int) c->index.load (std::memory_order_relaxed), 1, (int) numMasters);
        foldMaster (bus);
        auto& buf = masterBus[(size_t) (bus - 1)];
        if (c->removing.load (std::memory_order_relaxed))
        {
            // A Master on its way out fades its bus out over one block and then runs its
            // chain on silence, so its effects' tails go on through its fader until the
            // channel leaves and a tail of its own takes over.
            float* l = buf.getWritePointer (0);
            float* r = buf.getWritePointer (1);
            if (c->busInputFadedOut)
            {
                juce::FloatVectorOperations::clear (l, n);
                juce::FloatVectorOperations::clear (r, n);
            }
            else
            {
                const int m = std::min (n, 256);
                for (int i = 0; i < n; ++i)
                {
                    const float w = i < m ? 1.0f - (float) (i + 1) / (float) m : 0.0f;
                    l[i] *= w;
                    r[i] *= w;
                }
                c->busInputFadedOut = true;
            }
        }
        else
        {
            c->busInputFadedOut = false;
        }
        runChannelChain (*c, buf.getWritePointer (0), buf.getWritePointer (1), n, scratch);
        processChannelFader (*c, n, c->muted.load (std::memory_order_relaxed), 1, b.outputs, b.numOutputs);
        // The retrospective ring takes Master 1's stereo copy before the mono fold
        // (silence while the room's private mode is set).
        if (bus == 1 && retro.source.load (std::memory_order_relaxed) == 0)
        {
            const bool hidden = RoomBridge::get().privateMode.load (std::memory_order_relaxed);
            const auto& src = hidden ? silenceBus : stageScratch;
            retro.writeBlock (src.getReadPointer (0), src.getReadPointer (1), n);
        }
        if (c->masterMono.load (std::memory_order_relaxed))
        {
            float* l = stageScratch.getWritePointer (0);
            float* r = stageScratch.getWritePointer (1);
            for (int i = 0; i < n; ++i)
                l[i] = r[i] = (l[i] + r[i]) * 0.5f;
        }
        const int32_t mainOut = RoutingIds::masterMainOutputId (c->block.outputId);
        mixIntoTarget (mainOut, true, n, b.outputs, b.numOutputs, 1.0f, 1.0f, 0);
        mixExtraOutputs (*c, true, n, b.outputs, b.numOutputs);
    }
}

void AudioEngine::copyKeyDelays (int n) noexcept
{
    for (auto* c : order)
    {
        if (c->keyLateSet == 0 || c->keyTapL.size() < (size_t) n || c->keyDelayL.size() < (size_t) n || c->keyTapR.size() < (size_t) n
            || c->keyDelayR.size() < (size_t) n)
            continue;
        std::copy_n (c->keyTapL.data(), n, c->keyDelayL.data());
        std::copy_n (c->keyTapR.data(), n, c->keyDelayR.data());
    }
}
