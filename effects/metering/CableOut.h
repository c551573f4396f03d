#pragma once

// Cable Out: routed outputs to extra audio devices, shared by device name.
//
// A CableOut::Output carries one stereo signal from the mixer to one extra
// output device through its CrossDeviceFifo (the mixer side writes, the
// device's callback reads, converting rate and absorbing drift). Every output
// routed to the same device name feeds one CableOut::SharedDevice, which opens
// the device once (through platform::outputDeviceProvider()), runs its own
// device callback and sums the outputs registered in its 32 slots. The
// process-wide registry maps names to the shared devices (weak references);
// a shared device closes when its last output leaves.
//
// Users: the Cable Out insert effect ("Output Router", four outputs, see
// createCableOut) and the engine's four output-router routes
// (CableOut::Router).
//
// Threads:
//  - message thread: setDevice, the registry, opening and closing devices,
//    construction and destruction of outputs and routers, state values;
//  - the engine's audio thread or the worker running the effect: the FIFO
//    writes (Output::fifo has exactly one writer), Router::writeOutput;
//  - each shared device's own callback thread: the only reader of each
//    registered output's FIFO.
// The shared device's spin lock is held by its callback for the whole mix and
// by register / removeOutput, so an output is never read after removeOutput
// returns, and leaving a device waits at most for one device callback. The
// callback only tries the lock: while the message thread holds it the device
// plays one block of silence instead of waiting.
// While the room bridge's private mode is set every routed device receives
// silence; the FIFOs keep running so they stay primed.

#include "engine/io/CrossDeviceFifo.h"
#include "engine/media/OutputRouterFeed.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace CableOut
{
class SharedDevice;

/** One routed output. */
class Output
{
public:
    Output() = default;
    /** Leaves the shared device (message thread). */
    ~Output();

    Output (const Output&) = delete;
    Output& operator= (const Output&) = delete;

    /** Routes this output to the named device, opening it when nothing else
        uses it (message thread). An empty name routes nowhere and returns
        true. Returns false, leaving the output routed but not open, when the
        name is not listed, the device cannot be made or opened, or the device
        already feeds 32 outputs. */
    bool setDevice (const juce::String& name);

    /** The name last routed to (also when it did not open). Message thread. */
    juce::String getDeviceName() const { return deviceName; }

    /** True while this output feeds an opened shared device. Message thread. */
    bool isOpen() const noexcept;

    CrossDeviceFifo fifo;
    std::shared_ptr<SharedDevice> device;

private:
    void leaveDevice();

    juce::String deviceName;
};

/** A device opened for one name, fed by up to 32 outputs. */
class SharedDevice final : public juce::AudioIODeviceCallback
{
public:
    static constexpr int maxOutputs = 32;

    SharedDevice() = default;
    /** Stops, closes and frees the device (message thread). */
    ~SharedDevice() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
                                           int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

    /** Puts output into the first free slot; false when all 32 are taken. */
    bool addOutput (Output& output);
    /** Clears every slot that points at output (under the lock). */
    void removeOutput (Output& output);

    bool hasOpenDevice() const noexcept { return device != nullptr; }

    std::unique_ptr<juce::AudioIODevice> device;
    std::vector<float> scratchLeft, scratchRight;
    double sampleRate = 48000.0;
    juce::SpinLock lock;
    std::array<Output*, maxOutputs> slots {};
};

/** What a holder of four routed outputs offers its editor. Every operation
    clamps k into 0..3. Message thread. */
class Sink
{
public:
    virtual ~Sink() = default;
    virtual juce::String getDeviceName (int k) const = 0;
    virtual bool setDevice (int k, const juce::String& name) = 0;
    virtual bool isDeviceOpen (int k) const = 0;
    virtual Output& output (int k) = 0;
};

/** One of the engine's output-router routes (outputs 9451..9454). */
struct Route
{
    Output output;
    juce::String deviceName;
    /** -60..+12 dB; written by the main window through Router::setGainDb. */
    std::atomic<float> gainDb { 0.0f };
    /** 0..1000 ms; written through Router::setDelayMs. */
    std::atomic<float> delayMs { 0.0f };
    std::atomic<uint8_t> active { 0 };
    float smoothedGain = 1.0f;
    std::vector<float> delayRing;
    int ringFrames = 0;
    int writeIndex = 0;
};

/** The engine's four output-router routes and their sample rate; the engine
    feeds them through OutputRouterFeed once installed with setOutputRouter. */
class Router : public OutputRouterFeed
{
public:
    static constexpr int numRoutes = OutputRouterFeed::numRoutes;

    /** Device start (message thread, engine not running): sizes the delay
        rings for the rate (48000 when not positive) and restarts every FIFO. */
    void prepare (double sampleRate) override;

    /** Audio thread: whether route k (0..3) is switched on. */
    bool isRouteActive (int k) const noexcept override;

    /** Audio thread: one block of route k (0..3); left or right may be null
        (read as silence). Nothing when the route is inactive or unprepared. */
    void writeOutput (int k, const float* left, const float* right, int n) noexcept override;

    /** Message thread: stores the name and the active flag, then routes the
        route's output; the result of Output::setDevice. */
    bool setDevice (int k, const juce::String& name);
    /** Message thread: gain clamped to -60..+12 dB (non-finite: 0 dB). */
    void setGainDb (int k, float gainDb);
    /** Message thread: delay clamped to 0..1000 ms (non-finite: 0). */
    void setDelayMs (int k, float delayMs);

    std::array<Route, numRoutes> routes;
    double sampleRate = 48000.0;
};

/** Clamps a stored or typed route gain into -60..+12 dB; non-finite gives 0. */
float clampGainDb (float gainDb) noexcept;
/** Linear gain of a route or output gain: 10^(dB / 20) above -60 dB, else 0. */
float targetGainFor (float gainDb) noexcept;
} // namespace CableOut

/** The output device names that CableOut::Output::setDevice accepts, from a
    fresh scan, in the order the device system gives them. Message thread. */
juce::StringArray listOutputDeviceNames();
