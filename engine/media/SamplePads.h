#pragma once

// SamplePads: the one sample-pad kit of the program, held by the engine
// (AudioEngine::pads). 64 pads, each with its sample, its playing settings
// and the voice the audio thread plays it with, plus the kit-wide level, stop
// and MIDI settings and the record-into-a-pad state.
//
// Threads:
//  - message thread: every setting, sample publication, starting and
//    finishing a pad recording;
//  - MIDI input thread: `trigger`, `stopAll` and the learn fields;
//  - audio thread (AudioEngine::renderPadVoices, AudioEngine::capturePads):
//    reads the settings once per block, takes `trigger` and `stopAll` by
//    exchange, owns the voice state and `masterGainCurrent`, writes
//    `playing`, `peak`, `recWritten` and moves `recState` from 1 or 2 to 3.
// Every field another thread reads is a single atomic word. A published
// sample stays alive (through `owner` and then `retiredSamples`) for 2500 ms
// after it was replaced, far longer than the block that may still read it.
// The recording buffers are resized only while `recState` is neither 1 nor
// 2, so the audio thread never sees them move.

#include "effects/core/InsertEffect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** The decoded audio of one pad: made whole, never changed afterwards. */
struct PadSample
{
    PadSample() noexcept : id (nextId()) {}

    std::vector<float> left;
    /** A copy of left for a one-channel file; an empty right plays left. */
    std::vector<float> right;
    double sampleRate = 48000.0; // Hz
    int32_t length = 0; // frames
    /** 0.891 / peak, at most 100; 1 for a near-silent sample. */
    float normGain = 1.0f;
    /** Serial number: a new sample always has a new id (the first is 1). */
    uint64_t id = 0;

    static uint64_t nextId() noexcept
    {
        static std::atomic<uint64_t> counter { 0 };
        return counter.fetch_add (1) + 1;
    }
};

/** One pad slot: its settings, its sample and the voice that plays it. */
struct PadVoice
{
    // ---- settings (message thread; trigger also the MIDI thread) ---------------------------
    /** The sample the voice plays next; null = empty pad. Kept alive by owner. */
    std::atomic<const PadSample*> sample { nullptr };
    /** 10^(gain / 20), 0 at or below -95.9 dB. */
    std::atomic<float> gainLinear { 1.0f };
    /** Start and end of the played range, fractions of the sample length. */
    std::atomic<float> start { 0.0f };
    std::atomic<float> end { 1.0f };
    /** Level of a pending trigger (above 0); the audio thread exchanges it with 0. */
    std::atomic<float> trigger { 0.0f };
    /** 1 while the pad sounds (audio thread, relaxed; the views read it). */
    std::atomic<uint8_t> playing { 0 };
    std::atomic<int32_t> note { -1 };
    std::atomic<int32_t> cc { -1 };
    /** Choke group: 0 none; a triggered pad of group g fades out the others of g. */
    std::atomic<int32_t> choke { 0 };
    /** Peak of the pad's last block (audio thread, relaxed). */
    std::atomic<float> peak { 0.0f };

    // ---- voice state (audio thread only) -----------------------------------------------------
    const PadSample* voiceSample = nullptr;
    double position = 0.0; // frames of voiceSample
    bool active = false;
    float velocity = 1.0f;
    int64_t framesPlayed = 0;
    std::array<float, 2> lastOut {};
    std::array<float, 2> declick {};
    int32_t declickCount = 0;

    // ---- kit fields (message thread) ---------------------------------------------------------
    std::shared_ptr<const PadSample> owner;
    juce::String name, path;
    float gain = 0.0f; // dB
    int32_t key = 0;
    int32_t colour = -1;
};

class SamplePads
{
public:
    static constexpr int numPads = 64;
    /** Fade-in at the start and fade-out at the end of the played range. */
    static constexpr int rampFrames = 96;
    /** Fade of a voice that is stopped, choked or retriggered. */
    static constexpr int declickFrames = 64;

    /** Record states. */
    static constexpr int32_t recIdle = 0, recRecording = 1, recStopRequested = 2, recStopped = 3;

    SamplePads()
    {
        for (int i = 0; i < numPads; ++i)
            pads[(size_t) i].note.store (36 + i);
    }

    SamplePads (const SamplePads&) = delete;
    SamplePads& operator= (const SamplePads&) = delete;

    std::atomic<bool> normalize { true };
    std::atomic<bool> velocity { true };
    /** Stop every pad at the next block; the audio thread exchanges it with false. */
    std::atomic<bool> stopAll { false };
    juce::String midiPort { "*" };
    int32_t midiChannel = 0;
    /** Rate of the open device, set at every device start (message thread). */
    double sampleRate = 48000.0;
    /** The channels and buses that can be recorded into a pad (record-source codes). */
    std::function<std::vector<KeyOption>()> listRecordSources;

    // ---- recording into a pad ----------------------------------------------------------------
    std::atomic<int32_t> recState { recIdle };
    /** Record-source code of what is being recorded (engine/media/RecordSourceCodes.h). */
    std::atomic<int32_t> recSource { 0 };
    std::atomic<int32_t> recWritten { 0 };
    int32_t recCapacity = 0; // frames of recLeft and recRight
    std::vector<float> recLeft, recRight;
    int32_t recPad = 0;
    /** The source chosen in the pad views: record-source code + 1, 0 = none. */
    int32_t recSourceChoice = 0;

    std::array<PadVoice, numPads> pads;
    std::function<void()> onChange;

    /** Linear master gain the audio thread ramps towards over one block. */
    std::atomic<float> masterGainLinear { 1.0f };
    float masterGain = 0.0f; // dB, -96..+6
    /** Master gain reached by the audio thread (audio thread only). */
    float masterGainCurrent = 1.0f;

    struct RetiredSample
    {
        std::shared_ptr<const PadSample> sample;
        uint32_t stampMs = 0;
    };
    std::vector<RetiredSample> retiredSamples;

    /** How long a replaced sample stays alive after it was replaced. */
    static constexpr uint32_t retireMs = 2500;

    /** Message thread: publishes sample (may be empty) for the slot; the slot's old sample
        joins retiredSamples with the time now. Slots outside 0..63 are ignored. */
    void setSlotSample (int slot, std::shared_ptr<const PadSample> sample);

    /** Message thread (the main timer): frees retired samples older than retireMs; the rest
        keep their order. */
    void purgeRetiredSamples();

    /** Message thread: pads a and b exchange their sample, gains, range, note, cc, choke,
        name, path and colour (atomics by exchange); their computer keys stay with the places.
        Nothing when a equals b or either is outside 0..63; then onChange. The audio thread
        may meet a half-swapped pair for one block, which only mixes their settings. */
    void swapSlots (int a, int b);

    /** The millisecond clock of the retirement times; empty = the framework's monotonic counter. */
    std::function<uint32_t()> clockMs;

    std::array<int32_t, 128> ccLastTime {};
    std::atomic<int32_t> learnIndex { -1 };
    std::atomic<int32_t> stopNote { -1 };
    std::atomic<int32_t> stopCc { -1 };
    std::atomic<int32_t> learnCount { 0 };
};
