#pragma once

// Per-application audio capture. Where the host system can tap one
// application's output, a backend builds an AppCaptureTap that hands every
// input block to a lock-free deliver function (the engine reader's writer).
// The buffer handling of a tap's input callback is independent of the system
// and lives here, tested with synthetic buffers. On Linux the backend runs on
// a PipeWire sound server (AppCapturePipeWire.cpp); without one it reports
// plainly that capture needs it.

#include <cstdint>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace platform
{
/** One input block as the capture device hands it over: one interleaved
    buffer, or one buffer per channel. */
struct CaptureBufferList
{
    struct Buffer
    {
        uint32_t numberChannels = 0;
        uint32_t dataByteSize = 0;
        const void* data = nullptr;
    };

    uint32_t numberBuffers = 0;
    const Buffer* buffers = nullptr;
};

class AppCaptureTap
{
public:
    /** Receives interleaved float frames; runs on the capture device's
        real-time thread, so it must not block. */
    using Deliver = void (*) (void* user, const float* interleaved, int frames, int channels);

    static constexpr size_t scratchFloats = 32768;

    AppCaptureTap (Deliver deliverIn, void* userIn);
    virtual ~AppCaptureTap() = default;

    /** Mutes or unmutes the application while the capture runs on, without a gap in what is
        delivered; false where this tap cannot (the capture is then made afresh). Message thread. */
    virtual bool switchMute (bool mute)
    {
        juce::ignoreUnused (mute);
        return false;
    }

    /** The input callback's body: interleaves one- or two-buffer blocks and
        delivers them. Real-time safe; always returns 0 (success). */
    int handleInput (const CaptureBufferList* input) noexcept;

    /** Rate of the delivered frames, known once the tap runs. */
    double sampleRate = 48000.0;
    Deliver deliver = nullptr;
    void* user = nullptr;
    std::vector<float> scratch;
};

/** One application that plays audio: its stable key, its display name and the
    system's objects of its streams (sorted ascending), which a capture taps. */
struct RunningApp
{
    juce::String key, name;
    std::vector<uint32_t> processes;
};

class AppCaptureBackend
{
public:
    virtual ~AppCaptureBackend() = default;

    /** False where the system cannot capture single applications. */
    virtual bool isSupported() const = 0;
    /** The plain sentence shown when isSupported() is false. */
    virtual juce::String unsupportedReason() const = 0;

    /** The applications that play now, one record per key; empty where isSupported() is
        false. Called on the lister thread only. */
    virtual std::vector<RunningApp> listApplications() { return {}; }

    /** True once the connection to the sound server is gone for good (the server quit). */
    virtual bool lost() const { return false; }

    /** Starts capturing the given stream objects of one application; with mute the
        application is heard only through the capture. The tap's sampleRate is the rate of
        the frames it delivers. Null with error set on failure. Message thread. */
    virtual std::unique_ptr<AppCaptureTap> startCapture (const std::vector<uint32_t>& processes, bool mute,
                                                         AppCaptureTap::Deliver deliver, void* user, juce::String& error) = 0;
};

/** The backend of this system: PipeWire while a PipeWire server answers; it says capture
    needs one while none does. A server that starts (or starts again) later is found by the
    listing: a connection is tried from the lister thread at most every few seconds, so the
    message thread never waits for one. */
std::unique_ptr<AppCaptureBackend> createAppCaptureBackend();
/** The same over another way of connecting (a test seam). */
std::unique_ptr<AppCaptureBackend> createReconnectingBackend (std::function<std::unique_ptr<AppCaptureBackend>()> connect);

/** How long the lister waits after a failed connection before it tries again. */
inline constexpr int appCaptureReconnectMs = 3000;
/** A PipeWire backend connected to the session's server, or null when none answers. */
std::unique_ptr<AppCaptureBackend> createPipeWireCaptureBackend();
/** The backend that captures nothing and says why. */
std::unique_ptr<AppCaptureBackend> createUnsupportedAppCaptureBackend();

inline constexpr const char* appCaptureUnsupportedText = "Capturing single applications needs a PipeWire sound server.";
} // namespace platform
