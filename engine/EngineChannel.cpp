/*
 * Sets a channel's starting state and gives access to its routing, pan gains and insert slots.
 * Shared settings are atomics that are loaded or stored one by one, so a group of them can be seen
 * half updated. readRouting copies the routing into a plain struct, and hashRouting reduces such a
 * copy to one number for cheap comparison.
 */
#include "engine/EngineChannel.h"

EngineChannel::EngineChannel()
{
    for (auto& v : extraOutputs)
        v.store (0);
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
    // Identity: each side passes at unity with no crossfeed.
    setPanMatrix (1.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < (size_t) numInserts; ++i)
    {
        inserts[i].store (nullptr);
        insertBypassed[i].store (false);
    }

    inputDelayRingL.assign ((size_t) inputDelayRingLength, 0.0f);
    inputDelayRingR.assign ((size_t) inputDelayRingLength, 0.0f);
    // One block of memory holds the rings of all sends, sendRingLength samples for each.
    sendRingL.assign ((size_t) (numSends * sendRingLength), 0.0f);
    sendRingR.assign ((size_t) (numSends * sendRingLength), 0.0f);
    pdcRingL.assign ((size_t) pdcRingLength, 0.0f);
    pdcRingR.assign ((size_t) pdcRingLength, 0.0f);
}

EngineChannel::Routing EngineChannel::readRouting() const noexcept
{
    Routing r;
    r.type = type.load (std::memory_order_relaxed);
    r.index = index.load (std::memory_order_relaxed);
    r.inputId = inputId.load (std::memory_order_relaxed);
    r.outputId = outputId.load (std::memory_order_relaxed);
    for (size_t k = 0; k < r.extraInputs.size(); ++k)
        r.extraInputs[k] = extraInputs[k].load (std::memory_order_relaxed);
    for (size_t k = 0; k < r.extraOutputs.size(); ++k)
        r.extraOutputs[k] = extraOutputs[k].load (std::memory_order_relaxed);
    for (size_t k = 0; k < r.sendTarget.size(); ++k)
        r.sendTarget[k] = sendTarget[k].load (std::memory_order_relaxed);
    return r;
}

uint64_t EngineChannel::hashRouting (const Routing& r) noexcept
{
    uint64_t h = 1469598103934665603ull; // FNV-1a over the 32-bit values
    // The cast to unsigned stops a negative id from spreading its sign into the upper 32 bits: -1
    // enters as 0xffffffff.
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
    // 0 is never returned, which leaves it free as a "no hash" value.
    return h != 0 ? h : 1;
}

void EngineChannel::setPanMatrix (float ll, float rl, float lr, float rr) noexcept
{
    for (auto& m : panMatrix)
    {
        m[0].store (ll);
        m[1].store (rl);
        m[2].store (lr);
        m[3].store (rr);
    }
}

InsertEffect* EngineChannel::setInsert (int slot, InsertEffect* effect) noexcept
{
    if (slot < 0 || slot >= numInserts)
        return nullptr;
    // The previous effect goes back to the caller and nothing is deleted here. An empty slot and
    // an invalid slot number both give nullptr, so the result alone does not tell whether the
    // effect was stored.
    return inserts[(size_t) slot].exchange (effect);
}
