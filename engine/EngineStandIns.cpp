// Services of other subsystems that the callback calls. Each function keeps
// the contract the callback relies on (which bus it fills, what it leaves
// alone) with the least behaviour that lets a block render; the subsystem
// that owns the service replaces the body. Audio thread; nothing here
// allocates or blocks.

#include "engine/AudioEngine.h"

#include "effects/core/InsertEffect.h"

#include <algorithm>
#include <cmath>

// Pad voices: the pads bus is zeroed by the callback; no voices play yet.
void AudioEngine::renderPadVoices (int) noexcept {}

// Media input: no player stream yet. The media bus keeps what it holds (zeros
// from device start), and the media peaks stay at 0.
void AudioEngine::readMediaInput (int) noexcept {}

// Scene fade: the fade gain stays at unity until scene recall drives it.
void AudioEngine::applySceneFade (float* const*, int, int) noexcept {}

// Pad capture: no pad recording yet.
void AudioEngine::capturePads (int) noexcept {}

// Retrospective ring and recording taps: nothing records yet.
void AudioEngine::feedRecorderTaps (int) noexcept {}

// Output-router sinks: sinkBus is written by the output stage; no extra
// devices take it yet.
void AudioEngine::feedOutputRouterSinks (int) noexcept {}

// Monitor copy: the copy goes to the installed meter-suite analyser. The tempo
// analysis of the monitor copy is not part of this engine yet.
void AudioEngine::runMonitor (const float* left, const float* right, bool monoFold, int n)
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
