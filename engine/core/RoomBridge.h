#pragma once

// RoomBridge: the process-wide record through which the online client plugs
// room audio into the engine. The client installs context, push and pull when
// it is created; the main window clears them (atomic exchanges) and waits
// before the engine stops. The hooks run on the audio thread and must not
// block. Audio handed back by pull comes from the network and is cleaned of
// non-finite samples where it lands in the engine's buses.

#include <array>
#include <atomic>

struct RoomBridge
{
    /** push(context, interleaved stereo samples, frames, sample rate). */
    using PushFn = void (*) (void* context, const float* interleaved, int frames, double sampleRate);
    /** pull(context, participant 0..15, interleaved stereo destination, frames, sample rate) -> audio arrived. */
    using PullFn = bool (*) (void* context, int participant, float* interleaved, int frames, double sampleRate);

    static constexpr int maxParticipants = 16;

    std::atomic<void*> context { nullptr };
    std::atomic<PushFn> push { nullptr };
    std::atomic<PullFn> pull { nullptr };
    std::atomic<bool> privateMode { false };
    std::array<std::atomic<float>, maxParticipants> peerGain;
    std::array<std::atomic<float>, maxParticipants> peerLevel;
    std::atomic<float> sendLevel { 0.0f };

    RoomBridge() noexcept
    {
        for (auto& g : peerGain)
            g.store (1.0f);
        for (auto& l : peerLevel)
            l.store (0.0f);
    }

    /** The one record of the process, made on first use. */
    static RoomBridge& get() noexcept
    {
        static RoomBridge bridge;
        return bridge;
    }
};
