// Audio that enters the engine from outside the device: room participants
// through the room bridge (pull, and the room send pushed back), and captured
// applications through their cross-device readers. Both come from other
// processes or devices, so non-finite samples are replaced by 0 where the
// audio first lands in an engine bus. Audio thread; no allocation.

#include "engine/core/AudioEngine.h"

#include "engine/core/RoomBridge.h"

#include <algorithm>
#include <cmath>

// Room pull: the participants' blocks come from the online client through the
// room bridge. Network audio is untrusted: non-finite samples become 0 where
// they land in the participant buses, so they never reach a channel or the sum.
void AudioEngine::pullRoom (int n) noexcept
{
    // Hook and context are loaded once for the whole step: the client clears
    // them at shutdown and goes away only after a lock round trip, which waits
    // for this block (the callback holds the engine lock throughout).
    auto& bridge = RoomBridge::get();
    const auto pull = bridge.pull.load();
    void* const context = bridge.context.load();
    if (pull == nullptr || context == nullptr || roomScratch.size() < (size_t) (2 * n) || roomBuses.getNumSamples() < n)
    {
        if (roomPulled)
        {
            roomBuses.clear();
            roomPulled = false;
        }
        return;
    }

    float* sumL = roomBuses.getWritePointer (32);
    float* sumR = roomBuses.getWritePointer (33);
    juce::FloatVectorOperations::clear (sumL, n);
    juce::FloatVectorOperations::clear (sumR, n);

    for (int k = 0; k < RoomBridge::maxParticipants; ++k)
    {
        float* l = roomBuses.getWritePointer (2 * k);
        float* r = roomBuses.getWritePointer (2 * k + 1);
        float g = bridge.peerGain[(size_t) k].load (std::memory_order_relaxed);
        if (! std::isfinite (g))
            g = 0.0f;
        const float prev = peerGainApplied[(size_t) k];
        peerGainApplied[(size_t) k] = g;

        if (! pull (context, k, roomScratch.data(), n, sampleRate))
        {
            juce::FloatVectorOperations::clear (l, n);
            juce::FloatVectorOperations::clear (r, n);
            continue;
        }

        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const float gi = prev == g ? g : prev + (float) (i + 1) * (g - prev) / (float) std::max (n, 1);
            float xl = roomScratch[(size_t) (2 * i)];
            float xr = roomScratch[(size_t) (2 * i + 1)];
            if (! std::isfinite (xl))
                xl = 0.0f;
            if (! std::isfinite (xr))
                xr = 0.0f;
            l[i] = xl * gi;
            r[i] = xr * gi;
            sumL[i] += l[i];
            sumR[i] += r[i];
            peak = std::max ({ peak, std::abs (l[i]), std::abs (r[i]) });
        }
        if (peak > bridge.peerLevel[(size_t) k].load (std::memory_order_relaxed))
            bridge.peerLevel[(size_t) k].store (peak, std::memory_order_relaxed);
    }
    roomPulled = true;
}

// Room push: hands the room send bus to the online client, interleaved.
void AudioEngine::pushRoom (int n) noexcept
{
    auto& bridge = RoomBridge::get();
    const auto push = bridge.push.load();
    void* const context = bridge.context.load();
    if (push == nullptr || context == nullptr || roomSendBus.getNumSamples() < n || roomScratch.size() < (size_t) (2 * n))
        return;
    const float* l = roomSendBus.getReadPointer (0);
    const float* r = roomSendBus.getReadPointer (1);
    const bool silent = ! roomTouched;
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float xl = silent ? 0.0f : l[i];
        const float xr = silent ? 0.0f : r[i];
        roomScratch[(size_t) (2 * i)] = xl;
        roomScratch[(size_t) (2 * i + 1)] = xr;
        peak = std::max ({ peak, std::abs (xl), std::abs (xr) });
    }
    if (peak > bridge.sendLevel.load (std::memory_order_relaxed))
        bridge.sendLevel.store (peak, std::memory_order_relaxed);
    push (context, roomScratch.data(), n, sampleRate);
}

// Captured applications: each reader in use fills pair k of appBus from its
// capture device's ring. Capture audio crosses a device boundary, so whatever
// lands in appBus is cleaned of non-finite samples.
void AudioEngine::readCapturedApplications (int n) noexcept
{
    for (int k = 0; k < numAppReaders; ++k)
    {
        auto& reader = appReaders[(size_t) k];
        if (reader.sourceId.load (std::memory_order_acquire) == 0)
            continue;
        float* l = appBus.getWritePointer (2 * k);
        float* r = appBus.getWritePointer (2 * k + 1);
        reader.read (l, r, n, sampleRate);
        sanitiseNonFinite (l, n);
        sanitiseNonFinite (r, n);
    }
}
