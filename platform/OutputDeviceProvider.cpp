/*
 * Finds and makes output devices by name, either from ALSA and JACK or from a fixed table of
 * fakes. outputDeviceProvider() gives the installed provider if there is one, else a process-wide
 * one chosen from the environment. A fake device goes through open, start, stop and close like a
 * real one: open sizes its buffers and lists it for findOpenFakeOutputDevice, start publishes the
 * callback, and each block is rendered and captured under renderLock. Blocks come from the
 * device's own ClockThread or from renderBlocks, and both end in renderOneBlock.
 */
#include "platform/OutputDeviceProvider.h"

#include "platform/ThreadStop.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace platform
{
namespace
{
/** A device together with the type that made it: some types' devices call
    back into their type (JACK reports port changes through it), so the type
    must outlive the device. Every operation forwards to the device. */
class DeviceWithType final : public juce::AudioIODevice
{
public:
    // The base class is initialised before the members, so deviceIn is still valid when its names
    // are read; only afterwards are both pointers moved from.
    DeviceWithType (std::unique_ptr<juce::AudioIODeviceType> typeIn, std::unique_ptr<juce::AudioIODevice> deviceIn)
        : juce::AudioIODevice (deviceIn->getName(), deviceIn->getTypeName()), type (std::move (typeIn)), device (std::move (deviceIn))
    {
    }

    ~DeviceWithType() override { device.reset(); } // before the type

    juce::StringArray getOutputChannelNames() override { return device->getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override { return device->getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override { return device->getAvailableSampleRates(); }
    juce::Array<int> getAvailableBufferSizes() override { return device->getAvailableBufferSizes(); }
    int getDefaultBufferSize() override { return device->getDefaultBufferSize(); }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override { return device->open (inputs, outputs, rate, block); }
    void close() override { device->close(); }
    bool isOpen() override { return device->isOpen(); }
    void start (juce::AudioIODeviceCallback* callback) override { device->start (callback); }
    void stop() override { device->stop(); }
    bool isPlaying() override { return device->isPlaying(); }
    juce::String getLastError() override { return device->getLastError(); }
    int getCurrentBufferSizeSamples() override { return device->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override { return device->getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return device->getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override { return device->getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override { return device->getActiveInputChannels(); }
    int getOutputLatencyInSamples() override { return device->getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override { return device->getInputLatencyInSamples(); }
    int getXRunCount() const noexcept override { return device->getXRunCount(); }

private:
    // Declared before device, so the member order alone would also destroy the type last; keep it
    // first.
    std::unique_ptr<juce::AudioIODeviceType> type;
    std::unique_ptr<juce::AudioIODevice> device;
};

/** ALSA's output devices, then JACK's, each from a freshly made device type. */
class SystemOutputDeviceProvider final : public OutputDeviceProvider
{
public:
    juce::StringArray scanOutputDeviceNames() override
    {
        juce::StringArray names;
        for (auto& type : makeTypes())
            names.addArray (type->getDeviceNames (false));
        return names;
    }

    std::unique_ptr<juce::AudioIODevice> createOutputDevice (const juce::String& name) override
    {
        for (auto& type : makeTypes())
        {
            // The name is looked up in a new scan, not in an earlier list, so a device that has
            // gone since gives null. If ALSA and JACK both list the name, ALSA's device is taken.
            if (! type->getDeviceNames (false).contains (name))
                continue;
            std::unique_ptr<juce::AudioIODevice> device (type->createDevice (name, {}));
            // A type that lists the name but cannot make the device ends the search; the next type
            // is not tried.
            if (device == nullptr)
                return nullptr;
            // The chosen type leaves the vector and lives on in the wrapper; the other is
            // destroyed on return.
            return std::make_unique<DeviceWithType> (std::move (type), std::move (device));
        }
        return nullptr;
    }

private:
    static std::vector<std::unique_ptr<juce::AudioIODeviceType>> makeTypes()
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        for (auto* made : { juce::AudioIODeviceType::createAudioIODeviceType_ALSA(), juce::AudioIODeviceType::createAudioIODeviceType_JACK() })
        {
            // The factory gives null for a backend that JUCE was built without.
            if (made == nullptr)
                continue;
            // JUCE requires a scan before a type is asked for names or devices.
            made->scanForDevices();
            types.emplace_back (made);
        }
        return types;
    }
};

class FakeOutputDeviceProvider final : public OutputDeviceProvider
{
public:
    explicit FakeOutputDeviceProvider (bool clockedByThreadIn) : clockedByThread (clockedByThreadIn) {}

    juce::StringArray scanOutputDeviceNames() override
    {
        juce::StringArray names;
        for (const auto& spec : fakeOutputDeviceSpecs())
            names.add (spec.name);
        return names;
    }

    std::unique_ptr<juce::AudioIODevice> createOutputDevice (const juce::String& name) override
    {
        for (const auto& spec : fakeOutputDeviceSpecs())
            if (spec.name == name)
                return std::make_unique<FakeOutputDevice> (spec, clockedByThread);
        return nullptr;
    }

private:
    bool clockedByThread;
};

// The list of open fakes is never destroyed: a device held by an effect that is itself a
// static (or freed by another static's destructor) closes during exit, after this file's
// statics would have gone.
std::mutex& openFakesLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::vector<FakeOutputDevice*>& openFakes()
{
    static auto* list = new std::vector<FakeOutputDevice*>;
    return *list;
}

void forgetOpenFake (FakeOutputDevice* device)
{
    std::lock_guard<std::mutex> guard (openFakesLock());
    auto& list = openFakes();
    list.erase (std::remove (list.begin(), list.end(), device), list.end());
}
} // namespace

namespace
{
// Not owned and not locked: whoever installs a provider must keep it alive until it is replaced,
// and stay on the message thread.
OutputDeviceProvider* installedProvider = nullptr;
} // namespace

OutputDeviceProvider* installOutputDeviceProvider (OutputDeviceProvider* provider)
{
    return std::exchange (installedProvider, provider);
}

OutputDeviceProvider& outputDeviceProvider()
{
    // Checked before the static below, so while a provider is installed the environment is not
    // read. Once the static has been made, later changes to the variable have no effect.
    if (installedProvider != nullptr)
        return *installedProvider;
    static const std::unique_ptr<OutputDeviceProvider> provider = []() -> std::unique_ptr<OutputDeviceProvider>
    {
        const char* choice = std::getenv ("ZANTU_OUTPUT_DEVICES");
        const juce::String value (choice != nullptr ? choice : "");
        if (value == "fake")
            return std::make_unique<FakeOutputDeviceProvider> (true);
        if (value == "fake-manual")
            return std::make_unique<FakeOutputDeviceProvider> (false);
        return std::make_unique<SystemOutputDeviceProvider>();
    }();
    return *provider;
}

std::unique_ptr<OutputDeviceProvider> makeSystemOutputDeviceProvider()
{
    return std::make_unique<SystemOutputDeviceProvider>();
}

const std::vector<FakeOutputDeviceSpec>& fakeOutputDeviceSpecs()
{
    static const std::vector<FakeOutputDeviceSpec> specs {
        { "Fake Cable 1", 48000.0, 256, 2, {} },
        { "Fake Cable 2", 44100.0, 512, 2, {} },
        { "Fake Mono", 48000.0, 256, 1, {} },
        { "Fake Wide", 48000.0, 256, 4, {} },
        { "Fake Busy", 48000.0, 256, 2, "Device busy" },
    };
    return specs;
}

FakeOutputDevice* findOpenFakeOutputDevice (const juce::String& name)
{
    // The lock covers the list, not the device found: the pointer is good only while the device's
    // owner keeps it alive. Of several open fakes with one name, the one opened first is returned.
    std::lock_guard<std::mutex> guard (openFakesLock());
    for (auto* device : openFakes())
        if (device->getName() == name)
            return device;
    return nullptr;
}

//==============================================================================
class FakeOutputDevice::ClockThread final : public juce::Thread
{
public:
    explicit ClockThread (FakeOutputDevice& ownerIn) : juce::Thread ("Fake output device"), owner (ownerIn) {}

    void run() override
    {
        using clock = std::chrono::steady_clock;
        // One block's playing time: 256 frames at 48000 Hz are about 5.33 ms, 512 at 44100 Hz
        // about 11.6 ms.
        const auto period = std::chrono::duration<double> ((double) owner.blockSize / owner.spec.sampleRate);
        auto next = clock::now();
        while (! threadShouldExit())
        {
            owner.renderOneBlock();
            // The next deadline counts from the last deadline, not from now, so rendering time
            // does not add up as drift. After a late block the following ones run without sleeping
            // until the schedule is caught up.
            next += std::chrono::duration_cast<clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

private:
    FakeOutputDevice& owner;
};

FakeOutputDevice::FakeOutputDevice (const FakeOutputDeviceSpec& specIn, bool clockedByThreadIn)
    : juce::AudioIODevice (specIn.name, "Fake"), spec (specIn), clockedByThread (clockedByThreadIn)
{
}

FakeOutputDevice::~FakeOutputDevice()
{
    // Ends the clock thread and takes the device off the open list before any member goes, as both
    // hold references to this object.
    close();
}

juce::StringArray FakeOutputDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int ch = 0; ch < spec.numChannels; ++ch)
        names.add ("Output " + juce::String (ch + 1));
    return names;
}

// The input channels and the requested rate are ignored: the device runs at its spec's rate.
// Closing first makes reopening possible, and an open that fails leaves the device closed.
juce::String FakeOutputDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int bufferSizeSamples)
{
    close();
    if (spec.openError.isNotEmpty())
        return lastError = spec.openError;

    blockSize = bufferSizeSamples > 0 ? bufferSizeSamples : spec.blockSize;
    activeOutputs = outputChannels;
    // Clears the bits beyond the device's channels. With four bits set on a two-channel device,
    // the highest bit is 3, so 3 + 1 - 2 = 2 bits are cleared from bit 2 on, leaving 0 and 1. A
    // smaller mask gives a negative count, which max turns into 0.
    activeOutputs.setRange (spec.numChannels, std::max (0, activeOutputs.getHighestBit() + 1 - spec.numChannels), false);

    const int active = activeOutputs.countNumberOfSetBits();
    blockBuffers.assign ((size_t) active, std::vector<float> ((size_t) blockSize, 0.0f));
    captureBuffers.assign ((size_t) active, {});
    // This capacity is also the capture limit that renderOneBlock checks: at 48000 Hz and 256
    // frames, room for at least 2880256 samples a channel. Reserving it here means no capture
    // buffer is reallocated while rendering.
    for (auto& c : captureBuffers)
        c.reserve ((size_t) (spec.sampleRate * 60.0) + (size_t) blockSize);
    opened = true;
    lastError = {};

    // Listed last, so a device that can be found already has its buffers.
    std::lock_guard<std::mutex> guard (openFakesLock());
    openFakes().push_back (this);
    return {};
}

void FakeOutputDevice::close()
{
    // Rendering has to end first. Closing twice is harmless, since stop finds nothing to stop and
    // opened is already false.
    stop();
    if (opened)
        forgetOpenFake (this);
    opened = false;
}

void FakeOutputDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;
    stop();
    // The callback prepares itself before it is published under the lock, so no block can reach it
    // unprepared; the clock thread starts last.
    newCallback->audioDeviceAboutToStart (this);
    {
        const juce::ScopedLock sl (renderLock);
        callback = newCallback;
    }
    if (clockedByThread)
    {
        clock = std::make_unique<ClockThread> (*this);
        clock->startThread (juce::Thread::Priority::high);
    }
}

void FakeOutputDevice::stop()
{
    // The thread is waited for without holding renderLock: it takes that lock for each block, so
    // waiting with it held could deadlock.
    if (clock != nullptr)
    {
        platform::stopThreadWaiting (*clock);
        clock.reset();
    }
    juce::AudioIODeviceCallback* old = nullptr;
    {
        // Taking the lock waits for a block being rendered elsewhere, so the old callback gets no
        // block after audioDeviceStopped. Clearing the pointer also means it is told only once.
        const juce::ScopedLock sl (renderLock);
        old = callback;
        callback = nullptr;
    }
    if (old != nullptr)
        old->audioDeviceStopped();
}

bool FakeOutputDevice::isPlaying()
{
    const juce::ScopedLock sl (renderLock);
    return callback != nullptr;
}

void FakeOutputDevice::renderBlocks (int count)
{
    for (int i = 0; i < count; ++i)
        renderOneBlock();
}

void FakeOutputDevice::renderOneBlock()
{
    // Held through the whole callback, which is what lets stop rely on the lock.
    const juce::ScopedLock sl (renderLock);
    if (callback == nullptr)
        return;

    // The buffers are not cleared between blocks: a callback that leaves one unwritten has the
    // previous block captured again.
    std::vector<float*> channels;
    channels.reserve (blockBuffers.size());
    for (auto& b : blockBuffers)
        channels.push_back (b.data());

    juce::AudioIODeviceCallbackContext context;
    callback->audioDeviceIOCallbackWithContext (nullptr, 0, channels.data(), (int) channels.size(), blockSize, context);

    for (size_t ch = 0; ch < blockBuffers.size(); ++ch)
    {
        auto& capture = captureBuffers[ch];
        // A block that no longer fits is dropped whole, so a full capture keeps the beginning, not
        // the latest audio.
        if (capture.size() + (size_t) blockSize <= capture.capacity())
            capture.insert (capture.end(), blockBuffers[ch].begin(), blockBuffers[ch].end());
    }
}

std::vector<float> FakeOutputDevice::captured (int ch) const
{
    const juce::ScopedLock sl (renderLock);
    // ch counts the active outputs, not the device's channels: with only the second output open,
    // its samples are at index 0.
    if (ch < 0 || ch >= (int) captureBuffers.size())
        return {};
    return captureBuffers[(size_t) ch];
}

void FakeOutputDevice::clearCapture()
{
    const juce::ScopedLock sl (renderLock);
    for (auto& c : captureBuffers)
        c.clear();
}
} // namespace platform
