#pragma once

// Per-application audio capture. Where the host system can tap one
// application's output, a backend builds an AppCaptureTap that hands every
// input block to a lock-free deliver function (the engine reader's writer).
// The buffer handling of a tap's input callback is independent of the system
// and lives here, tested with synthetic buffers; on Linux there is no
// per-application tap, so the backend reports that plainly.

#include <cstdint>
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

    /** The input callback's body: interleaves one- or two-buffer blocks and
        delivers them. Real-time safe; always returns 0 (success). */
    int handleInput (const CaptureBufferList* input) noexcept;

    uint32_t tapId = 0;
    uint32_t aggregateDeviceId = 0;
    Deliver deliver = nullptr;
    void* user = nullptr;
    std::vector<float> scratch;
};

class AppCaptureBackend
{
public:
    virtual ~AppCaptureBackend() = default;

    /** False where the system cannot capture single applications. */
    virtual bool isSupported() const = 0;
    /** The plain sentence shown when isSupported() is false. */
    virtual juce::String unsupportedReason() const = 0;
    /** Starts capturing one application (by process id); null with error set on failure. */
    virtual std::unique_ptr<AppCaptureTap> startCapture (int processId, AppCaptureTap::Deliver deliver, void* user,
                                                         juce::String& error) = 0;
    /** The capture device's nominal rate, or fallback when it cannot be read. */
    virtual double nominalSampleRate (uint32_t deviceId, double fallback) const = 0;

    /** One application that plays audio: its process, its stable key and its display name. */
    struct AudioApplication
    {
        int processId = 0;
        juce::String key, name;
    };
    /** The applications that can be captured now; empty where isSupported() is false. */
    virtual std::vector<AudioApplication> listApplications() const { return {}; }
};

/** The backend of this system. */
std::unique_ptr<AppCaptureBackend> createAppCaptureBackend();

inline constexpr const char* appCaptureUnsupportedText = "Capturing single applications is not supported on this system.";
} // namespace platform
