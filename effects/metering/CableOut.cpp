/*
 * Carries up to four routed stereo signals from the mixer to extra output devices.
 * Router::writeOutput applies gain and delay to a block and pushes it into the route's FIFO; the
 * callback of the SharedDevice behind that output later pulls it out and adds it to whatever else
 * plays on the same device. Outputs own their device through shared pointers while the name
 * registry holds only weak ones, so the last output to leave closes it. Router::prepare has to run
 * before writeOutput passes anything on, because it sizes the delay rings.
 */
#include "effects/metering/CableOut.h"

#include "effects/core/DspHelpers.h"
#include "engine/core/RoomBridge.h"
#include "engine/io/Resampler.h"
#include "platform/OutputDeviceProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace CableOut
{
namespace
{
/** Orders names bytewise on their UTF-8 text. */
struct Utf8Less
{
    // strcmp is case sensitive, so names that differ only in case are separate keys.
    bool operator() (const juce::String& a, const juce::String& b) const noexcept { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; }
};

/** Name -> the shared device opened for it. Entries are overwritten, never
    erased; a dead entry is replaced the next time its name is opened.
    Message thread only. */
std::map<juce::String, std::weak_ptr<SharedDevice>, Utf8Less>& sharedDevices()
{
    static std::map<juce::String, std::weak_ptr<SharedDevice>, Utf8Less> registry;
    return registry;
}

/** Opens a new shared device for name, or null (nothing is kept on failure). */
std::shared_ptr<SharedDevice> openSharedDevice (const juce::String& name)
{
    auto& provider = platform::outputDeviceProvider();
    // The name is checked against a fresh scan, so a stored name whose device is no longer listed
    // fails here before a device is created.
    if (! provider.scanOutputDeviceNames().contains (name))
        return nullptr;

    auto device = provider.createOutputDevice (name);
    if (device == nullptr)
        return nullptr;

    juce::BigInteger outputs;
    // Bits 0 and 1 select the first two output channels; no inputs are opened.
    outputs.setRange (0, 2, true);
    const int current = device->getCurrentBufferSizeSamples();
    const int blockSize = current > 0 ? current : device->getDefaultBufferSize();
    // JUCE's open returns an error text, so a non-empty result means failure and the local pointer
    // frees the device.
    if (device->open ({}, outputs, 0.0, blockSize).isNotEmpty())
        return nullptr;

    // The filter banks are built on first use; build them here, on the
    // message thread, before a device thread can be the first to read them.
    (void) Resampler::filterBankForRatio (1.0);

    auto shared = std::make_shared<SharedDevice>();
    shared->device = std::move (device);
    // The callback may run from here on, while all slots are still null; it plays silence until
    // addOutput fills one.
    shared->device->start (shared.get());
    sharedDevices()[name] = shared;
    return shared;
}
} // namespace

//==============================================================================
float clampGainDb (float gainDb) noexcept
{
    // The finite test comes first because std::clamp would pass NaN through. 20 becomes 12, -80
    // becomes -60.
    return std::isfinite (gainDb) ? std::clamp (gainDb, -60.0f, 12.0f) : 0.0f;
}

// The bottom of the range is a true mute: -60 dB would otherwise give 0.001. Examples: 0 dB gives
// 1, -6 dB about 0.5, 12 dB about 3.98.
float targetGainFor (float gainDb) noexcept
{
    const float db = clampGainDb (gainDb);
    return db > -60.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

//==============================================================================
Output::~Output()
{
    leaveDevice();
}

void Output::leaveDevice()
{
    if (device != nullptr)
    {
        // The slot must be cleared first: other outputs may keep the device running after the
        // reset, and its callback would go on reading this output through a raw pointer.
        device->removeOutput (*this);
        device.reset(); // closes the device when this was its last output
    }
}

bool Output::isOpen() const noexcept
{
    return device != nullptr && device->hasOpenDevice();
}

bool Output::setDevice (const juce::String& name)
{
    // Leaving comes before the lookup, so an output never holds two slots. If it was the device's
    // only output, choosing the same name again closes the device and opens it anew.
    leaveDevice();
    deviceName = {};
    if (name.isEmpty())
        return true;

    std::shared_ptr<SharedDevice> shared;
    auto& registry = sharedDevices();
    if (auto entry = registry.find (name); entry != registry.end())
        if (auto alive = entry->second.lock(); alive != nullptr && alive->hasOpenDevice())
            shared = std::move (alive);

    if (shared == nullptr)
        shared = openSharedDevice (name);

    // The name stays stored in every case: the output is routed, open or not.
    deviceName = name;
    if (shared == nullptr)
        return false;

    // A device feeds at most 32 outputs; a 33rd is reported as not open
    // rather than kept silently unmixed.
    if (! shared->addOutput (*this))
        return false;

    device = std::move (shared);
    return true;
}

//==============================================================================
SharedDevice::~SharedDevice()
{
    if (device != nullptr)
    {
        // The device is declared before the scratch buffers and slots, so by default it would be
        // destroyed after them. Stopping it here ends the callbacks while those members still
        // exist.
        device->stop();
        device->close();
        device.reset();
    }
}

void SharedDevice::audioDeviceAboutToStart (juce::AudioIODevice* started)
{
    const double rate = started != nullptr ? started->getCurrentSampleRate() : 0.0;
    sampleRate = rate > 0.0 ? rate : 48000.0;
    const int block = started != nullptr ? started->getCurrentBufferSizeSamples() : 0;
    // At least 512 frames, also when the device reports no block size. The callback does not
    // allocate; it splits larger blocks instead.
    const auto size = (size_t) std::max (512, block);
    scratchLeft.assign (size, 0.0f);
    scratchRight.assign (size, 0.0f);
}

void SharedDevice::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int n,
                                                     const juce::AudioIODeviceCallbackContext&)
{
    if (numOutputs <= 0 || outputs == nullptr || n <= 0)
        return;

    // Clearing comes before the early returns below, so each of them leaves silence in the
    // buffers. Channels past the second get nothing else.
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], n);

    const int scratchSize = (int) std::min (scratchLeft.size(), scratchRight.size());
    if (scratchSize <= 0)
        return;

    // The message thread holds the lock only while it edits the slots; the
    // callback never waits for it and plays silence for that one block.
    const juce::SpinLock::ScopedTryLockType hold (lock);
    if (! hold.isLocked())
        return;
    for (auto* output : slots)
    {
        if (output == nullptr)
            continue;
        // With 512 scratch frames, a block of 1200 is read as 512, 512 and 176.
        for (int done = 0; done < n;)
        {
            const int chunk = std::min (scratchSize, n - done);
            // The scratch is not cleared between outputs, so the mix relies on read filling the
            // whole chunk. It is read even if a channel pointer is null, which keeps the FIFO
            // draining.
            output->fifo.read (scratchLeft.data(), scratchRight.data(), chunk, sampleRate);
            if (outputs[0] != nullptr)
                juce::FloatVectorOperations::add (outputs[0] + done, scratchLeft.data(), chunk);
            if (numOutputs > 1 && outputs[1] != nullptr)
                juce::FloatVectorOperations::add (outputs[1] + done, scratchRight.data(), chunk);
            done += chunk;
        }
    }
}

bool SharedDevice::addOutput (Output& output)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    // An output already registered is not detected; setDevice prevents a second entry by leaving
    // first.
    for (auto& slot : slots)
    {
        if (slot == nullptr)
        {
            slot = &output;
            return true;
        }
    }
    return false;
}

void SharedDevice::removeOutput (Output& output)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    for (auto& slot : slots)
        if (slot == &output)
            slot = nullptr;
}

//==============================================================================
void Router::prepare (double rate)
{
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
    for (auto& route : routes)
    {
        // Room for the longest delay, 1000 ms, plus two frames: 48002 at 48000 Hz. Inactive routes
        // get their ring too, so switching one on later allocates nothing on the audio thread.
        route.ringFrames = (int) std::ceil (sampleRate * 1000.0 * 0.001) + 2;
        route.delayRing.assign ((size_t) route.ringFrames * 2, 0.0f);
        route.writeIndex = 0;
        // Starts at the target, so playback does not begin with a gain ramp.
        route.smoothedGain = targetGainFor (route.gainDb.load());
        route.output.fifo.restartWriter (sampleRate);
    }
}

bool Router::isRouteActive (int k) const noexcept
{
    return k >= 0 && k < numRoutes && routes[(size_t) k].active.load (std::memory_order_relaxed) != 0;
}

void Router::writeOutput (int k, const float* left, const float* right, int n) noexcept
{
    if (k < 0 || k >= numRoutes || n <= 0)
        return;
    auto& route = routes[(size_t) k];
    if (route.active.load (std::memory_order_relaxed) == 0 || route.ringFrames <= 0
        || route.delayRing.size() != (size_t) route.ringFrames * 2)
        return;

    const float target = targetGainFor (route.gainDb.load (std::memory_order_relaxed));
    const float a = (float) dsp::onePoleCoefficient (0.01, sampleRate);
    const float delayMs = route.delayMs.load (std::memory_order_relaxed);
    const long maxDelay = route.ringFrames < 3 ? 0 : route.ringFrames - 2;
    // 10 ms at 48000 Hz gives 480 frames. The upper limit stays below the ring length, so the tap
    // cannot wrap round onto the frame just written.
    const int d = (int) std::clamp (std::isfinite (delayMs) ? std::lround ((double) delayMs * 0.001 * sampleRate) : 0L, 0L, maxDelay);
    // The routes carry the room's private audio too: private mode silences
    // them like it silences Cable Out effects.
    const bool silent = RoomBridge::get().privateMode.load (std::memory_order_relaxed);

    constexpr int chunkFrames = 256;
    float frames[chunkFrames * 2];
    float* const ring = route.delayRing.data();

    for (int done = 0; done < n;)
    {
        const int chunk = std::min (chunkFrames, n - done);
        for (int i = 0; i < chunk; ++i)
        {
            // Moves a fixed fraction of the remaining distance per frame, so a gain change glides
            // instead of jumping.
            route.smoothedGain += (target - route.smoothedGain) * (1.0f - a);
            float l = left != nullptr ? left[done + i] * route.smoothedGain : 0.0f;
            float r = right != nullptr ? right[done + i] * route.smoothedGain : 0.0f;
            if (silent)
                l = r = 0.0f;
            if (d > 0)
            {
                const int w = route.writeIndex;
                ring[(size_t) w * 2] = l;
                ring[(size_t) w * 2 + 1] = r;
                // With w = 100, d = 480 and 48002 ring frames, the tap is -380 and wraps to 47622.
                int tap = w - d;
                if (tap < 0)
                    tap += route.ringFrames;
                l = ring[(size_t) tap * 2];
                r = ring[(size_t) tap * 2 + 1];
                route.writeIndex = w + 1 < route.ringFrames ? w + 1 : 0;
            }
            frames[i * 2] = l;
            frames[i * 2 + 1] = r;
        }
        route.output.fifo.write (frames, chunk, 2);
        done += chunk;
    }
}

bool Router::setDevice (int k, const juce::String& name)
{
    auto& route = routes[(size_t) std::clamp (k, 0, numRoutes - 1)];
    route.deviceName = name;
    // The flag follows the name, not the result of opening, so a route whose device failed to open
    // still counts as active.
    route.active.store (name.isNotEmpty() ? 1 : 0);
    return route.output.setDevice (name);
}

void Router::setGainDb (int k, float gainDb)
{
    // An index out of range lands on the nearest route, 7 on route 3, whereas writeOutput ignores
    // such an index.
    routes[(size_t) std::clamp (k, 0, numRoutes - 1)].gainDb.store (clampGainDb (gainDb));
}

void Router::setDelayMs (int k, float delayMs)
{
    routes[(size_t) std::clamp (k, 0, numRoutes - 1)].delayMs.store (std::isfinite (delayMs) ? std::clamp (delayMs, 0.0f, 1000.0f) : 0.0f);
}
} // namespace CableOut

juce::StringArray listOutputDeviceNames()
{
    return platform::outputDeviceProvider().scanOutputDeviceNames();
}
