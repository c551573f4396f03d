#pragma once

// Recording taps: the take recorder's copies of armed channels. The recorder
// (message thread) gives each tap a TapRing and a source code and publishes
// them in AudioEngine::taps / tapCount; the audio thread copies the source
// into the ring once per block and advances writeCount; the recorder drains
// behind writeCount.
//
// Ownership: a ring published in a tap belongs to the tap. The recorder takes
// it back with an exchange against null and frees it only after the block
// in progress has ended; whatever is still published when the engine is
// destroyed is freed with the tap.

#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

struct TapRing
{
    /** Stereo ring of L frames; frame f lives at index f mod L. */
    juce::AudioBuffer<float> buffer;
    /** Frames ever written (audio thread); the recorder reads it. */
    std::atomic<int64_t> writeCount { 0 };
};

struct RecordTap
{
    RecordTap() = default;
    ~RecordTap() { delete ring.exchange (nullptr); }

    RecordTap (const RecordTap&) = delete;
    RecordTap& operator= (const RecordTap&) = delete;

    std::atomic<TapRing*> ring { nullptr };
    /** Record-source code (engine/media/RecordSourceCodes.h); 0 or below = none. */
    std::atomic<int32_t> source { 0 };
};
