#pragma once

// CrossDeviceFifo: a stereo ring that carries audio from one device's thread
// to another device's thread when the two run on different clocks.
//
// Exactly one writer thread and one reader thread, no lock. The writer stores
// frames and then publishes `written` (release); the reader loads `written`
// once per call (acquire) and only reads frames below it. The reader converts
// from the writer's rate (`sourceRate`) to its own with a windowed-sinc
// Resampler bank, keeps about target = max(3 n, 1024) frames buffered by
// nudging its speed by at most +-0.4 %, plays silence until enough audio is
// buffered, and restarts cleanly after an underrun, an overrun or a restart of
// the writer (a change of `generation`).
//
// The ring is allocated and zeroed at construction and never resized; write
// and read allocate nothing, take no lock and call no system service.

#include <atomic>
#include <cstdint>
#include <vector>

class CrossDeviceFifo
{
public:
    static constexpr int ringFrames = 32768;
    static constexpr uint64_t ringMask = (uint64_t) ringFrames - 1;
    /** A fill above this (or below 0) makes the reader jump back to target. */
    static constexpr int maxFillFrames = 24576;
    /** The reader never buffers less than this. */
    static constexpr int minTargetFrames = 1024;
    /** Largest relative speed correction of the drift control. */
    static constexpr double maxSpeedCorrection = 0.004;

    CrossDeviceFifo();

    CrossDeviceFifo (const CrossDeviceFifo&) = delete;
    CrossDeviceFifo& operator= (const CrossDeviceFifo&) = delete;

    /** Writer thread. Stores numFrames frames of interleaved samples with
        numChannels channels: a mono source feeds left and right alike,
        otherwise the first two channels are taken; 0 or fewer channels write
        nothing. Never waits; overwrites the oldest audio. */
    void write (const float* interleaved, int numFrames, int numChannels) noexcept;

    /** Reader thread. Fills numFrames frames of left and right (both required)
        resampled from sourceRate to readerRateHz; silence where it has nothing
        to play. A reader rate of 0 or less counts as 1. */
    void read (float* left, float* right, int numFrames, double readerRateHz) noexcept;

    /** Owner: a new writer run at rateHz begins (stores the rate, then bumps
        the generation so the reader starts over). */
    void restartWriter (double rateHz) noexcept;

    /** Reading speed in source frames per output frame for a fill and a
        target (in frames) at ratio = sourceRate / readerRate: proportional
        drift control of 2e-6 per frame of error, limited to +-0.4 %. */
    static double readingSpeed (double fillFrames, double targetFrames, double ratio) noexcept;

    /** Reader thread (or a test that owns both sides): the reader's absolute
        position in written frames and whether it is playing. */
    double readPosition() const noexcept { return readPos; }
    bool isReading() const noexcept { return reading; }

    /** Free for the owner (application capture keeps the captured
        application's id here). The owner sets it on the message thread while
        the reader's thread reads it every block, so it is an atomic. */
    std::atomic<int32_t> sourceId { 0 };
    /** Total frames ever written; frame f lives in slot f mod ringFrames. */
    std::atomic<uint64_t> written { 0 };
    /** Rate of the written frames; set by the owner when the writer starts. */
    std::atomic<double> sourceRate { 48000.0 };
    /** Incremented by the owner whenever the writer (re)starts. */
    std::atomic<int32_t> generation { 0 };

private:
    std::vector<float> ring; // ringFrames interleaved (left, right) frames

    // Reader state (reader thread only).
    double readPos = 0.0;
    uint64_t restartMark = 0;
    bool reading = false;
    int32_t seenGeneration = 0;
};
