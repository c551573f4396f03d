// AudioEngine's structural operations on the message thread: channel
// registration with its order patch, coalesced order requests, the processing
// order update and its exchange under the engine lock, delay compensation,
// deferred deletion and the worker count. The callback's ring-out step lives
// here too, next to the hand-over it serves.

#include "engine/core/AudioEngine.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/ProgramFlags.h"
#include "engine/order/DelayCompensation.h"
#include "engine/order/ProcessingOrder.h"

#include <algorithm>
#include <cmath>
#include <juce_events/juce_events.h>

namespace
{
template <typename T>
void reserveAtLeast (std::vector<T>& v, size_t capacity)
{
    if (v.capacity() < capacity)
        v.reserve (capacity);
}

bool isMaster (const EngineChannel& c) noexcept
{
    return c.type.load (std::memory_order_relaxed) == RoutingIds::masterChannel;
}
} // namespace

uint32_t AudioEngine::nowMillis32() const noexcept
{
    return (uint32_t) (nowTicks() / 1000000ull);
}

//==============================================================================
void AudioEngine::addChannel (EngineChannel* channel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (channel == nullptr || std::find (channels.begin(), channels.end(), channel) != channels.end())
        return;

    // The record's block buffers are sized before the lock is taken; a device
    // restart in between makes the second sizing below, under the lock.
    const int32_t sizedFor = blockMax;
    prepareChannelBuffers (*channel);
    for (auto& slot : channel->inserts)
        if (auto* fx = slot.load())
            fx->allocateMeteringBuffers();

    {
        ScopedEngineLock lock (*this, "addChannel");
        if (blockMax != sizedFor)
            prepareChannelBuffers (*channel);

        // Past the reserved capacity the lists grow here, under the lock, so the
        // callback never walks storage that is being moved.
        if (channels.size() == channels.capacity())
            channels.reserve (std::max<size_t> (2 * channels.capacity(), (size_t) channelCapacity));
        reserveAtLeast (order, channels.capacity());
        reserveAtLeast (waves, channels.capacity());
        reserveAtLeast (waveCostOrder, channels.capacity());
        reserveAtLeast (jobPerm, channels.capacity());
        reserveAtLeast (unchangedWave, channels.capacity());

        channels.push_back (channel);
        if (isMaster (*channel))
        {
            order.push_back (channel);
        }
        else
        {
            // Until the next rebuild the new channel runs last, as a wave of its own.
            const auto position = (int32_t) std::min<int64_t> (nonMasterCount, (int64_t) order.size());
            order.insert (order.begin() + position, channel);
            waves.push_back ({ position, position + 1 });
            nonMasterCount = position + 1;
        }
        waveCostOrder.assign (order.size(), 0);
        jobPerm.assign (order.size(), 0);
        unchangedWave.assign (order.size(), nullptr);
        orderSignature.clear();
        orderCollectedValid = false;
    }
    requestOrderUpdate();
}

void AudioEngine::removeChannel (EngineChannel* channel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        ScopedEngineLock lock (*this, "removeChannel");
        unregisterChannel (channel);
    }
    requestOrderUpdate();
}

void AudioEngine::unregisterChannel (EngineChannel* channel) noexcept
{
    channels.erase (std::remove (channels.begin(), channels.end(), channel), channels.end());
    if (monitorChannel.load() == channel)
        monitorChannel.exchange (nullptr);

    if (auto it = std::find (order.begin(), order.end(), channel); it != order.end())
    {
        const auto p = (int32_t) (it - order.begin());
        order.erase (it);
        if (p < nonMasterCount)
        {
            for (auto& w : waves)
            {
                if (w.begin > p)
                    --w.begin;
                if (w.end > p)
                    --w.end;
            }
            waves.erase (std::remove_if (waves.begin(), waves.end(), [] (const Wave& w)
                                         { return w.end <= w.begin; }),
                         waves.end());
            --nonMasterCount;
        }
    }
    orderSignature.clear();
    orderCollectedValid = false;
}

void AudioEngine::removeChannelWithTail (EngineChannel* channel, std::vector<std::unique_ptr<InsertEffect>> ringing)
{
    JUCE_ASSERT_MESSAGE_THREAD
    DeferredDeletion::ChannelTail tail;
    for (auto& e : ringing)
        if (e != nullptr && tail.numEffects < DeferredDeletion::tailEffectLimit)
            tail.effects[(size_t) tail.numEffects++] = std::move (e);
    const bool whole = std::all_of (ringing.begin(), ringing.end(), [] (const auto& e)
                                    { return e == nullptr; });

    bool taken = false;
    float lastGain = 0.0f;
    {
        ScopedEngineLock lock (*this, "removeChannel");
        const bool registered = std::find (channels.begin(), channels.end(), channel) != channels.end();
        if (registered && whole && tail.numEffects > 0)
        {
            // The channel's own stage state of its last block, read while no block runs.
            const auto& c = *channel;
            const int type = c.type.load (std::memory_order_relaxed);
            const int index = c.index.load (std::memory_order_relaxed);
            auto& route = tail.route;
            route.master = type == RoutingIds::masterChannel;
            route.busSource = RoutingIds::isBusSource (type);
            route.ownGroup = RoutingIds::ownGroupOf (type, index);
            const int32_t out = c.lastOutputId != 0 ? c.lastOutputId : c.block.outputId;
            route.outputId = route.master ? RoutingIds::masterMainOutputId (c.block.outputId) : out;
            route.monoFold = route.master && c.masterMono.load (std::memory_order_relaxed);
            for (size_t k = 0; k < 4; ++k)
                route.gains[k] = c.panInitialised && std::isfinite (c.faderGainCurrent * c.panCurrent[k]) ? c.faderGainCurrent * c.panCurrent[k] : 0.0f;
            // The tail goes on through the channel's delay compensation: the ring moves over.
            auto& ch = *channel;
            const int32_t pdc = ch.pdcDelay.load (std::memory_order_relaxed);
            if (! route.master && pdc > 0 && ch.pdcRingL.size() == (size_t) EngineChannel::pdcRingLength
                && ch.pdcRingR.size() == (size_t) EngineChannel::pdcRingLength)
            {
                std::swap (tail.pdcL, ch.pdcRingL);
                std::swap (tail.pdcR, ch.pdcRingR);
                tail.pdcPos = ch.pdcRingPos;
                tail.pdcDelay = (uint32_t) std::min (pdc, EngineChannel::pdcRingLength - 1);
            }
            taken = deletion.addChannelTail (tail);
            if (! taken)
            {
                std::swap (tail.pdcL, ch.pdcRingL);
                std::swap (tail.pdcR, ch.pdcRingR);
            }
        }
        lastGain = std::abs (channel->faderGainCurrent);
        unregisterChannel (channel);
    }
    requestOrderUpdate();
    if (taken)
        return;
    for (int k = 0; k < tail.numEffects; ++k)
        deferDeleteAfterFade (std::move (tail.effects[(size_t) k]), lastGain);
    for (auto& e : ringing)
        if (e != nullptr)
            deferDeleteAfterFade (std::move (e), lastGain);
}

void AudioEngine::requestOrderUpdate()
{
    if (orderUpdatePending.exchange (true))
        return;

    const std::weak_ptr<bool> alive = aliveToken;
    AudioEngine* const engine = this;
    bool posted = false;
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
        posted = juce::MessageManager::callAsync ([alive, engine]
                                                  {
                                                      // The engine is alive exactly as long as its token.
                                                      if (alive.lock() == nullptr)
                                                          return;
                                                      engine->orderUpdatePending.exchange (false);
                                                      engine->updateOrder();
                                                      engine->updatePdc(); });
    // Without a message loop nothing will run the request: let later requests post again.
    if (! posted)
        orderUpdatePending.store (false);
}

//==============================================================================
void AudioEngine::updateOrder()
{
    JUCE_ASSERT_MESSAGE_THREAD
    deletion.maintain (nowMillis32(), callbackCount.load());

    if (routingAsCollected())
        return;

    const auto writes = TrackedAtomicCount::changes();
    ProcessingOrder next;
    next.collect (channels);
    ++orderRoutingReadings;
    orderCollectedWrites = writes;
    orderCollectedChannels = channels;
    orderCollectedNonMasters = next.nonMasters;
    orderCollectedRouting.resize (next.facts.size());
    for (size_t p = 0; p < next.facts.size(); ++p)
        orderCollectedRouting[p] = next.facts[p].routing;
    orderCollectedValid = true;
    if (next.getSignature() == orderSignature)
    {
        // The order in use is the one these values build (it depends on the signature
        // alone), so a change that kept the signature is in the order too.
        for (size_t p = 0; p < next.nonMasters.size(); ++p)
            if (auto& ordered = next.nonMasters[p]->orderedRouting; ordered.load (std::memory_order_relaxed) != next.facts[p].routingHash)
                ordered.store (next.facts[p].routingHash, std::memory_order_release);
        return;
    }
    orderSignature = next.getSignature();
    next.build();
    loopReport = next.loopReport;

    // Key-late sets. New set numbers are stored before the exchange, so a
    // block still running the old order already reads the delayed key copies;
    // numbers of dissolved sets are cleared only once the new order (which
    // puts the key source first) is in place.
    std::vector<EngineChannel*> dissolved;
    for (size_t p = 0; p < next.nonMasters.size(); ++p)
    {
        auto& c = *next.nonMasters[p];
        const int32_t set = next.keyLateSets[p];
        if (set != 0)
        {
            if (c.keyDelayL.size() < (size_t) std::max (1, blockMax) && c.keyLateSet.load() == 0)
            {
                c.keyDelayL.assign ((size_t) std::max (512, blockMax), 0.0f);
                c.keyDelayR.assign ((size_t) std::max (512, blockMax), 0.0f);
            }
            c.keyLateSet.store (set);
        }
        else if (c.keyLateSet.load() != 0)
        {
            dissolved.push_back (&c);
        }
    }

    bool sameWaves = next.waves.size() == waves.size();
    for (size_t i = 0; sameWaves && i < waves.size(); ++i)
        sameWaves = next.waves[i].begin == waves[i].begin && next.waves[i].end == waves[i].end;
    if (! sameWaves || next.order != order)
    {
        std::vector<int32_t> newCostOrder, newPerm;
        std::vector<EngineChannel*> newUnchanged;
        newCostOrder.reserve (std::max<size_t> ((size_t) channelCapacity, next.order.size()));
        newPerm.reserve (newCostOrder.capacity());
        newUnchanged.reserve (newCostOrder.capacity());
        newCostOrder.assign (next.order.size(), 0);
        newPerm.assign (next.order.size(), 0);
        newUnchanged.assign (next.order.size(), nullptr);
        reserveAtLeast (next.order, (size_t) channelCapacity);
        reserveAtLeast (next.waves, (size_t) channelCapacity);
        {
            ScopedEngineLock lock (*this, "updateOrder");
            std::swap (order, next.order);
            std::swap (waves, next.waves);
            std::swap (waveCostOrder, newCostOrder);
            std::swap (jobPerm, newPerm);
            std::swap (unchangedWave, newUnchanged);
            nonMasterCount = next.nonMasterCount;
        }
        // The previous lists are freed here, outside the lock.
    }

    for (auto* c : dissolved)
        c->keyLateSet.store (0);

    // Only now, with the order built from these values in place, may blocks use the workers
    // again for these channels.
    for (size_t p = 0; p < next.nonMasters.size(); ++p)
        next.nonMasters[p]->orderedRouting.store (next.facts[p].routingHash, std::memory_order_release);
}

bool AudioEngine::routingAsCollected()
{
    // The collection splits the list by type and reads each non-Master's routing once; the
    // signature is made of the list and those readings alone.
    if (! orderCollectedValid || channels != orderCollectedChannels)
        return false;
    // No field of a channel record moved since the collection: only the effects can have.
    const auto writes = TrackedAtomicCount::changes();
    if (writes == orderCollectedWrites)
        return insertKeysAsCollected();
    ++orderRoutingReadings;
    size_t p = 0;
    for (auto* c : channels)
    {
        if (c->type.load() == RoutingIds::masterChannel)
            continue;
        if (p >= orderCollectedNonMasters.size() || orderCollectedNonMasters[p] != c)
            return false;
        c->readRouting (orderRoutingScratch);
        if (! EngineChannel::sameRouting (orderRoutingScratch, orderCollectedRouting[p]))
            return false;
        ++p;
    }
    if (p != orderCollectedNonMasters.size())
        return false;
    // The values read agree with the collection's; the next update compares the count again.
    orderCollectedWrites = writes;
    return true;
}

bool AudioEngine::insertKeysAsCollected() const noexcept
{
    EngineChannel::InsertKeys now;
    for (size_t p = 0; p < orderCollectedNonMasters.size() && p < orderCollectedRouting.size(); ++p)
    {
        const auto& c = *orderCollectedNonMasters[p];
        for (size_t k = 0; k < (size_t) EngineChannel::numInserts; ++k)
        {
            const auto& then = orderCollectedRouting[p].inserts[k];
            now.effect = c.inserts[k].load (std::memory_order_acquire);
            if (now.effect != then.effect)
                return false;
            if (now.effect == nullptr)
                continue;
            EngineChannel::readInsertKeys (*now.effect, now);
            if (! EngineChannel::sameInsertKeys (now, then))
                return false;
        }
    }
    return true;
}

void AudioEngine::updatePdc()
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::array<int32_t, numPlayerOutputs> playerOutputs {};
    for (size_t k = 0; k < playerOutputs.size(); ++k)
        playerOutputs[k] = playerOutIds[k].load();
    const bool enabled = ProgramFlags::pdcEnabled.load();
    auto& last = pdcApplied;
    const bool sameSetting = last.valid && last.enabled == enabled && last.playerOutputs == playerOutputs && last.channels == channels
                             && last.mediaLatency == mediaPathLatency;
    // No field of a channel record moved since the last reading: only the effects' latencies
    // can have, and the delays can have been written over.
    const auto writes = TrackedAtomicCount::changes();
    if (sameSetting && writes == last.writes && DelayCompensation::sameLatencies (channels, last.readings)
        && DelayCompensation::holdsDelays (channels, last.delays))
        return;
    DelayCompensation::read (channels, pdcReadingScratch);
    ++pdcChannelReadings;
    // The delays are a function of what was just read: the same readings give the same delays,
    // and where no one wrote over them since they were stored there is nothing to store.
    last.writes = writes;
    if (sameSetting && last.readings == pdcReadingScratch && DelayCompensation::holdsDelays (channels, last.delays))
        return;
    mediaPathLatency = DelayCompensation::apply (channels, pdcReadingScratch, enabled, playerOutputs, &last.delays);
    std::swap (last.readings, pdcReadingScratch);
    last.channels = channels;
    last.enabled = enabled;
    last.playerOutputs = playerOutputs;
    last.mediaLatency = mediaPathLatency;
    last.valid = true;
}

//==============================================================================
void AudioEngine::deferDelete (std::unique_ptr<InsertEffect> effect)
{
    JUCE_ASSERT_MESSAGE_THREAD
    deletion.deferDelete (std::move (effect), nowMillis32(), callbackCount.load());
}

void AudioEngine::deferDelete (std::unique_ptr<DeferredDeletion::Disposable> object)
{
    JUCE_ASSERT_MESSAGE_THREAD
    deletion.deferDelete (std::move (object), nowMillis32(), callbackCount.load());
}

void AudioEngine::deferDeleteAfterFade (std::unique_ptr<InsertEffect> effect, float gain)
{
    JUCE_ASSERT_MESSAGE_THREAD
    deletion.deferDeleteAfterFade (std::move (effect), gain, nowMillis32(), callbackCount.load());
}

void AudioEngine::processRemovedEffects (float* const* outputs, int numOutputs, int n)
{
    deletion.retireChannelTails();
    deletion.processRingOuts (outputs, numOutputs, n, sampleRate, callbackCount.load (std::memory_order_relaxed));
}

void AudioEngine::renderChannelTails (const StageBContext& b, bool masters) noexcept
{
    const int n = b.numSamples;
    if (n < 1 || stageScratch.getNumSamples() < n)
        return;
    constexpr uint32_t pdcMask = (uint32_t) EngineChannel::pdcRingLength - 1;
    for (size_t k = 0; k < (size_t) DeferredDeletion::channelTailLimit; ++k)
    {
        auto& tail = deletion.channelTailSlot (k);
        const auto& route = tail.route;
        const float* l = nullptr;
        const float* r = nullptr;
        if (route.master != masters || ! deletion.renderChannelTail (tail, n, sampleRate, l, r))
            continue;
        float* outL = stageScratch.getWritePointer (0);
        float* outR = stageScratch.getWritePointer (1);
        const auto& g = route.gains;
        for (int i = 0; i < n; ++i)
        {
            outL[i] = g[0] * l[i] + g[1] * r[i];
            outR[i] = g[2] * l[i] + g[3] * r[i];
        }
        if (route.monoFold)
            for (int i = 0; i < n; ++i)
                outL[i] = outR[i] = (outL[i] + outR[i]) * 0.5f;
        if (tail.pdcDelay > 0 && tail.pdcL.size() == (size_t) EngineChannel::pdcRingLength
            && tail.pdcR.size() == (size_t) EngineChannel::pdcRingLength)
        {
            uint32_t p = tail.pdcPos;
            for (int i = 0; i < n; ++i)
            {
                tail.pdcL[p & pdcMask] = outL[i];
                tail.pdcR[p & pdcMask] = outR[i];
                outL[i] = tail.pdcL[(p - tail.pdcDelay) & pdcMask];
                outR[i] = tail.pdcR[(p - tail.pdcDelay) & pdcMask];
                p = (p + 1) & pdcMask;
            }
            tail.pdcPos = p;
        }
        mixIntoTarget (route.outputId, route.busSource, n, b.outputs, b.numOutputs, 1.0f, 1.0f, route.ownGroup);
    }
}

//==============================================================================
void AudioEngine::setMultiCore (int count)
{
    JUCE_ASSERT_MESSAGE_THREAD
    count = std::clamp (count, 0, WorkerPool::maxWorkers);

    {
        ScopedEngineLock lock (*this, "setMultiCore");
        workersActive = false;
    }
    workerPool.stop();

    std::vector<std::unique_ptr<ScratchSet>> fresh;
    while (scratchSets.size() + fresh.size() < (size_t) count + 1)
    {
        auto& s = fresh.emplace_back (std::make_unique<ScratchSet>());
        if (blockMax >= 1)
            s->prepare (blockMax);
    }

    {
        ScopedEngineLock lock (*this, "setMultiCore");
        workerCount = count;
        for (auto& s : fresh)
            scratchSets.push_back (std::move (s));
        if (scratchSets.empty())
            scratchSets.push_back (std::make_unique<ScratchSet>());
    }

    if (count > 0)
    {
        const double period = (sampleRate > 0.0 && blockMax >= 1) ? (double) (blockMax / 2) * 1000.0 / sampleRate : 5.0;
        workerPool.start (count, period);
        ScopedEngineLock lock (*this, "setMultiCore");
        workersActive = true;
    }
}
