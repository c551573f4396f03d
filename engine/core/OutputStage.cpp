// Stage B, second half: the post-fader signal of a channel (processChannelPostFader,
// into the channel's own post-fader buffer, on the thread that ran its input
// stage), then, on the audio thread in processing order, its sends, delay
// compensation, the main output with a one-block crossfade when it changes,
// the extra outputs, and the summing into Master, Group and Sum buses (double
// precision while double summing is on), device outputs, the room send and
// the output-router sinks (sumChannelOutput). The summing order is the same
// whether a wave runs pooled or not, so both render the same samples.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <cmath>

using RoutingIds::OutputKind;

namespace
{
constexpr uint32_t pdcMask = (uint32_t) EngineChannel::pdcRingLength - 1;

/** dst += src x g_k with g_k = g0 + k (g1 - g0) / n. */
void addRamped (float* dst, const float* src, int n, float g0, float g1) noexcept
{
    if (g0 == g1)
    {
        if (g0 == 1.0f)
            juce::FloatVectorOperations::add (dst, src, n);
        else
            juce::FloatVectorOperations::addWithMultiply (dst, src, g0, n);
        return;
    }
    const float step = (g1 - g0) / (float) n;
    for (int k = 0; k < n; ++k)
        dst[k] += src[k] * (g0 + (float) k * step);
}

void addRampedDouble (double* dst, const float* src, int n, float g0, float g1) noexcept
{
    const double step = ((double) g1 - (double) g0) / (double) n;
    for (int k = 0; k < n; ++k)
        dst[k] += (double) src[k] * ((double) g0 + (double) k * step);
}
} // namespace

void AudioEngine::routeChannelOutput (const StageBContext& ctx, EngineChannel& c)
{
    // One channel after another on this thread: the shared stage scratch stays in cache.
    const uint64_t start = nowTicks();
    updatePanCoefficient();
    const bool fits = stageScratch.getNumSamples() >= ctx.numSamples;
    float* l = fits ? stageScratch.getWritePointer (0) : nullptr;
    float* r = fits ? stageScratch.getWritePointer (1) : nullptr;
    processChannelPostFader (ctx, c, l, r);
    sumChannelOutput (ctx, c, l, r);
    noteStageBTime (c, (int64_t) (nowTicks() - start));
}

void AudioEngine::processChannelPostFader (const StageBContext& ctx, EngineChannel& c) noexcept
{
    const auto n = (size_t) std::max (0, ctx.numSamples);
    const bool fits = c.postFaderL.size() >= n && c.postFaderR.size() >= n;
    processChannelPostFader (ctx, c, fits ? c.postFaderL.data() : nullptr, fits ? c.postFaderR.data() : nullptr);
}

void AudioEngine::processChannelPostFader (const StageBContext& ctx, EngineChannel& c, float* outL, float* outR) noexcept
{
    const int n = ctx.numSamples;
    c.postFaderReady = c.ready.load (std::memory_order_acquire) && n >= 1 && outL != nullptr && outR != nullptr;
    if (! c.postFaderReady)
        return;

    const int type = c.type.load (std::memory_order_relaxed);
    const int index = c.index.load (std::memory_order_relaxed);
    bool mute = false;
    if (type == RoutingIds::groupChannel)
    {
        mute = c.muted.load (std::memory_order_relaxed);
        c.postFaderSendMode = (index >= 1 && index <= numGroups) ? 2 : 0;
    }
    else
    {
        mute = (c.generatorActive.load (std::memory_order_relaxed) && c.muted.load (std::memory_order_relaxed))
               || (ctx.soloActive && ! c.solo.load (std::memory_order_relaxed) && ! c.soloSafe.load (std::memory_order_relaxed));
        c.postFaderSendMode = 2;
    }
    c.postFaderMuted = processChannelGain (c, n, mute, outL, outR);
}

void AudioEngine::sumChannelOutput (const StageBContext& ctx, EngineChannel& c)
{
    const uint64_t start = nowTicks();
    sumChannelOutput (ctx, c, c.postFaderL.data(), c.postFaderR.data());
    noteStageBTime (c, (int64_t) (nowTicks() - start));
}

void AudioEngine::noteStageBTime (const EngineChannel& c, int64_t elapsed) noexcept
{
    stageBTicksTotal += elapsed;
    if (elapsed > stageBTicksMax)
    {
        stageBTicksMax = elapsed;
        slowestStageBType = c.type.load (std::memory_order_relaxed);
        slowestStageBIndex = c.index.load (std::memory_order_relaxed);
    }
}

void AudioEngine::sumChannelOutput (const StageBContext& ctx, EngineChannel& c, float* l, float* r)
{
    const int n = ctx.numSamples;

    if (c.postFaderReady)
    {
        const int type = c.type.load (std::memory_order_relaxed);
        const int index = c.index.load (std::memory_order_relaxed);
        processChannelSends (c, n, c.postFaderMuted, c.postFaderSendMode, l, r, ctx.outputs, ctx.numOutputs);

        const int32_t pdc = c.pdcDelay.load (std::memory_order_relaxed);
        if (pdc > 0 && c.pdcRingL.size() == (size_t) EngineChannel::pdcRingLength && c.pdcRingR.size() == (size_t) EngineChannel::pdcRingLength)
        {
            const uint32_t d = (uint32_t) std::min (pdc, EngineChannel::pdcRingLength - 1);
            uint32_t p = c.pdcRingPos;
            for (int k = 0; k < n; ++k)
            {
                c.pdcRingL[p & pdcMask] = l[k];
                c.pdcRingR[p & pdcMask] = r[k];
                l[k] = c.pdcRingL[(p - d) & pdcMask];
                r[k] = c.pdcRingR[(p - d) & pdcMask];
                p = (p + 1) & pdcMask;
            }
            c.pdcRingPos = p;
        }

        const int32_t newId = c.block.outputId;
        const int32_t oldId = c.lastOutputId;
        // Stored only when it moves: the workers read this channel's line on every block, and a
        // store of the same value would still take the line from them.
        if (newId != oldId)
            c.lastOutputId = newId;
        // The same bus-channel rule as RoutingIds::mainOutputFeed, which the processing
        // order and delay compensation follow.
        const bool busSource = RoutingIds::isBusSource (type);
        const int ownGroup = RoutingIds::ownGroupOf (type, index);
        if (newId != oldId && oldId != 0)
        {
            mixPairIntoTarget (l, r, oldId, busSource, n, ctx.outputs, ctx.numOutputs, 1.0f, 0.0f, ownGroup);
            mixPairIntoTarget (l, r, newId, busSource, n, ctx.outputs, ctx.numOutputs, 0.0f, 1.0f, ownGroup);
        }
        else
        {
            mixPairIntoTarget (l, r, newId, busSource, n, ctx.outputs, ctx.numOutputs, 1.0f, 1.0f, ownGroup);
        }
        mixExtraOutputs (c, l, r, busSource, n, ctx.outputs, ctx.numOutputs);
    }
}

void AudioEngine::mixIntoTarget (int32_t outputId, bool busSource, int n, float* const* outputs, int numOutputs, float gainStart,
                                 float gainEnd, int ownGroup) noexcept
{
    if (n < 1 || stageScratch.getNumSamples() < n)
        return;
    mixPairIntoTarget (stageScratch.getReadPointer (0), stageScratch.getReadPointer (1), outputId, busSource, n, outputs, numOutputs,
                       gainStart, gainEnd, ownGroup);
}

void AudioEngine::mixPairIntoTarget (const float* srcL, const float* srcR, int32_t outputId, bool busSource, int n, float* const* outputs,
                                     int numOutputs, float gainStart, float gainEnd, int ownGroup) noexcept
{
    if (n < 1)
        return;
    const auto d = RoutingIds::decodeOutput (outputId, busSource, ownGroup, masterCount);

    auto deviceOut = [&] (int channel1Based) -> float*
    {
        if (channel1Based < 1 || channel1Based > maxDeviceChannels || outputs == nullptr)
            return nullptr;
        const int idx = outputMap[(size_t) (channel1Based - 1)];
        return (idx >= 0 && idx < numOutputs) ? outputs[idx] : nullptr;
    };

    auto addToBus = [&] (juce::AudioBuffer<float>& bus, juce::AudioBuffer<double>& acc, uint8_t& touched)
    {
        if (bus.getNumSamples() < n)
            return;
        if (! doubleSumming)
        {
            addRamped (bus.getWritePointer (0), srcL, n, gainStart, gainEnd);
            addRamped (bus.getWritePointer (1), srcR, n, gainStart, gainEnd);
            return;
        }
        if (acc.getNumSamples() < n)
            return;
        if (touched == 0)
        {
            acc.clear();
            touched = 1;
        }
        addRampedDouble (acc.getWritePointer (0), srcL, n, gainStart, gainEnd);
        addRampedDouble (acc.getWritePointer (1), srcR, n, gainStart, gainEnd);
    };

    switch (d.kind)
    {
        case OutputKind::master:
            addToBus (masterBus[(size_t) (d.number - 1)], masterAccum[(size_t) (d.number - 1)], masterTouched[(size_t) (d.number - 1)]);
            break;
        case OutputKind::group:
            addToBus (groupBus[(size_t) (d.number - 1)], groupAccum[(size_t) (d.number - 1)], groupTouched[(size_t) (d.number - 1)]);
            break;
        case OutputKind::deviceMono:
            if (auto* out = deviceOut (d.number))
            {
                addRamped (out, srcL, n, 0.5f * gainStart, 0.5f * gainEnd);
                addRamped (out, srcR, n, 0.5f * gainStart, 0.5f * gainEnd);
            }
            break;
        case OutputKind::devicePair:
            if (auto* out = deviceOut (2 * d.number - 1))
                addRamped (out, srcL, n, gainStart, gainEnd);
            if (auto* out = deviceOut (2 * d.number))
                addRamped (out, srcR, n, gainStart, gainEnd);
            break;
        case OutputKind::sumBus:
            mixIntoSumBus (d.number, srcL, srcR, n, gainStart, gainEnd);
            break;
        case OutputKind::roomSend:
            if (roomSendBus.getNumSamples() >= n)
            {
                if (! roomTouched)
                {
                    roomSendBus.clear();
                    roomTouched = true;
                }
                addRamped (roomSendBus.getWritePointer (0), srcL, n, gainStart, gainEnd);
                addRamped (roomSendBus.getWritePointer (1), srcR, n, gainStart, gainEnd);
            }
            break;
        case OutputKind::sink:
            if (sinkBus.getNumSamples() >= n)
            {
                const int t = d.number;
                if (sinkTouched[(size_t) (t - 1)] == 0)
                {
                    if (! sinkBus.hasBeenCleared())
                    {
                        juce::FloatVectorOperations::clear (sinkBus.getWritePointer (2 * t - 2), n);
                        juce::FloatVectorOperations::clear (sinkBus.getWritePointer (2 * t - 1), n);
                    }
                    sinkTouched[(size_t) (t - 1)] = 1;
                }
                addRamped (sinkBus.getWritePointer (2 * t - 2), srcL, n, gainStart, gainEnd);
                addRamped (sinkBus.getWritePointer (2 * t - 1), srcR, n, gainStart, gainEnd);
            }
            break;
        case OutputKind::none:
            break;
    }
}

void AudioEngine::mixIntoSumBus (int s, const float* left, const float* right, int n, float gainStart, float gainEnd) noexcept
{
    if (s < 1 || s > numSumBuses || n < 1 || sumBuses.getNumSamples() < n)
        return;

    if (doubleSumming && n == sumAccumBlock && sumAccum.getNumSamples() >= n)
    {
        int slot = sumAccumSlot[(size_t) s];
        if (slot == 0 && sumAccumUsed < numSumAccumulators)
        {
            slot = ++sumAccumUsed;
            sumAccumSlot[(size_t) s] = (int16_t) slot;
            sumAccumBus[(size_t) (slot - 1)] = (int16_t) s;
            if (! sumAccum.hasBeenCleared())
            {
                juce::FloatVectorOperations::clear (sumAccum.getWritePointer (2 * (slot - 1)), n);
                juce::FloatVectorOperations::clear (sumAccum.getWritePointer (2 * (slot - 1) + 1), n);
            }
        }
        if (slot != 0)
        {
            addRampedDouble (sumAccum.getWritePointer (2 * (slot - 1)), left, n, gainStart, gainEnd);
            addRampedDouble (sumAccum.getWritePointer (2 * (slot - 1) + 1), right, n, gainStart, gainEnd);
            sumTouched[(size_t) s] = 1;
            return;
        }
    }

    addRamped (sumBuses.getWritePointer (2 * s - 2), left, n, gainStart, gainEnd);
    addRamped (sumBuses.getWritePointer (2 * s - 1), right, n, gainStart, gainEnd);
    sumTouched[(size_t) s] = 1;
}

void AudioEngine::mixExtraOutputs (EngineChannel& c, bool busSource, int n, float* const* outputs, int numOutputs) noexcept
{
    if (n >= 1 && stageScratch.getNumSamples() >= n)
        mixExtraOutputs (c, stageScratch.getReadPointer (0), stageScratch.getReadPointer (1), busSource, n, outputs, numOutputs);
}

void AudioEngine::mixExtraOutputs (EngineChannel& c, const float* srcL, const float* srcR, bool busSource, int n, float* const* outputs,
                                   int numOutputs) noexcept
{
    const int type = c.type.load (std::memory_order_relaxed);
    const int ownGroup = RoutingIds::ownGroupOf (type, c.index.load (std::memory_order_relaxed));
    for (const int32_t id : c.block.extraOutputs)
    {
        if (RoutingIds::isExtraOutputAllowed (type, id))
            mixPairIntoTarget (srcL, srcR, id, busSource, n, outputs, numOutputs, 1.0f, 1.0f, ownGroup);
    }
}
