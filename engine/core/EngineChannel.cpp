/*
 * Holds a channel's settings as atomics and turns them into a plain reading that one block works
 * from. takeBlockRouting refreshes block through readRouting, derives blockInserts by leaving out
 * bypassed slots, and returns the hash of the routing. hashRouting and sameRouting cover the same
 * fields under the same rules, the first as a short fingerprint and the second as an exact
 * comparison. A field added to the routing has to go into the reading, the hash and the comparison
 * alike.
 */
#include "engine/core/EngineChannel.h"

#include "effects/core/InsertEffect.h"

#include <algorithm>
#include <cmath>

EngineChannel::EngineChannel()
{
    for (auto& v : extraOutputs)
        v.store (0);
    // Empty application slots are -1, since the input stage treats any hash from 0 upwards as in
    // use.
    for (auto& v : extraAppHashes)
        v.store (-1);
    for (auto& v : extraInputs)
        v.store (0);
    for (size_t i = 0; i < (size_t) numSends; ++i)
    {
        sendTarget[i].store (0);
        sendLevel[i].store (0.0f);
        sendPre[i].store (false);
        sendMute[i].store (false);
        sendDelay[i].store (0);
    }
    // Starts as identity: each side passes to itself at full level and nothing crosses over.
    setPanMatrix (1.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < (size_t) numInserts; ++i)
    {
        inserts[i].store (nullptr);
        insertBypassed[i].store (false);
    }

    // The rings get their full size here, so switching on a delay later allocates nothing. The
    // channel chain skips its delay if these two do not have exactly this length.
    inputDelayRingL.assign ((size_t) inputDelayRingLength, 0.0f);
    inputDelayRingR.assign ((size_t) inputDelayRingLength, 0.0f);
    // One allocation holds the rings of all sends, sendRingLength samples for each.
    sendRingL.assign ((size_t) (numSends * sendRingLength), 0.0f);
    sendRingR.assign ((size_t) (numSends * sendRingLength), 0.0f);
    pdcRingL.assign ((size_t) pdcRingLength, 0.0f);
    pdcRingR.assign ((size_t) pdcRingLength, 0.0f);
}

namespace
{
/** A key parameter value as a key code (halves away from zero); NaN means none. */
int32_t keyCodeOf (float v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    // The clamp comes before the conversion because converting a float outside the integer range
    // is undefined. 2.5 becomes 3 and -2.5 becomes -3.
    return (int32_t) std::clamp (std::round (v), -1.0e6f, 1.0e6f);
}

/** A filter follower's source while it moves the cutoff, else 0. */
int32_t filterKeyOf (const FilterSidechain& s) noexcept
{
    // These are the conditions under which the follower reads its key, so a source that is set but
    // has an amount of 0 creates no dependency.
    const int32_t code = s.src.load (std::memory_order_relaxed);
    const float amount = s.amount.load (std::memory_order_relaxed);
    return code > 0 && amount != 0.0f && std::isfinite (amount) ? code : 0;
}

/** Sets a field of a routing reading only when the value differs. The block routing is read
    again every block and seldom changes: left unwritten, its lines stay shared with the
    threads that read it (the input stage, the sends) instead of moving to this one. */
template <typename T>
void keep (T& field, T value) noexcept
{
    if (! (field == value))
        field = value;
}
} // namespace

// The extra sources are copied index by index, so both arrays need the same length.
static_assert (EngineChannel::InsertKeys::numExtra == InsertEffect::numExtraKeySources);

// Fills in what the effect listens to but leaves k.effect to the caller. Without a key parameter,
// main and extras keep their old values, as do inner entries from numInner on, so a reader must
// check hasKeyParam and numInner first.
void EngineChannel::readInsertKeys (const InsertEffect& effect, InsertKeys& k) noexcept
{
    const int keyParam = effect.keyParamIndex();
    keep (k.hasKeyParam, keyParam >= 0 && keyParam < InsertEffect::maxParams);
    if (k.hasKeyParam)
    {
        keep (k.main, keyCodeOf (effect.getParam (keyParam)));
        for (size_t e = 0; e < k.extras.size(); ++e)
            keep (k.extras[e], effect.extraKeySources[e].load (std::memory_order_relaxed));
    }
    // The effect's count is limited to the size of the inner arrays, which the loops here and in
    // hashRouting index by it.
    keep (k.numInner, std::clamp (effect.innerKeyCount(), 0, InsertKeys::maxInner));
    for (int j = 0; j < k.numInner; ++j)
    {
        // An inner main key names the composite's own key with 1 (no source of its own); an
        // inner extra source of 1 is the first Audio channel.
        const int32_t main = effect.innerKeySource (j);
        keep (k.innerMain[(size_t) j], main >= 2 ? main : 0);
        for (int e = 0; e < InsertKeys::numExtra; ++e)
        {
            const int32_t extra = effect.innerExtraKeySource (j, e);
            keep (k.innerExtras[(size_t) j][(size_t) e], extra >= 1 ? extra : 0);
        }
    }
}

void EngineChannel::readRouting (Routing& r) const noexcept
{
    keep (r.type, type.load (std::memory_order_relaxed));
    keep (r.index, index.load (std::memory_order_relaxed));
    keep (r.inputId, inputId.load (std::memory_order_relaxed));
    keep (r.outputId, outputId.load (std::memory_order_relaxed));
    for (size_t k = 0; k < r.extraInputs.size(); ++k)
        keep (r.extraInputs[k], extraInputs[k].load (std::memory_order_relaxed));
    for (size_t k = 0; k < r.extraOutputs.size(); ++k)
        keep (r.extraOutputs[k], extraOutputs[k].load (std::memory_order_relaxed));
    for (size_t k = 0; k < r.sendTarget.size(); ++k)
        keep (r.sendTarget[k], sendTarget[k].load (std::memory_order_relaxed));
    for (size_t k = 0; k < (size_t) numInserts; ++k)
    {
        auto& keys = r.inserts[k];
        // Acquire pairs with the exchange in setInsert, so what was written to the effect before
        // it was put in the slot is visible when its keys are read. An empty slot keeps its old
        // keys, which count for nothing while effect is null.
        keep (keys.effect, inserts[k].load (std::memory_order_acquire));
        if (keys.effect != nullptr)
            readInsertKeys (*keys.effect, keys);
    }
    keep (r.hpfKey, filterKeyOf (hpfSc));
    keep (r.lpfKey, filterKeyOf (lpfSc));
}

// The order of the values matters, and the inner count goes in ahead of its entries. Different
// routings can share a hash, so equality is certain only through sameRouting.
uint64_t EngineChannel::hashRouting (const Routing& r) noexcept
{
    uint64_t h = 1469598103934665603ull; // FNV-1a over the 32-bit values
    auto add = [&h] (int32_t v)
    { h = (h ^ (uint32_t) v) * 1099511628211ull; };
    add (r.type);
    add (r.index);
    add (r.inputId);
    add (r.outputId);
    for (const int32_t v : r.extraInputs)
        add (v);
    for (const int32_t v : r.extraOutputs)
        add (v);
    for (const int32_t v : r.sendTarget)
        add (v);
    // Keys by what they read, not by which effect holds them: replacing an effect with one
    // keyed the same way changes nothing the order depends on.
    for (const auto& k : r.inserts)
    {
        if (k.effect == nullptr)
        {
            // The marker of an empty slot differs from the 0 or 1 that starts a filled one.
            add (-3);
            continue;
        }
        add (k.hasKeyParam ? 1 : 0);
        if (k.hasKeyParam)
        {
            add (k.main);
            for (const int32_t v : k.extras)
                add (v);
        }
        add (k.numInner);
        for (int j = 0; j < k.numInner; ++j)
        {
            add (k.innerMain[(size_t) j]);
            for (const int32_t v : k.innerExtras[(size_t) j])
                add (v);
        }
    }
    add (r.hpfKey);
    add (r.lpfKey);
    // Zero is never returned, which leaves it free as a value that no routing has.
    return h != 0 ? h : 1;
}

bool EngineChannel::sameRouting (const Routing& a, const Routing& b) noexcept
{
    if (a.type != b.type || a.index != b.index || a.inputId != b.inputId || a.outputId != b.outputId || a.extraInputs != b.extraInputs
        || a.extraOutputs != b.extraOutputs || a.sendTarget != b.sendTarget || a.hpfKey != b.hpfKey || a.lpfKey != b.lpfKey)
        return false;
    for (size_t k = 0; k < (size_t) numInserts; ++k)
        if (! sameInsertKeys (a.inserts[k], b.inserts[k]))
            return false;
    return true;
}

// Effects are compared only by whether the slot is filled, and keys only where they are valid, so
// leftover values make no difference.
bool EngineChannel::sameInsertKeys (const InsertKeys& x, const InsertKeys& y) noexcept
{
    if ((x.effect == nullptr) != (y.effect == nullptr))
        return false;
    if (x.effect == nullptr)
        return true;
    if (x.hasKeyParam != y.hasKeyParam || x.numInner != y.numInner)
        return false;
    if (x.hasKeyParam && (x.main != y.main || x.extras != y.extras))
        return false;
    for (size_t j = 0; j < (size_t) std::clamp (x.numInner, 0, InsertKeys::maxInner); ++j)
        if (x.innerMain[j] != y.innerMain[j] || x.innerExtras[j] != y.innerExtras[j])
            return false;
    return true;
}

// Has to run before the block's input stage and channel chain, which read block and blockInserts.
// Bypass affects only blockInserts: a bypassed effect stays in the routing with its keys, so
// toggling bypass leaves the hash unchanged.
uint64_t EngineChannel::takeBlockRouting() noexcept
{
    readRouting (block);
    for (size_t k = 0; k < (size_t) numInserts; ++k)
        keep (blockInserts[k], insertBypassed[k].load (std::memory_order_relaxed) ? nullptr : block.inserts[k].effect);
    return hashRouting (block);
}

void EngineChannel::setPanMatrix (float ll, float rl, float lr, float rr) noexcept
{
    // All matrices get the same values, so the gains do not depend on which one panMatrixIndex
    // selects.
    for (auto& m : panMatrix)
    {
        m[0].store (ll);
        m[1].store (rl);
        m[2].store (lr);
        m[3].store (rr);
    }
}

// Swaps the slot's pointer and returns the old effect without deleting it. The caller must keep
// that effect alive for now, because blockInserts and prevInserts may still hold it and the chain
// runs it once more to fade it out. A slot out of range stores nothing and returns null, just as
// an empty slot does.
InsertEffect* EngineChannel::setInsert (int slot, InsertEffect* effect) noexcept
{
    if (slot < 0 || slot >= numInserts)
        return nullptr;
    return inserts[(size_t) slot].exchange (effect);
}
