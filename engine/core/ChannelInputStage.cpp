// Stage A, first half: what a non-Master channel hears this block (main
// input, extras, mono fold, silence for muted or removed channels, click-free
// input changes), then the channel chain. Runs on the audio thread or one
// worker; writes only the channel's record, its Group bus fold and the
// thread's scratch. Allocates nothing.

#include "engine/core/AudioEngine.h"

#include "effects/core/InsertEffect.h"

#include <algorithm>

using RoutingIds::InputKind;

// Finds what a channel hears in this block and passes it to runChannelChain. resolveInput maps an
// input id to read pointers into a bus, a device input or another channel's output and copies
// nothing; null means there is nothing to read, while the silence input gives real zeros.
// processChannelInput resolves the main, extra and previous ids, mixes, folds and fades them in
// scratch, and takes a Group channel's bus directly instead. Sources must be filled for the block
// before a channel reads them.
AudioEngine::InputPair AudioEngine::resolveInput (const StageAContext& ctx, int32_t id) const noexcept
{
    const int n = ctx.numSamples;
    auto busPair = [] (const juce::AudioBuffer<float>& b, int left) -> InputPair
    {
        return { b.getReadPointer (left), b.getReadPointer (left + 1) };
    };
    auto deviceInput = [&ctx] (int channel1Based) -> const float*
    {
        if (channel1Based < 1 || channel1Based > maxDeviceChannels || ctx.inputs == nullptr)
            return nullptr;
        // Device channels count from 1 and pass through inputMap. An entry that is negative or
        // beyond the inputs of this callback gives null.
        const int idx = ctx.engine->inputMap[(size_t) (channel1Based - 1)];
        return (idx >= 0 && idx < ctx.numInputs) ? ctx.inputs[idx] : nullptr;
    };

    const auto d = RoutingIds::decodeInput (id);
    switch (d.kind)
    {
        case InputKind::none:
            return {};
        case InputKind::silence:
            return silenceBus.getNumSamples() >= n ? busPair (silenceBus, 0) : InputPair {};
        case InputKind::roomParticipant:
            // Participant 3 reads bus channels 6 and 7; the room sum below sits at channels 32 and
            // 33.
            return roomBuses.getNumSamples() >= n ? busPair (roomBuses, 2 * d.number) : InputPair {};
        case InputKind::roomSum:
            return roomBuses.getNumSamples() >= n ? busPair (roomBuses, 32) : InputPair {};
        case InputKind::application:
            // The reader's position picks the bus pair, not the id: a match at k = 2 reads
            // channels 4 and 5. An application without a reader gives null, not silence.
            for (int k = 0; k < numAppReaders; ++k)
                if (appReaders[(size_t) k].sourceId.load (std::memory_order_acquire) == d.number)
                    return appBus.getNumSamples() >= n ? busPair (appBus, 2 * k) : InputPair {};
            return {};
        case InputKind::auxOutput:
            for (const auto* c : channels)
            {
                if (c->type.load (std::memory_order_relaxed) != RoutingIds::auxChannel || c->index.load (std::memory_order_relaxed) != d.number)
                    continue;
                // A stamp from another block means the output is old, so it is not heard.
                if (c->auxOutStamp != ctx.blockCounter || c->auxOutL.size() < (size_t) n || c->auxOutR.size() < (size_t) n)
                    return {};
                return { c->auxOutL.data(), c->auxOutR.data() };
            }
            return {};
        case InputKind::instrumentOutput:
            for (const auto* c : channels)
            {
                if (c->type.load (std::memory_order_relaxed) != RoutingIds::instrumentChannel
                    || c->index.load (std::memory_order_relaxed) != d.number)
                    continue;
                // Only what the instrument's first slot made in this block (it runs in an earlier wave).
                if (c->extraOutStamp != ctx.blockCounter || c->extraOutEffect == nullptr)
                    return {};
                const int k = d.output - RoutingIds::firstInstrumentOutput;
                const float* left = c->extraOutEffect->extraOutputChannel (k, n);
                // Returning the same pointer twice is how a mono source is marked, and the chain
                // then processes one side only.
                if (left == nullptr || ! d.stereo)
                    return { left, left };
                const float* right = c->extraOutEffect->extraOutputChannel (k + 1, n);
                // A missing right half becomes silence, so a stereo request stays a pair with two
                // sides.
                if (right == nullptr && silenceBus.getNumSamples() >= n)
                    right = silenceBus.getReadPointer (0);
                return { left, right };
            }
            return {};
        case InputKind::pads:
            return padsBus.getNumSamples() >= n ? busPair (padsBus, 0) : InputPair {};
        case InputKind::media:
            return mediaBus.getNumSamples() >= n ? busPair (mediaBus, 0) : InputPair {};
        case InputKind::deviceMono:
        {
            const float* x = deviceInput (d.number);
            return { x, x };
        }
        case InputKind::devicePair:
            // Pair 1 is inputs 1 and 2, pair 3 is inputs 5 and 6. Either half may be null on its
            // own.
            return { deviceInput (2 * d.number - 1), deviceInput (2 * d.number) };
        case InputKind::sumBus:
            return sumBuses.getNumSamples() >= n ? busPair (sumBuses, 2 * d.number - 2) : InputPair {};
    }
    return {};
}

// Builds the input pair, runs the chain on it and returns the time taken in microseconds. A
// channel that is not ready only has its insert memory cleared and its time recorded.
float AudioEngine::processChannelInput (const StageAContext& ctx, EngineChannel& c, ScratchSet& scratch)
{
    const uint64_t startTicks = nowTicks();
    const int n = ctx.numSamples;

    if (c.ready.load (std::memory_order_acquire))
    {
        if (c.type.load (std::memory_order_relaxed) == RoutingIds::groupChannel)
        {
            const int g = c.index.load (std::memory_order_relaxed);
            if (g < 1 || g > numGroups)
            {
                // A Group index out of range still runs the chain, without input, so that its
                // flags and slot memory stay current.
                runChannelChain (c, nullptr, nullptr, n, scratch);
            }
            else
            {
                auto& bus = groupBus[(size_t) (g - 1)];
                // The accumulated sum is added once before the chain reads the bus, and the flag
                // is cleared so it cannot be added again.
                if (groupTouched[(size_t) (g - 1)] != 0)
                {
                    addAccumulator (bus, groupAccum[(size_t) (g - 1)], n);
                    groupTouched[(size_t) (g - 1)] = 0;
                }
                runChannelChain (c, bus.getReadPointer (0), bus.getReadPointer (1), n, scratch);
            }
        }
        else
        {
            InputPair in;
            // Muted and removed channels keep this id and store it as prevInputId. Muting is
            // therefore an input change to silence with a crossfade, and unmuting fades back the
            // same way.
            int32_t id = RoutingIds::silenceInput;
            auto& sum = scratch.buffers[2];
            auto& fade = scratch.buffers[5];

            if (c.removing.load (std::memory_order_relaxed) || c.muted.load (std::memory_order_relaxed))
            {
                in = resolveInput (ctx, RoutingIds::silenceInput);
            }
            else
            {
                id = c.block.inputId;
                in = resolveInput (ctx, id);
                if (id != RoutingIds::silenceInput)
                {
                    // An unused application slot holds a negative hash, because 0 is a usable one;
                    // an unused extra input holds 0.
                    bool anyExtra = false;
                    for (const auto& h : c.extraAppHashes)
                        anyExtra = anyExtra || h.load (std::memory_order_relaxed) >= 0;
                    for (const int32_t e : c.block.extraInputs)
                        anyExtra = anyExtra || e != 0;

                    if (anyExtra)
                    {
                        // The mix is built in scratch because resolved pointers lead to shared
                        // buffers that other channels may read. A missing side starts as zeros, so
                        // the mix has both sides.
                        float* sl = sum.getWritePointer (0);
                        float* sr = sum.getWritePointer (1);
                        if (in.left != nullptr)
                            std::copy_n (in.left, n, sl);
                        else
                            juce::FloatVectorOperations::clear (sl, n);
                        if (in.right != nullptr)
                            std::copy_n (in.right, n, sr);
                        else
                            juce::FloatVectorOperations::clear (sr, n);

                        auto addPair = [&] (InputPair p)
                        {
                            if (p.left != nullptr)
                                juce::FloatVectorOperations::add (sl, p.left, n);
                            if (p.right != nullptr)
                                juce::FloatVectorOperations::add (sr, p.right, n);
                        };
                        for (const auto& h : c.extraAppHashes)
                        {
                            const int32_t hash = h.load (std::memory_order_relaxed);
                            if (hash >= 0)
                                addPair (resolveInput (ctx, RoutingIds::applicationHashToInputId (hash)));
                        }
                        for (const int32_t extra : c.block.extraInputs)
                        {
                            if (extra != 0)
                                addPair (resolveInput (ctx, extra));
                        }
                        in = { sl, sr };
                    }

                    const bool isRoom = id >= RoutingIds::roomParticipantBase && id <= RoutingIds::roomSumInput;
                    if (c.appMono.load (std::memory_order_relaxed) && in.left != nullptr && in.right != nullptr
                        && (((uint32_t) id >> 28) == 5u) && ! isRoom)
                    {
                        // Left 0.8 and right 0.4 give 0.6. If extras were mixed, in.left is this
                        // same buffer, which works because each sample is read before it is
                        // overwritten. Returning one pointer twice marks the result as mono.
                        float* sl = sum.getWritePointer (0);
                        for (int i = 0; i < n; ++i)
                            sl[i] = (in.left[i] + in.right[i]) * 0.5f;
                        in = { sl, sl };
                    }
                }
            }

            // The chain skips gain, filters and inserts when the left input is null. Zeros give an
            // active generator a block to run on.
            if (in.left == nullptr && c.generatorActive.load (std::memory_order_relaxed))
                in = resolveInput (ctx, RoutingIds::silenceInput);

            const int32_t prev = c.prevInputId;
            if (prev == id && prev >= 0)
            {
                // unchanged input
            }
            else if (prev < 0)
            {
                // With no previous input there is nothing to fade from, so a ramp of at most 10
                // samples, 0.1 up to 1.0, softens the start.
                if (in.left != nullptr || in.right != nullptr)
                {
                    float* fl = fade.getWritePointer (0);
                    float* fr = fade.getWritePointer (1);
                    const int ramp = std::min (n, 10);
                    for (int i = 0; i < n; ++i)
                    {
                        const float w = i < ramp ? (float) (i + 1) / (float) ramp : 1.0f;
                        fl[i] = (in.left != nullptr ? in.left[i] : 0.0f) * w;
                        fr[i] = (in.right != nullptr ? in.right[i] : 0.0f) * w;
                    }
                    in = { fl, fr };
                }
            }
            else
            {
                // The old source is resolved again so that it plays on through the fade with this
                // block's audio. If it has gone it gives null and counts as silence.
                const auto old = resolveInput (ctx, prev);
                if (in.left != nullptr || old.left != nullptr)
                {
                    float* fl = fade.getWritePointer (0);
                    float* fr = fade.getWritePointer (1);
                    const int m = std::min (n, 256);
                    // When neither side is stereo, one faded buffer serves both pointers and the
                    // channel stays mono. Two null pointers also count as mono here.
                    const bool bothMono = old.left == old.right && in.left == in.right;
                    for (int i = 0; i < n; ++i)
                    {
                        const float w = i < m ? (float) (i + 1) / (float) m : 1.0f;
                        fl[i] = (old.left != nullptr ? old.left[i] : 0.0f) * (1.0f - w) + (in.left != nullptr ? in.left[i] : 0.0f) * w;
                        if (! bothMono)
                            fr[i] = (old.right != nullptr ? old.right[i] : 0.0f) * (1.0f - w) + (in.right != nullptr ? in.right[i] : 0.0f) * w;
                    }
                    in = { fl, bothMono ? fl : fr };
                }
            }
            c.prevInputId = id;

            runChannelChain (c, in.left, in.right, n, scratch);
        }
    }
    else
    {
        // No chain this block: forget the last-run inserts, which may be freed meanwhile.
        c.prevInserts.fill (nullptr);
    }

    const float t = ticksToMicros (nowTicks() - startTicks);
    const float avg = c.stageAMicrosAvg.load (std::memory_order_relaxed);
    // The average moves a quarter of the way to each new time: from 100 a block of 200 gives 125.
    c.stageAMicrosAvg.store (avg + (t - avg) * 0.25f, std::memory_order_relaxed);
    c.stageAMicros.store (t, std::memory_order_relaxed);
    return t;
}
