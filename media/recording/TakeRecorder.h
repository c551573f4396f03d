#pragma once

// The take recorder: while the mixer runs, every armed channel is copied by
// the audio thread into a ring of its own (a RecordTap of the engine) and
// drained here, on the message thread, into WAV files: one file per channel
// or one file holding their sum. Without an armed-channel list or taps, a
// take reads the retrospective ring instead (one WAV of its source).
//
// There is no writer thread: each ring holds six seconds, and a drain that
// falls further behind skips ahead (the take goes on, reported with a lost
// gap). A drain re-reads the ring's count after its copy, so frames the
// audio thread overwrote while they were copied are dropped, never written.
//
// No take is lost: a writer or stream failure (a full disk) ends the take at
// once with a header that matches the frames on disk; at most once a second
// a drain that wrote frames rewrites the headers and flushes the streams, so
// a killed program leaves files that open with nearly all of the take; a
// take stops by itself below 20 GiB free and at the maximum record time.
//
// What the user sees goes out through Listener; the window turns it into its
// status line, boxes and keys. Free space and clocks are injectable.
// Message thread only (the engine's audio thread touches only the rings).

#include "engine/record/RecordTaps.h"
#include "engine/record/RetroRecorder.h"
#include "media/recording/TakeFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AudioEngine;

namespace Recording
{
/** An armed channel: its display name and its record-source code. */
struct TakeChannel
{
    juce::String label;
    int code = 0;
};

/** The engine's tap table, by reference. */
struct TapTable
{
    RecordTap* taps = nullptr;
    int size = 0;
    std::atomic<int32_t>* count = nullptr;
    std::atomic<double>* sampleRate = nullptr;

    static TapTable of (AudioEngine& engine);
    bool valid() const noexcept { return taps != nullptr && size > 0 && count != nullptr && sampleRate != nullptr; }

    /** Takes every ring out of the table (count first) and frees each 3000 ms later on the
        message thread, long after a block that still writes it has ended. */
    void stop() const;
};

/** Frames a tap ring holds at a rate: six seconds and one frame. */
int tapRingFrames (double rateHz) noexcept;

/** Copies the frames after position from the retrospective ring into buffer (at most its
    length), moving position on; gap is set when frames were lost (the reader fell behind, or
    the ring was made anew, or the writer overtook the copy). Returns the frames copied. */
int readRetroRing (RetroRecorder& recorder, int64_t& position, juce::AudioBuffer<float>& buffer, bool& gap);

class TakeRecorder
{
public:
    static constexpr int maxChannels = 64;
    static constexpr int readFrames = 16384;
    static constexpr int stepsPerDrain = 8;
    /** Frames next to the writer that are never trusted: more than the engine's largest
        block (twice a 4096-frame buffer), which the audio thread may be writing unpublished. */
    static constexpr int ringMarginFrames = 16384;
    static constexpr juce::uint32 diskCheckMs = 2000, flushMs = 1000;
    static constexpr int samplesPerPeak = 256;

    /** What the recorder reaches of the mixer; any member may be empty. */
    struct Env
    {
        RetroRecorder* retro = nullptr;
        TapTable taps;
        std::function<juce::File()> folder;
        std::function<std::vector<TakeChannel>()> armedChannels;
        std::function<bool()> multitrack;
        std::function<void()> holdRetroRing, releaseRetroRing;
        std::function<double()> maxRecordSeconds;
        std::function<TakeFormat()> format;
        /** Free bytes of the volume of a file (0 unknown); by default the volume's own. */
        std::function<int64_t (const juce::File&)> freeBytes;
        std::function<juce::uint32()> nowMs;
        std::function<juce::Time()> now;
    };

    /** What the window shows. Defaults do nothing. */
    struct Listener
    {
        virtual ~Listener() = default;
        /** A status line; announce false for the quiet refresh of the time left. */
        virtual void takeStatus (const juce::String& text, bool announce) = 0;
        /** A box: warning (or information) icon, title, text, button "OK". */
        virtual void takeBox (bool warning, const juce::String& title, const juce::String& text) = 0;
        /** The take began (true) or ended (false): REC lit or dark. */
        virtual void takeRunning (bool) {}
        /** The overview restarted (empty) or grew. */
        virtual void takeWave (bool reset) { juce::ignoreUnused (reset); }
        /** A finished take: its first file and every file to convert. */
        virtual void takeFinished (const juce::File& first, const std::vector<juce::File>& files) { juce::ignoreUnused (first, files); }
    };

    TakeRecorder (Env env, Listener& listener);
    ~TakeRecorder();

    void start();
    void pump();
    void finish();

    bool recording() const noexcept { return takesRecording; }
    double seconds() const noexcept { return takeSeconds; }
    double sampleRate() const noexcept { return takeSampleRate; }
    const juce::File& firstFile() const noexcept { return takeFile; }
    const std::vector<juce::String>& paths() const noexcept { return takePaths; }
    bool gap() const noexcept { return gapLost; }
    const std::vector<int8_t>& peaks() const noexcept { return takePeaks; }
    int64_t waveFrames() const noexcept { return takeWaveFrames; }

    /** The time left for free bytes, at the take's rate and format. */
    juce::String remainingText (int64_t freeBytes) const;

    /** A test seam: the drain's copy of ring i has ended, before the count is read again. */
    std::function<void (int channel)> afterCopy;
    /** A test seam: true makes the start fail at file index (after the files before it). */
    std::function<bool (int index)> refuseFile;

private:
    void refuse();
    void pumpStep (bool finishing);
    bool startFallback (const juce::File& folder, const juce::String& stem, int64_t free);
    bool startArmed (const juce::File& folder, const juce::String& stem, int64_t free);
    void drainArmed (bool finishing);
    void drainFallback (bool finishing);
    bool write (juce::AudioFormatWriter& writer, juce::FileOutputStream* stream, const float* const* channels, int n);
    void flushIfDue();
    bool openFile (const juce::File& wanted, int bits);
    void addTakePeaks (const juce::AudioBuffer<float>& buffer, int n);
    void deleteMadeFiles();
    juce::uint32 nowMs() const;
    int64_t freeOf (const juce::File& file) const;
    TakeFormat format() const;

    Env env;
    Listener& listener;

    bool takesRecording = false;
    std::vector<TakeChannel> takeChannels;
    std::vector<std::unique_ptr<juce::AudioFormatWriter>> takeWriters;
    std::unique_ptr<juce::AudioFormatWriter> retroWriter;
    /** The writers' streams (owned by them), read for failures. */
    std::vector<juce::FileOutputStream*> takeStreams;
    juce::FileOutputStream* retroStream = nullptr;
    std::vector<juce::String> takePaths;
    std::vector<int64_t> readPositions;
    juce::AudioBuffer<float> mixBuffer, readBuffer { 2, readFrames };
    bool oneFilePerChannel = false;
    juce::File takeFile;
    double takeSampleRate = 0.0;
    double takeSeconds = 0.0;
    int64_t retroReadPosition = 0;
    bool gapLost = false, diskLow = false, maxTimeReached = false, writeFailed = false;
    bool wroteSinceFlush = false;
    juce::uint32 lastDiskCheckMs = 0, lastFlushMs = 0;
    /** Rings published by this take, to find "another ring in my slot". */
    std::vector<TapRing*> publishedRings;

    std::vector<int8_t> takePeaks;
    int64_t takeWaveFrames = 0;
    float peakMin = 1.0f, peakMax = -1.0f;
    int peakCount = 0;
};
} // namespace Recording
