// The parts of the callback through which audio leaves the mix outside the
// channels, after the Masters have run: the scene fade of the device
// outputs, the retrospective ring from a chosen source and the recording
// taps, the output-router feed, and the monitor copy with its tempo
// analysis (from the fader stage); plus the message-thread operations that
// prepare and install them. The retrospective ring's Master 1 copy is taken
// in renderMasters.
//
// Audio-thread functions allocate nothing and take no lock. Values from other
// threads are single atomic words; stored values that are not finite are
// never applied.

#include "engine/core/AudioEngine.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/RoomBridge.h"
#include "engine/media/RecordSourceCodes.h"

#include <algorithm>
#include <cmath>

AudioEngine::InputPair AudioEngine::resolveRecordSource (int32_t code, int n) const noexcept
{
    const auto d = RecordSourceCodes::decode (code);
    if (d.kind == RecordSourceCodes::Kind::channel)
    {
        for (const auto* c : channels)
            if (c->type.load (std::memory_order_relaxed) == d.type && c->index.load (std::memory_order_relaxed) == d.index
                && c->keyTapL.size() >= (size_t) n)
                return { c->keyTapL.data(), c->keyTapR.size() >= (size_t) n ? c->keyTapR.data() : nullptr };
    }
    else if (d.kind == RecordSourceCodes::Kind::sumBus)
    {
        if (sumBuses.getNumSamples() >= n && sumBuses.getNumChannels() >= 2 * d.index)
            return { sumBuses.getReadPointer (2 * d.index - 2), sumBuses.getReadPointer (2 * d.index - 1) };
    }
    return {};
}

//==============================================================================
void AudioEngine::applySceneFade (float* const* outputs, int numOutputs, int n) noexcept
{
    if (outputs == nullptr || numOutputs < 1 || n < 1)
        return;

    const float storedTarget = sceneFadeTarget.load (std::memory_order_relaxed);
    const float target = std::isfinite (storedTarget) ? std::clamp (storedTarget, 0.0f, 1.0f) : sceneFadeGain;
    const float storedStep = sceneFadeStep.load (std::memory_order_relaxed);
    // A step that is not a positive finite number would leave the outputs
    // stuck part-way; such a fade goes straight to its target.
    const float step = (std::isfinite (storedStep) && storedStep > 0.0f) ? storedStep : 1.0f;
    float current = sceneFadeGain;

    if (current != target && (size_t) n <= sceneFadeRamp.size())
    {
        for (int i = 0; i < n; ++i)
        {
            current = target > current ? std::min (current + step, target) : std::max (current - step, target);
            sceneFadeRamp[(size_t) i] = current;
        }
        sceneFadeGain = current;
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::multiply (outputs[ch], sceneFadeRamp.data(), n);
        return;
    }

    if (current == target && target < 1.0f)
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
            {
                if (target <= 0.0f)
                    juce::FloatVectorOperations::clear (outputs[ch], n);
                else
                    juce::FloatVectorOperations::multiply (outputs[ch], target, n);
            }
}

//==============================================================================
void AudioEngine::feedRecorderTaps (int n) noexcept
{
    if (n < 1 || silenceBus.getNumSamples() < n)
        return;
    const bool hidden = RoomBridge::get().privateMode.load (std::memory_order_relaxed);
    const float* silentL = silenceBus.getReadPointer (0);
    const float* silentR = silenceBus.getReadPointer (1);

    auto chosen = [&] (int32_t code)
    {
        auto src = resolveRecordSource (code, n);
        if (hidden || src.left == nullptr)
            src.left = silentL;
        if (hidden || src.right == nullptr)
            src.right = silentR;
        return src;
    };

    // Retrospective ring from a chosen channel or Sum bus (source 0, Master 1,
    // is written by renderMasters).
    const int32_t retroSource = retro.source.load (std::memory_order_relaxed);
    if (retroSource > 0)
    {
        const auto src = chosen (retroSource);
        retro.writeBlock (src.left, src.right, n);
    }

    const int count = std::clamp (tapCount.load (std::memory_order_acquire), 0, (int32_t) numTaps);
    for (int t = 0; t < count; ++t)
    {
        auto& tap = taps[(size_t) t];
        auto* ring = tap.ring.load (std::memory_order_acquire);
        if (ring == nullptr || ring->buffer.getNumChannels() < 2 || ring->buffer.getNumSamples() < 1)
            continue;
        const auto src = chosen (tap.source.load (std::memory_order_relaxed));

        const auto length = (uint64_t) ring->buffer.getNumSamples();
        const int64_t count0 = ring->writeCount.load (std::memory_order_relaxed);
        const auto first = (uint64_t) std::max<int64_t> (count0, 0);
        float* dstL = ring->buffer.getWritePointer (0);
        float* dstR = ring->buffer.getWritePointer (1);
        int done = 0;
        while (done < n)
        {
            const auto at = (int) ((first + (uint64_t) done) % length);
            const int piece = std::min ((int) (length - (uint64_t) at), n - done);
            std::copy_n (src.left + done, piece, dstL + at);
            std::copy_n (src.right + done, piece, dstR + at);
            done += piece;
        }
        ring->writeCount.store ((int64_t) first + n, std::memory_order_release);
    }
}

//==============================================================================
void AudioEngine::feedOutputRouterSinks (int n) noexcept
{
    auto* router = cableRouter.load (std::memory_order_acquire);
    if (router == nullptr || n < 1 || sinkBus.getNumSamples() < n || silenceBus.getNumSamples() < n)
        return;
    for (int k = 0; k < OutputRouterFeed::numRoutes; ++k)
    {
        if (! router->isRouteActive (k))
            continue;
        if (sinkTouched[(size_t) k] != 0 && sinkBus.getNumChannels() >= 2 * k + 2)
            router->writeOutput (k, sinkBus.getReadPointer (2 * k), sinkBus.getReadPointer (2 * k + 1), n);
        else
            router->writeOutput (k, silenceBus.getReadPointer (0), silenceBus.getReadPointer (1), n);
    }
}

//==============================================================================
void AudioEngine::runMonitor (const float* left, const float* right, bool monoFold, int n)
{
    auto* effect = monitorEffectLive.load (std::memory_order_acquire);
    if (effect == nullptr || n < 1 || monitorL.size() < (size_t) n || monitorR.size() < (size_t) n)
        return;
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        monitorL[(size_t) i] = monoFold ? (l + r) * 0.5f : l;
        monitorR[(size_t) i] = monoFold ? (l + r) * 0.5f : r;
    }

    if (monitorTempoTransform.isReadyFor (monitorTempo))
    {
        monitorTempo.process (monitorL.data(), monitorR.data(), n, TempoAnalysis::monitorDetection(), monitorTempoTransform);
        auto& published = monitorTempoPublished;
        published.bpm.store (TempoAnalysis::foldTempo (monitorTempo.tempo), std::memory_order_relaxed);
        published.confidence.store (monitorTempo.confidence, std::memory_order_relaxed);
        published.locked.store (monitorTempo.lockedOut, std::memory_order_relaxed);
        if (monitorTempo.onsetCount != monitorLastOnsetCount)
        {
            monitorLastOnsetCount = monitorTempo.onsetCount;
            published.onsetCount.store (monitorTempo.onsetCount, std::memory_order_relaxed);
            published.lastOnsetMs.store (nowMs(), std::memory_order_relaxed);
        }
    }

    effect->process (monitorL.data(), monitorR.data(), n);
}

//==============================================================================
void AudioEngine::prepareMonitorTempo (double rate)
{
    monitorTempo.prepare ((std::isfinite (rate) && rate > 0.0) ? rate : 48000.0);
    monitorTempoTransform.prepareFor (monitorTempo);
    monitorLastOnsetCount = 0;
    monitorTempoPublished.bpm.store (0.0f);
    monitorTempoPublished.locked.store (false);
}

void AudioEngine::setMonitorEffect (std::unique_ptr<InsertEffect> effect, std::vector<float> left, std::vector<float> right)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        ScopedEngineLock lock (*this, "setMonitorEffect");
        if (monitorTempoTransform.fft == nullptr)
            prepareMonitorTempo (sampleRate);
        std::swap (monitorEffect, effect);
        monitorEffectLive.store (monitorEffect.get(), std::memory_order_release);
        // Swapped rather than assigned, so the shorter buffers leave with the lock released.
        if (monitorL.size() < left.size())
            std::swap (monitorL, left);
        if (monitorR.size() < right.size())
            std::swap (monitorR, right);
    }
    // effect, left and right now hold what the audio thread can no longer reach.
}

void AudioEngine::setMonitorChannel (EngineChannel* channel)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (channel == monitorChannel.load())
        return;
    if (monitorEffectLive.load() == nullptr)
    {
        monitorChannel.store (channel);
        return;
    }

    ScopedEngineLock lock (*this, "setMonitorChannel");
    monitorChannel.store (channel);
    monitorEffectLive.load()->reset();
    monitorTempo.resetState();
    monitorLastOnsetCount = 0;
    monitorTempoPublished.bpm.store (0.0f);
    monitorTempoPublished.locked.store (false);
}

void AudioEngine::setOutputRouter (OutputRouterFeed* router)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ScopedEngineLock lock (*this, "setOutputRouter");
    if (router != nullptr && blockMax > 0)
        router->prepare (sampleRate);
    cableRouter.store (router);
}

void AudioEngine::detachRoomBridge() noexcept
{
    auto& bridge = RoomBridge::get();
    bridge.privateMode.exchange (false);
    bridge.push.exchange (nullptr);
    bridge.pull.exchange (nullptr);
    bridge.context.exchange (nullptr);
    // A block that loaded a hook before the clearing holds the engine lock
    // until it ends; once we have had the lock, no block is inside a hook.
    lockEngine ("detachRoomBridge");
    unlockEngine();
}

void AudioEngine::prepareMediaServices()
{
    pads.sampleRate = sampleRate;
    retro.sampleRate.store (sampleRate);
    retro.rebuild();
    if (auto* router = cableRouter.load())
        router->prepare (sampleRate);
    if (monitorTempoTransform.fft != nullptr)
        prepareMonitorTempo (sampleRate);
}
