// Stage B, second half: the post-fader signal of a channel (processChannelPostFader,
// into the channel's own post-fader buffer, on the thread that ran its input
// stage); its delay compensation and its main and extra outputs added into its
// job's partial sums on that thread too (sumIntoPartials); then, on the audio
// thread in processing order, its sends and the job's partials onto the
// Master, Group and Sum buses (double precision while double summing is on),
// device outputs, the room send and the output-router sinks (finishJob). A
// channel whose main output crossfades to a new one, or whose job has no
// partial left for a target, is summed whole on the audio thread from its
// post-fader buffer (sumChannelOutput), as the Masters and the channels run
// outside the waves are. The jobs and their order are the same whether a wave
// runs pooled or not, so both render the same samples.

#include "engine/core/AudioEngine.h"

#include <algorithm>
#include <cmath>

using RoutingIds::OutputKind;

namespace
{
// ANDing with this mask wraps a ring position, which works only while pdcRingLength is a power of
// two. With a length of 8 the mask is 7, and stepping 3 back from position 1 gives (1 - 3) & 7 =
// 6, the unsigned wrap included.
constexpr uint32_t pdcMask = (uint32_t) EngineChannel::pdcRingLength - 1;

/** Whether the channel delays its output to line up with others (and has its rings for it). */
bool hasDelayCompensation (const EngineChannel& c) noexcept
{
    // Both rings must have exactly the masked length, as delayCompensate indexes them without any
    // further bounds check. A channel that fails this test is summed undelayed.
    return c.pdcDelay.load (std::memory_order_relaxed) > 0 && c.pdcRingL.size() == (size_t) EngineChannel::pdcRingLength
           && c.pdcRingR.size() == (size_t) EngineChannel::pdcRingLength;
}

/** n samples of a channel's delay compensation (hasDelayCompensation holds): writes inL/inR
    into its ring and reads outL/outR back pdcDelay samples later (out may be in: each sample
    is read after it is written). */
void delayCompensate (EngineChannel& c, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const int32_t pdc = c.pdcDelay.load (std::memory_order_relaxed);
    // The longest usable delay is one less than the ring: a delay of the full length would mask to
    // 0 and read back the sample just written, so no delay at all.
    const uint32_t d = (uint32_t) std::min (pdc, EngineChannel::pdcRingLength - 1);
    uint32_t p = c.pdcRingPos;
    for (int k = 0; k < n; ++k)
    {
        c.pdcRingL[p & pdcMask] = inL[k];
        c.pdcRingR[p & pdcMask] = inR[k];
        outL[k] = c.pdcRingL[(p - d) & pdcMask];
        outR[k] = c.pdcRingR[(p - d) & pdcMask];
        p = (p + 1) & pdcMask;
    }
    // The position carries over to the next block, so a channel may pass through here only once
    // per block. sumIntoPartials and sumChannelOutput both call this, and summedDirect decides
    // which of them does it for a channel in a job.
    c.pdcRingPos = p;
}

/** dst += src x g_k with g_k = g0 + k (g1 - g0) / n. */
void addRamped (float* dst, const float* src, int n, float g0, float g1) noexcept
{
    // A steady gain takes the vector operations, and gain 1 a plain add. Otherwise the ramp stops
    // one step short of g1, which the next block then starts from: 0 to 1 over 4 samples gives 0,
    // 0.25, 0.5, 0.75. The division needs n of at least 1, which the callers check.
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
    // Gain, step and product are all computed in double, so nothing is rounded to float before it
    // reaches the accumulator. A steady gain simply gives a step of 0.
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
    // If the stage scratch is shorter than the block, both pointers stay null.
    // processChannelPostFader then leaves postFaderReady false, and sumChannelOutput skips the
    // channel instead of writing past the buffer.
    const bool fits = stageScratch.getNumSamples() >= ctx.numSamples;
    float* l = fits ? stageScratch.getWritePointer (0) : nullptr;
    float* r = fits ? stageScratch.getWritePointer (1) : nullptr;
    processChannelPostFader (ctx, c, l, r);
    sumChannelOutput (ctx, c, l, r);
    noteStageBTime (c, (int64_t) (nowTicks() - start));
}

void AudioEngine::processChannelPostFader (const StageBContext& ctx, EngineChannel& c) noexcept
{
    // The clamp keeps a negative block length from becoming a huge size_t in the comparison. A
    // length of 0 passes here and is turned down by the overload below, which needs at least one
    // sample.
    const auto n = (size_t) std::max (0, ctx.numSamples);
    const bool fits = c.postFaderL.size() >= n && c.postFaderR.size() >= n;
    processChannelPostFader (ctx, c, fits ? c.postFaderL.data() : nullptr, fits ? c.postFaderR.data() : nullptr);
}

void AudioEngine::processChannelPostFader (const StageBContext& ctx, EngineChannel& c, float* outL, float* outR) noexcept
{
    const int n = ctx.numSamples;
    // This flag decides the rest of the channel's block: sumIntoPartials and sumChannelOutput do
    // nothing while it is false. It is written on each call, so a block that cannot be rendered
    // does not reuse the result of an earlier one.
    c.postFaderReady = c.ready.load (std::memory_order_acquire) && n >= 1 && outL != nullptr && outR != nullptr;
    if (! c.postFaderReady)
        return;

    const int type = c.type.load (std::memory_order_relaxed);
    const int index = c.index.load (std::memory_order_relaxed);
    bool mute = false;
    if (type == RoutingIds::groupChannel)
    {
        // A group follows its own mute alone; solo on other channels does not silence it. An index
        // outside 1 to numGroups gets send mode 0, which sendsHaveWork treats as having no sends
        // to run.
        mute = c.muted.load (std::memory_order_relaxed);
        c.postFaderSendMode = (index >= 1 && index <= numGroups) ? 2 : 0;
    }
    else
    {
        // The mute button counts only while the generator is active. Solo mutes separately: with
        // soloActive set, a channel with neither solo nor soloSafe is muted even if its own mute
        // is off.
        mute = (c.generatorActive.load (std::memory_order_relaxed) && c.muted.load (std::memory_order_relaxed))
               || (ctx.soloActive && ! c.solo.load (std::memory_order_relaxed) && ! c.soloSafe.load (std::memory_order_relaxed));
        c.postFaderSendMode = 2;
    }
    // The gain stage's answer is kept rather than the mute computed above, because the sends run
    // later, possibly on another thread, and need the state that goes with these samples.
    c.postFaderMuted = processChannelGain (c, n, mute, outL, outR);
}

void AudioEngine::sumChannelOutput (const StageBContext& ctx, EngineChannel& c)
{
    // This overload does its own timing. finishJob calls the untimed one below instead, since it
    // times the whole job and would otherwise count the channel twice.
    const uint64_t start = nowTicks();
    sumChannelOutput (ctx, c, c.postFaderL.data(), c.postFaderR.data());
    noteStageBTime (c, (int64_t) (nowTicks() - start));
}

void AudioEngine::noteStageBTime (const EngineChannel& c, int64_t elapsed) noexcept
{
    // The total grows with every call, while type and index are replaced only by a strictly longer
    // time, so on a tie the earlier channel stays named as the slowest.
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
        // The sends must come before the delay compensation, which overwrites l and r in place. In
        // the other order they would carry the delayed signal, unlike the job path, where they
        // read the untouched post-fader buffer.
        processChannelSends (c, n, c.postFaderMuted, c.postFaderSendMode, l, r, ctx.outputs, ctx.numOutputs);

        if (hasDelayCompensation (c))
            delayCompensate (c, l, r, l, r, n);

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
        // A changed output crossfades over a single block: with 4 samples the old target gets 1,
        // 0.75, 0.5, 0.25 and the new one 0, 0.25, 0.5, 0.75, which add up to 1 at each sample. An
        // old id of 0 means there is nothing to fade from, so the new target starts at full gain.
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
    // Decoding is split from mixing because finishJob already holds the decoded kind and number in
    // its partials and calls the decoded form directly.
    mixPairIntoDecoded (srcL, srcR, RoutingIds::decodeOutput (outputId, busSource, ownGroup, masterCount), n, outputs, numOutputs, gainStart,
                        gainEnd);
}

void AudioEngine::mixPairIntoDecoded (const float* srcL, const float* srcR, RoutingIds::DecodedOutput d, int n, float* const* outputs,
                                      int numOutputs, float gainStart, float gainEnd) noexcept
{
    if (n < 1)
        return;

    auto deviceOut = [&] (int channel1Based) -> float*
    {
        // Device channels count from 1 and go through outputMap: channel 3 reads outputMap[2],
        // whose value is the index into outputs. A channel out of range, an unmapped one or a null
        // buffer gives nullptr, and the callers then drop that side.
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
        // An accumulator may still hold old samples until its first contribution, so the touched
        // flag triggers the clear. finishJob uses the same flags, so whichever path comes first
        // clears and the other one adds.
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
                // Both sides go to the same device channel at half gain, so a signal equal on both
                // sides keeps its level: 0.8 left and 0.8 right give 0.4 + 0.4 = 0.8.
                addRamped (out, srcL, n, 0.5f * gainStart, 0.5f * gainEnd);
                addRamped (out, srcR, n, 0.5f * gainStart, 0.5f * gainEnd);
            }
            break;
        case OutputKind::devicePair:
            // Pair 2 means device channels 3 and 4. Each side is looked up by itself, so a pair
            // with only one mapped channel still plays that one.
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
                // The first contribution clears the bus, and the flag lets the later ones add to
                // it. With roomTouched false the bus contents are stale and must not be read as
                // signal.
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
                // Only the pair being used is cleared, for sink 3 channels 4 and 5, so an
                // untouched sink may hold old samples and sinkTouched must be checked before it is
                // read. The clear is skipped while the whole buffer is known to be zero;
                // getWritePointer drops that mark, so the next sink to be used clears its own
                // pair.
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

int AudioEngine::sumAccumulatorOf (int s, int n) noexcept
{
    // Accumulators are a limited pool handed out on demand. Slots count from 1 so that 0 can mean
    // none: if bus 7 is the first to ask, it gets slot 1, channels 0 and 1, and sumAccumBus[0] = 7
    // records the way back. Once the pool is used up the result is 0, and the callers add to the
    // float bus instead.
    int slot = sumAccumSlot[(size_t) s];
    if (slot == 0 && sumAccumUsed < numSumAccumulators)
    {
        slot = ++sumAccumUsed;
        sumAccumSlot[(size_t) s] = (int16_t) slot;
        sumAccumBus[(size_t) (slot - 1)] = (int16_t) s;
        // Only n samples are cleared, which is enough because both callers insist on n being
        // sumAccumBlock, so later additions to this slot have the same length.
        if (! sumAccum.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (sumAccum.getWritePointer (2 * (slot - 1)), n);
            juce::FloatVectorOperations::clear (sumAccum.getWritePointer (2 * (slot - 1) + 1), n);
        }
    }
    return slot;
}

void AudioEngine::mixIntoSumBus (int s, const float* left, const float* right, int n, float gainStart, float gainEnd) noexcept
{
    if (s < 1 || s > numSumBuses || n < 1 || sumBuses.getNumSamples() < n)
        return;

    // Double precision needs the expected block length and a free accumulator; otherwise the
    // signal goes to the float bus at the same gains. One bus may thus hold signal in both places.
    // sumTouched is indexed by the bus number itself, not by number - 1 as the master and group
    // flags are.
    if (doubleSumming && n == sumAccumBlock && sumAccum.getNumSamples() >= n)
    {
        if (const int slot = sumAccumulatorOf (s, n); slot != 0)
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

void AudioEngine::addPreciseToSumBus (int s, const double* left, const double* right, int n) noexcept
{
    if (s < 1 || s > numSumBuses || n < 1 || sumBuses.getNumSamples() < n)
        return;

    // doubleSumming is not tested here, because the caller's partial was already made in double.
    // Without an accumulator each sample is rounded to float as it is added to the bus, so the
    // signal is kept and only precision is lost.
    if (n == sumAccumBlock && sumAccum.getNumSamples() >= n)
    {
        if (const int slot = sumAccumulatorOf (s, n); slot != 0)
        {
            juce::FloatVectorOperations::add (sumAccum.getWritePointer (2 * (slot - 1)), left, n);
            juce::FloatVectorOperations::add (sumAccum.getWritePointer (2 * (slot - 1) + 1), right, n);
            sumTouched[(size_t) s] = 1;
            return;
        }
    }

    float* l = sumBuses.getWritePointer (2 * s - 2);
    float* r = sumBuses.getWritePointer (2 * s - 1);
    for (int k = 0; k < n; ++k)
    {
        l[k] += (float) left[k];
        r[k] += (float) right[k];
    }
    sumTouched[(size_t) s] = 1;
}

void AudioEngine::sumIntoPartials (const StageBContext& ctx, EngineChannel& c, int job, ScratchSet& scratch) noexcept
{
    c.summedDirect = false;
    const int n = ctx.numSamples;
    if (! c.postFaderReady)
        return;

    // A crossfade to a new output, a block longer than the partials or a job without one:
    // the audio thread sums the channel as it always did.
    auto& parts = jobPartials[(size_t) job];
    // Each job owns partialsPerJob partials of two sides, each side blockMax samples long. With 4
    // partials and a blockMax of 512, job 1 covers samples 4096 to 8191, so this end is 8192. Both
    // arrays are checked because a partial may live in either.
    const size_t partialEnd = ((size_t) (job + 1) * (size_t) partialsPerJob * 2) * (size_t) blockMax;
    float* l = c.postFaderL.data();
    float* r = c.postFaderR.data();
    // This exit comes before the delay ring is touched, so the later sumChannelOutput still
    // advances the ring just once for the block.
    if (c.block.outputId != c.lastOutputId || n > blockMax || partialFloat.size() < partialEnd || partialDouble.size() < partialEnd
        || scratch.buffers[2].getNumSamples() < n)
    {
        c.summedDirect = true;
        return;
    }

    const int type = c.type.load (std::memory_order_relaxed);
    const bool busSource = RoutingIds::isBusSource (type);
    const int ownGroup = RoutingIds::ownGroupOf (type, c.index.load (std::memory_order_relaxed));
    std::array<RoutingIds::DecodedOutput, 1 + EngineChannel::numExtraOutputs> targets {};
    int numTargets = 0;
    targets[(size_t) numTargets++] = RoutingIds::decodeOutput (c.block.outputId, busSource, ownGroup, masterCount);
    for (const int32_t id : c.block.extraOutputs)
        if (RoutingIds::isExtraOutputAllowed (type, id))
            targets[(size_t) numTargets++] = RoutingIds::decodeOutput (id, busSource, ownGroup, masterCount);

    // Each target's partial: one the job has already, else the next free one.
    std::array<int, 1 + EngineChannel::numExtraOutputs> partialOf {};
    int count = parts.count;
    for (int t = 0; t < numTargets; ++t)
    {
        const auto d = targets[(size_t) t];
        partialOf[(size_t) t] = -1;
        if (d.kind == RoutingIds::OutputKind::none)
            continue;
        // Targets that decode alike share one partial, across the job's channels and within one
        // channel. If the main output and an extra both lead to Group 2, the channel is added
        // twice to that partial, just as direct summing would add it twice to the bus.
        for (int i = 0; i < count; ++i)
            if (parts.kind[(size_t) i] == d.kind && parts.number[(size_t) i] == d.number)
                partialOf[(size_t) t] = i;
        if (partialOf[(size_t) t] >= 0)
            continue;
        // The channel goes over as a whole or not at all. No sample has been added yet and
        // parts.count is still the old value, so partials opened for this channel's earlier
        // targets are given up and the next channel can take them.
        if (count == partialsPerJob)
        {
            c.summedDirect = true;
            return;
        }
        const auto i = (size_t) count++;
        partialOf[(size_t) t] = (int) i;
        parts.kind[i] = d.kind;
        parts.number[i] = d.number;
        // Only the buses that have double accumulators get a double partial; device outputs, the
        // room send and the sinks stay in float. The choice is stored so that finishJob reads the
        // same array that was written here.
        parts.precise[i] = doubleSumming
                           && (d.kind == RoutingIds::OutputKind::master || d.kind == RoutingIds::OutputKind::group
                               || d.kind == RoutingIds::OutputKind::sumBus);
        for (size_t side = 0; side < 2; ++side)
        {
            // Sides lie blockMax apart whatever the block length. With 4 partials per job and a
            // blockMax of 512, the right side of partial 2 in job 1 starts at ((4 + 2) x 2 + 1) x
            // 512 = 6656.
            const size_t offset = (((size_t) job * (size_t) partialsPerJob + i) * 2 + side) * (size_t) blockMax;
            if (parts.precise[i])
                std::fill_n (partialDouble.data() + offset, n, 0.0);
            else
                juce::FloatVectorOperations::clear (partialFloat.data() + offset, n);
        }
    }
    // The new partials count from here on, once every target of the channel has its place and the
    // adding can no longer be called off.
    parts.count = count;

    // Delay compensation into the scratch: the sends, run later on the audio thread, take
    // the post-fader buffer as it is.
    if (hasDelayCompensation (c))
    {
        float* dl = scratch.buffers[2].getWritePointer (0);
        float* dr = scratch.buffers[2].getWritePointer (1);
        delayCompensate (c, l, r, dl, dr, n);
        l = dl;
        r = dr;
    }

    for (int t = 0; t < numTargets; ++t)
    {
        const int i = partialOf[(size_t) t];
        if (i < 0)
            continue;
        const size_t offset = ((size_t) job * (size_t) partialsPerJob + (size_t) i) * 2 * (size_t) blockMax;
        if (parts.precise[(size_t) i])
        {
            double* pl = partialDouble.data() + offset;
            double* pr = pl + blockMax;
            for (int k = 0; k < n; ++k)
            {
                pl[k] += (double) l[k];
                pr[k] += (double) r[k];
            }
            continue;
        }
        float* pl = partialFloat.data() + offset;
        float* pr = pl + blockMax;
        if (parts.kind[(size_t) i] == RoutingIds::OutputKind::deviceMono)
        {
            // The two halves are folded into the left partial and the right one stays silent.
            // finishJob relies on this: it adds the left side alone at full gain, since going
            // through mixPairIntoDecoded would halve the signal a second time.
            juce::FloatVectorOperations::addWithMultiply (pl, l, 0.5f, n);
            juce::FloatVectorOperations::addWithMultiply (pl, r, 0.5f, n);
        }
        else
        {
            juce::FloatVectorOperations::add (pl, l, n);
            juce::FloatVectorOperations::add (pr, r, n);
        }
    }
}

void AudioEngine::prefetchJobPartials (int job, int numSamples) const noexcept
{
    const auto& parts = jobPartials[(size_t) job];
    for (int i = 0; i < std::min (parts.count, partialsPerJob); ++i)
    {
        const size_t offset = ((size_t) job * (size_t) partialsPerJob + (size_t) i) * 2 * (size_t) blockMax;
        const bool precise = parts.precise[(size_t) i];
        const size_t sampleBytes = precise ? sizeof (double) : sizeof (float);
        const char* left = precise ? reinterpret_cast<const char*> (partialDouble.data() + offset)
                                   : reinterpret_cast<const char*> (partialFloat.data() + offset);
        const char* right = left + (size_t) blockMax * sampleBytes;
        // These are only read hints for the samples finishJob is to add, and they change no
        // result. A block of 128 floats is 512 bytes, so 8 lines per side; in double it is 16.
        for (size_t b = 0; b < (size_t) numSamples * sampleBytes; b += 64) // a cache line at a time
        {
            __builtin_prefetch (left + b, 0, 3);
            __builtin_prefetch (right + b, 0, 3);
        }
    }
}

bool AudioEngine::sendsHaveWork (EngineChannel& c, int n) noexcept
{
    // The same tests, in the same order, as processChannelSends makes before it adds.
    if (monitorChannel.load (std::memory_order_relaxed) == &c)
        return true;
    if (! (c.hasL && c.bufL.size() >= (size_t) n) || c.postFaderSendMode == 0)
    {
        // A false answer means there is nothing to send, so the send state is brought up to date
        // here. With levels and targets at zero, sends that return later start from silence.
        c.sendLevelCurrent.fill (0.0f);
        c.sendTargetLast.fill (0);
        return false;
    }
    for (size_t i = 0; i < (size_t) EngineChannel::numSends; ++i)
    {
        const int32_t targetId = c.block.sendTarget[i];
        float level = c.sendLevel[i].load (std::memory_order_relaxed);
        if (! std::isfinite (level))
            level = 0.0f;
        // o is the level wanted now and p the one reached before; a new target starts from 0.
        // Either one counts as work: a send muted after running at 0.5 has o = 0 but p = 0.5, so
        // it still needs a pass. A target below 2 is no send.
        const float o = (targetId < 2 || c.postFaderMuted || c.sendMute[i].load (std::memory_order_relaxed)) ? 0.0f : level;
        const float p = targetId != c.sendTargetLast[i] ? 0.0f : c.sendLevelCurrent[i];
        if (p != 0.0f || o != 0.0f)
            return true;
    }
    // With every send silent, only the targets need storing. Otherwise a send would look newly
    // retargeted on each later block, and its p would be forced to 0.
    for (size_t i = 0; i < (size_t) EngineChannel::numSends; ++i)
        c.sendTargetLast[i] = c.block.sendTarget[i];
    return false;
}

void AudioEngine::finishJob (const StageBContext& ctx, EngineChannel* const* channels, int32_t count, int job)
{
    const uint64_t start = nowTicks();
    const int n = ctx.numSamples;
    auto& parts = jobPartials[(size_t) job];
    for (int32_t k = 0; k < count; ++k)
    {
        // Bit k stands for channel k of the job, so the shift holds for k up to 31. A channel
        // whose bit is clear is finished through its partials alone; one with summedDirect set
        // needs its bit, or its output reaches no bus.
        if ((parts.audioThreadChannels & (1u << (uint32_t) k)) == 0)
            continue;
        auto& c = *channels[k];
        if (c.summedDirect)
            sumChannelOutput (ctx, c, c.postFaderL.data(), c.postFaderR.data());
        else
            processChannelSends (c, n, c.postFaderMuted, c.postFaderSendMode, c.postFaderL.data(), c.postFaderR.data(), ctx.outputs,
                                 ctx.numOutputs);
    }

    for (int i = 0; i < parts.count; ++i)
    {
        const RoutingIds::DecodedOutput d { parts.kind[(size_t) i], parts.number[(size_t) i] };
        const size_t offset = ((size_t) job * (size_t) partialsPerJob + (size_t) i) * 2 * (size_t) blockMax;
        if (parts.precise[(size_t) i])
        {
            const double* pl = partialDouble.data() + offset;
            const double* pr = pl + blockMax;
            auto addToAccumulator = [n, pl, pr] (juce::AudioBuffer<float>& bus, juce::AudioBuffer<double>& acc, uint8_t& touched)
            {
                if (bus.getNumSamples() < n || acc.getNumSamples() < n)
                    return;
                if (touched == 0)
                {
                    acc.clear();
                    touched = 1;
                }
                juce::FloatVectorOperations::add (acc.getWritePointer (0), pl, n);
                juce::FloatVectorOperations::add (acc.getWritePointer (1), pr, n);
            };
            // A precise partial can only be a master, a group or a sum bus, so the last branch
            // needs no test of its own.
            const auto b = (size_t) (d.number - 1);
            if (d.kind == RoutingIds::OutputKind::master)
                addToAccumulator (masterBus[b], masterAccum[b], masterTouched[b]);
            else if (d.kind == RoutingIds::OutputKind::group)
                addToAccumulator (groupBus[b], groupAccum[b], groupTouched[b]);
            else
                addPreciseToSumBus (d.number, pl, pr, n);
            continue;
        }
        const float* pl = partialFloat.data() + offset;
        const float* pr = pl + blockMax;
        if (d.kind == RoutingIds::OutputKind::deviceMono)
        {
            // Both sides at half gain are already in the left partial.
            const int idx = (d.number >= 1 && d.number <= maxDeviceChannels) ? outputMap[(size_t) (d.number - 1)] : -1;
            if (ctx.outputs != nullptr && idx >= 0 && idx < ctx.numOutputs && ctx.outputs[idx] != nullptr)
                juce::FloatVectorOperations::add (ctx.outputs[idx], pl, n);
            continue;
        }
        // Unit gain at both ends makes this a plain add for the float targets, since the partials
        // already hold the finished signal.
        mixPairIntoDecoded (pl, pr, d, n, ctx.outputs, ctx.numOutputs, 1.0f, 1.0f);
    }
    // The next block must find no partials: sumIntoPartials clears a partial only when it opens
    // it, so a count left standing would add new samples on top of these.
    parts.count = 0;
    // The time of the whole job is booked on its first channel, so the slowest entry may stand for
    // a job rather than for one channel.
    if (count > 0)
        noteStageBTime (*channels[0], (int64_t) (nowTicks() - start));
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
    // Extra outputs run at steady unit gain, without the crossfade of the main one. The permission
    // test is the same as in sumIntoPartials, so both paths feed the same targets.
    for (const int32_t id : c.block.extraOutputs)
    {
        if (RoutingIds::isExtraOutputAllowed (type, id))
            mixPairIntoTarget (srcL, srcR, id, busSource, n, outputs, numOutputs, 1.0f, 1.0f, ownGroup);
    }
}
