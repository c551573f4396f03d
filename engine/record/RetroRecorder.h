#pragma once

// The retrospective recorder: the last 304 seconds of the mix (or of one
// channel) kept in memory all the time, so a performance can be saved after
// the fact.
//
// Threads: the audio thread loads `ring` once per block and writes into that
// ring only (writeBlock). The message thread (or device start) replaces the
// ring with rebuild(); the old ring is never freed at once but 3000 ms later
// on the message thread, far longer than any block can take, so a block in
// progress always writes into live memory.

#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <mutex>
#include <vector>

class RetroRecorder
{
public:
    struct Ring
    {
        Ring (double rate, int32_t frames);

        double sampleRate;
        int32_t capacity;
        juce::AudioBuffer<float> buffer; // 2 x capacity, not cleared when allocated
        /** Frames written since the ring was built; frame f lives at f % capacity.
            Written by the audio thread only. */
        std::atomic<int64_t> writePos { 0 };
    };

    /** A recorded take the media input can play (AudioEngine::takeSource):
        a stereo buffer at its own rate. Its publisher keeps it alive and
        unchanged while it is published. */
    struct Take
    {
        juce::AudioBuffer<float> buffer;
        double rate = 48000.0; // Hz
    };

    static constexpr double ringSeconds = 304.0;
    static constexpr double saveSeconds = 300.0;
    static constexpr int releaseDelayMs = 3000;

    RetroRecorder() = default;
    ~RetroRecorder();

    /** Frames a ring holds at a rate: ceil (rate x 304). */
    static int32_t capacityFor (double sampleRate) noexcept;

    /** Builds the ring matching enabled and sampleRate (none when disabled or at
        1000 Hz or less) and swaps it in; the old ring is freed 3000 ms later on
        the message thread. Any thread but the audio thread. */
    void rebuild();

    /** Audio thread: copies n frames into the current ring (nothing without one). */
    void writeBlock (const float* left, const float* right, int numFrames) noexcept;

    /** Message thread: copies the most recent frames (at most 300 s) into dest,
        oldest first; returns the frames copied. */
    int copyRecent (juce::AudioBuffer<float>& dest, double maxSeconds = saveSeconds) const;

    /** Rings handed to delayed release and not yet freed (for tests and diagnostics). */
    int pendingReleases() const;

    std::atomic<Ring*> ring { nullptr };
    std::atomic<bool> enabled { true };
    /** 0: Master 1's output; otherwise a channel code or a Sum bus code. */
    std::atomic<int32_t> source { 0 };
    /** Rate for the next ring; set by device start. */
    std::atomic<double> sampleRate { 0.0 };

private:
    void releaseLater (Ring* old);

    /** Retired rings waiting for their grace period. Shared with the delayed
        releases, which may outlive the recorder; whichever comes first, the
        timer or the recorder's destruction (the audio thread has stopped by
        then), frees a ring, and the other finds it gone. */
    struct RetiredRings
    {
        std::mutex lock;
        std::vector<Ring*> rings;
    };
    std::shared_ptr<RetiredRings> retired = std::make_shared<RetiredRings>();
};
