// The insert run: one effect on one block with its key (sidechain) signal.
// Finds, sums and cleans the key, hands inner keys to composite effects, runs
// the effect through processMetered, times it (one clock read an insert, each
// run's end starting the next), and silences and resets an
// effect whose output is not finite. Runs on the thread that runs the calling
// channel's stage A; allocates nothing.

#include "engine/core/AudioEngine.h"

#include "effects/core/InsertEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int compressorTypeCode = 4;
constexpr int duckingTypeCode = 29;
static_assert (2 * EngineChannel::InsertKeys::maxInner <= 16, "a pair of scratch buffer 0 per inner key position");

/** True when the pair holds an infinity or a NaN anywhere. */
bool pairIsNonFinite (const float* l, const float* r, int n) noexcept
{
    return ! AudioEngine::blockIsFinite (l, n) || (r != nullptr && ! AudioEngine::blockIsFinite (r, n));
}

float cleanSample (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

AudioEngine::InputPair AudioEngine::resolveKeySource (const RunContext& ctx, int32_t code) const noexcept
{
    const auto d = RoutingIds::decodeChannelCode (code);
    const int n = ctx.numSamples;
    if (d.kind == RoutingIds::ChannelCodeKind::sumBus)
    {
        if (sumBuses.getNumSamples() < n)
            return {};
        return { sumBuses.getReadPointer (2 * d.index - 2), sumBuses.getReadPointer (2 * d.index - 1) };
    }
    if (d.kind != RoutingIds::ChannelCodeKind::channel)
        return {};

    // By the identities the block runs with, among the channels it runs: a type or index
    // changed since the block began, or a channel the order does not hold yet, must not
    // make a key of a channel that may be writing its tap right now.
    for (const auto* c : order)
    {
        if (c == ctx.channel || c->block.type != d.type || c->block.index != d.index || c->keyTapL.size() < (size_t) n
            || c->keyTapR.size() < (size_t) n)
            continue;
        const bool lateKey = c->keyLateSet != 0 && ctx.channel != nullptr && c->keyLateSet == ctx.channel->keyLateSet
                             && c->keyDelayL.size() >= (size_t) n && c->keyDelayR.size() >= (size_t) n;
        if (lateKey)
            return { c->keyDelayL.data(), c->keyDelayR.data() };
        return { c->keyTapL.data(), c->keyTapR.data() };
    }
    return {};
}

void AudioEngine::runInsert (const RunContext& ctx, InsertEffect& effect, const EngineChannel::InsertKeys& keys, float* left, float* right,
                             uint64_t& clockTicks)
{
    const int n = ctx.numSamples;
    auto& keyBuf = ctx.scratch->buffers[1];
    float* kl = keyBuf.getWritePointer (0);
    float* kr = keyBuf.getWritePointer (1);

    // 1. Key.
    // Every source comes from `keys`, read at the start of the block: the ones the order
    // was checked against when this channel runs on a worker.
    InputPair key;
    if (keys.hasKeyParam)
    {
        bool single = true;
        for (const int32_t e : keys.extras)
            single = single && e < 0;

        const int32_t code = keys.main;
        if (single)
        {
            if (code > 0)
            {
                key = resolveKeySource (ctx, code);
                if (key.left == nullptr)
                {
                    const int type = effect.typeCode();
                    if (type == compressorTypeCode || type == duckingTypeCode)
                    {
                        juce::FloatVectorOperations::clear (kl, n);
                        juce::FloatVectorOperations::clear (kr, n);
                        key = { kl, kr };
                    }
                }
            }
        }
        else
        {
            juce::FloatVectorOperations::clear (kl, n);
            juce::FloatVectorOperations::clear (kr, n);
            auto addCode = [&] (int32_t c)
            {
                const InputPair p = c <= 0 ? InputPair { left, right } : resolveKeySource (ctx, c);
                if (p.left != nullptr)
                    juce::FloatVectorOperations::add (kl, p.left, n);
                if (p.right != nullptr)
                    juce::FloatVectorOperations::add (kr, p.right, n);
            };
            addCode (code);
            for (const int32_t e : keys.extras)
                if (e >= 0)
                    addCode (e);
            key = { kl, kr };
        }

        if (key.left != nullptr && pairIsNonFinite (key.left, key.right, n))
        {
            const float* srcR = key.right != nullptr ? key.right : key.left;
            for (int i = 0; i < n; ++i)
            {
                kl[i] = cleanSample (key.left[i]);
                kr[i] = cleanSample (srcR[i]);
            }
            key = { kl, kr };
        }
    }

    // 2. Inner keys of composite effects.
    const int innerCount = std::clamp (effect.innerKeyCount(), 0, 64);
    if (innerCount > 0)
    {
        auto& inner = ctx.scratch->buffers[0];
        for (int j = 0; j < innerCount; ++j)
        {
            if (j >= keys.numInner)
            {
                effect.setInnerKeyBuffers (j, nullptr, nullptr);
                continue;
            }
            std::array<int32_t, InsertEffect::numExtraKeySources> extras {};
            int numExtras = 0;
            for (const int32_t c : keys.innerExtras[(size_t) j])
                if (c >= 1)
                    extras[(size_t) numExtras++] = c;

            if (numExtras > 0)
            {
                float* pl = inner.getWritePointer (2 * j);
                float* pr = inner.getWritePointer (2 * j + 1);
                juce::FloatVectorOperations::clear (pl, n);
                juce::FloatVectorOperations::clear (pr, n);
                auto addPair = [&] (InputPair p)
                {
                    if (p.left != nullptr)
                        juce::FloatVectorOperations::add (pl, p.left, n);
                    if (p.right != nullptr)
                        juce::FloatVectorOperations::add (pr, p.right, n);
                };
                const int32_t main = keys.innerMain[(size_t) j];
                if (main >= 2)
                    addPair (resolveKeySource (ctx, main));
                for (int e = 0; e < numExtras; ++e)
                    addPair (resolveKeySource (ctx, extras[(size_t) e]));
                if (pairIsNonFinite (pl, pr, n))
                {
                    juce::FloatVectorOperations::clear (pl, n);
                    juce::FloatVectorOperations::clear (pr, n);
                }
                effect.setInnerKeyBuffers (j, pl, pr);
            }
            else
            {
                const int32_t c = keys.innerMain[(size_t) j];
                InputPair p;
                if (c >= 2)
                {
                    p = resolveKeySource (ctx, c);
                    if (p.left != nullptr && pairIsNonFinite (p.left, p.right, n))
                        p = {};
                }
                effect.setInnerKeyBuffers (j, p.left, p.left != nullptr ? p.right : nullptr);
            }
        }
    }

    // 3. Run.
    effect.processMetered (left, right, key.left, key.left != nullptr ? key.right : nullptr, n);

    // 4. Output check.
    if (pairIsNonFinite (left, right, n))
    {
        juce::FloatVectorOperations::clear (left, n);
        juce::FloatVectorOperations::clear (right, n);
        effect.reset();
        insertResetCount.fetch_add (1);
    }

    // The effect's time is its whole run, its key and output check included; the read that
    // ends it starts the next insert's.
    const uint64_t t = nowTicks();
    effect.processMicros = ticksToMicros (t - clockTicks);
    clockTicks = t;
}
