// Services of other subsystems that the callback calls. Each function keeps
// the contract the callback relies on (which bus it fills, what it leaves
// alone) with the least behaviour that lets a block render; the subsystem
// that owns the service replaces the body. Audio thread; nothing here
// allocates or blocks.

#include "engine/AudioEngine.h"

#include "effects/core/InsertEffect.h"
#include "engine/RoomBridge.h"

#include <algorithm>
#include <cmath>

// Pad voices: the pads bus is zeroed by the callback; no voices play yet.
void AudioEngine::renderPadVoices (int) noexcept {}

// Room pull: the participants' blocks come from the online client through the
// room bridge. Network audio is untrusted: non-finite samples become 0 where
// they land in the participant buses, so they never reach a channel or the sum.
void AudioEngine::pullRoom (int n) noexcept
{
    auto& bridge = RoomBridge::get();
    const auto pull = bridge.pull.load();
    if (pull == nullptr || roomScratch.size() < (size_t) (2 * n) || roomBuses.getNumSamples() < n)
    {
        if (roomPulled)
        {
            roomBuses.clear();
            roomPulled = false;
        }
        return;
    }

    void* context = bridge.context.load();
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
    if (push == nullptr || roomSendBus.getNumSamples() < n || roomScratch.size() < (size_t) (2 * n))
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
    push (bridge.context.load(), roomScratch.data(), n, sampleRate);
}

// Media input: no player stream yet; the media bus stays silent.
void AudioEngine::readMediaInput (int) noexcept
{
    mediaBus.clear();
    mediaPeakL.store (0.0f, std::memory_order_relaxed);
    mediaPeakR.store (0.0f, std::memory_order_relaxed);
}

// Captured applications: the cross-device readers fill pair k of appBus. Until
// they exist the pairs stay silent. Capture audio crosses a device boundary,
// so whatever lands in appBus is cleaned of non-finite samples.
void AudioEngine::readCapturedApplications (int n) noexcept
{
    for (int k = 0; k < numAppReaders; ++k)
    {
        if (appReaderHashes[(size_t) k].load (std::memory_order_relaxed) == 0)
            continue;
        float* l = appBus.getWritePointer (2 * k);
        float* r = appBus.getWritePointer (2 * k + 1);
        juce::FloatVectorOperations::clear (l, n);
        juce::FloatVectorOperations::clear (r, n);
        sanitiseNonFinite (l, n);
        sanitiseNonFinite (r, n);
    }
}

// Scene fade: the fade gain stays at unity until scene recall drives it.
void AudioEngine::applySceneFade (float* const*, int, int) noexcept {}

// Pad capture: no pad recording yet.
void AudioEngine::capturePads (int) noexcept {}

// Retrospective ring and recording taps: nothing records yet.
void AudioEngine::feedRecorderTaps (int) noexcept {}

// Output-router sinks: sinkBus is written by the output stage; no extra
// devices take it yet.
void AudioEngine::feedOutputRouterSinks (int) noexcept {}

// Ring-outs of removed effects: deferred deletion is not part of this engine yet.
void AudioEngine::processRemovedEffects (float* const*, int, int) noexcept {}

// Monitor copy: the copy goes to the installed meter-suite analyser. The tempo
// analysis of the monitor copy is not part of this engine yet.
void AudioEngine::runMonitor (const float* left, const float* right, bool monoFold, int n) noexcept
{
    auto* effect = monitorEffectLive.load (std::memory_order_acquire);
    if (effect == nullptr || monitorL.size() < (size_t) n || monitorR.size() < (size_t) n)
        return;
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        monitorL[(size_t) i] = monoFold ? (l + r) * 0.5f : l;
        monitorR[(size_t) i] = monoFold ? (l + r) * 0.5f : r;
    }
    effect->process (monitorL.data(), monitorR.data(), n);
}
