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
    setPanMatrix (1.0f, 0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < (size_t) numInserts; ++i)
    {
        inserts[i].store (nullptr);
        insertBypassed[i].store (false);
    }

    inputDelayRingL.assign ((size_t) inputDelayRingLength, 0.0f);
    inputDelayRingR.assign ((size_t) inputDelayRingLength, 0.0f);
    sendRingL.assign ((size_t) (numSends * sendRingLength), 0.0f);
    sendRingR.assign ((size_t) (numSends * sendRingLength), 0.0f);
    pdcRingL.assign ((size_t) pdcRingLength, 0.0f);
    pdcRingR.assign ((size_t) pdcRingLength, 0.0f);
}

namespace
{
/** FNV-1a over the 32-bit routing values, in the order both callers read them. */
struct RoutingHasher
{
    uint64_t h = 1469598103934665603ull;
    void add (int32_t v) noexcept { h = (h ^ (uint32_t) v) * 1099511628211ull; }
    uint64_t result() const noexcept { return h != 0 ? h : 1; }
};
} // namespace

uint64_t EngineChannel::routingHash() const noexcept
{
    RoutingHasher hash;
    hash.add (type.load (std::memory_order_relaxed));
    hash.add (index.load (std::memory_order_relaxed));
    hash.add (inputId.load (std::memory_order_relaxed));
    hash.add (outputId.load (std::memory_order_relaxed));
    for (const auto& e : extraInputs)
        hash.add (e.load (std::memory_order_relaxed));
    for (const auto& e : extraOutputs)
        hash.add (e.load (std::memory_order_relaxed));
    for (const auto& t : sendTarget)
        hash.add (t.load (std::memory_order_relaxed));
    return hash.result();
}

uint64_t EngineChannel::takeBlockRouting() noexcept
{
    RoutingHasher hash;
    hash.add (type.load (std::memory_order_relaxed));
    hash.add (index.load (std::memory_order_relaxed));
    blockInputId = inputId.load (std::memory_order_relaxed);
    hash.add (blockInputId);
    blockOutputId = outputId.load (std::memory_order_relaxed);
    hash.add (blockOutputId);
    for (size_t k = 0; k < extraInputs.size(); ++k)
        hash.add (blockExtraInputs[k] = extraInputs[k].load (std::memory_order_relaxed));
    for (size_t k = 0; k < extraOutputs.size(); ++k)
        hash.add (blockExtraOutputs[k] = extraOutputs[k].load (std::memory_order_relaxed));
    for (size_t k = 0; k < sendTarget.size(); ++k)
        hash.add (blockSendTarget[k] = sendTarget[k].load (std::memory_order_relaxed));
    return hash.result();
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
    return inserts[(size_t) slot].exchange (effect);
}
