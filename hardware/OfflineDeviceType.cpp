/*
 * Decides which device types the device manager gets, and supplies a device that needs no
 * hardware. That device runs the callback from a timed thread, with silence as input and an output
 * nobody reads. Opening fixes the channels and buffers, starting hands over the callback and then
 * launches the thread, and stopping ends the thread before the callback is let go. When the
 * environment asks for offline devices, its type is the only one added; otherwise the framework's
 * types go in, with JACK's replaced, followed by the joined type.
 */
#include "hardware/OfflineDeviceType.h"

#include "hardware/JackDeviceType.h"
#include "hardware/JackLibrary.h"
#include "hardware/JoinedDeviceType.h"
#include "platform/ThreadStop.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int offlineChannels = 8;
constexpr double offlineRateHz = 48000.0;
constexpr int offlineBlock = 256;

// The masks and buffers have no lock: open() changes them only after close() has stopped the clock
// thread, which reads them in run(). Keep that order when adding state that run() uses.
class ClockedOfflineDevice final : public juce::AudioIODevice, private juce::Thread
{
public:
    ClockedOfflineDevice()
        : juce::AudioIODevice (offlineDeviceName, offlineDeviceTypeName),
          juce::Thread ("Offline device clock")
    {
    }

    // Stops the clock thread while the members it uses still exist.
    ~ClockedOfflineDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return names ("Output "); }
    juce::StringArray getInputChannelNames() override { return names ("Input "); }
    juce::Array<double> getAvailableSampleRates() override { return { offlineRateHz }; }
    juce::Array<int> getAvailableBufferSizes() override { return { offlineBlock }; }
    int getDefaultBufferSize() override { return offlineBlock; }

    // The requested rate and block size are ignored; callers must read back the current ones,
    // 48000 Hz and 256 samples.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        close();
        activeIns = ins;
        // Drops channels the device lacks: a mask with bits 0 to 9 set keeps 0 to 7. The length
        // reaches past the highest bit, which is harmless, and is 0 for an empty mask.
        activeIns.setRange (offlineChannels, activeIns.getHighestBit() + 1, false);
        activeOuts = outs;
        activeOuts.setRange (offlineChannels, activeOuts.getHighestBit() + 1, false);
        // Buffers hold the active channels only, packed together: with bits 0 and 3 set, channel 3
        // is the second buffer channel. At least one channel is allocated even when none is
        // active, though the callback is then still told 0.
        inputBuffer.setSize (juce::jmax (1, activeIns.countNumberOfSetBits()), offlineBlock);
        outputBuffer.setSize (juce::jmax (1, activeOuts.countNumberOfSetBits()), offlineBlock);
        opened = true;
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (! opened || cb == nullptr)
            return;
        // An earlier callback hears audioDeviceStopped before the new one is prepared. The new one
        // is prepared before the thread starts, so no block reaches it too early.
        stop();
        cb->audioDeviceAboutToStart (this);
        {
            const juce::ScopedLock sl (callbackLock);
            callback = cb;
        }
        startThread (juce::Thread::Priority::high);
    }

    void stop() override
    {
        // The thread goes first, so no block can follow audioDeviceStopped. The callback is
        // swapped for null under the lock but notified outside it, and a second stop() finds null
        // and notifies nobody.
        platform::stopThreadWaiting (*this);
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::ScopedLock sl (callbackLock);
            old = callback;
            callback = nullptr;
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return isThreadRunning(); }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return offlineBlock; }
    double getCurrentSampleRate() override { return offlineRateHz; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static juce::StringArray names (const char* stem)
    {
        juce::StringArray result;
        for (int i = 1; i <= offlineChannels; ++i)
            result.add (stem + juce::String (i));
        return result;
    }

    void run() override
    {
        // 1000 * 256 / 48000 is about 5.33 ms per block.
        const double blockMs = 1000.0 * offlineBlock / offlineRateHz;
        double next = juce::Time::getMillisecondCounterHiRes();
        while (! threadShouldExit())
        {
            inputBuffer.clear();
            {
                // Held for the whole block, so the callback can't be exchanged while it is being
                // called.
                const juce::ScopedLock sl (callbackLock);
                if (callback != nullptr)
                    callback->audioDeviceIOCallbackWithContext (inputBuffer.getArrayOfReadPointers(),
                                                                activeIns.countNumberOfSetBits(),
                                                                outputBuffer.getArrayOfWritePointers(),
                                                                activeOuts.countNumberOfSetBits(), offlineBlock, {});
            }
            // The deadline moves by a fixed step, not from the present time, so late wake-ups
            // don't add up. A wait of 5.33 ms is cut to 5, and the remainder goes into the next
            // wait.
            next += blockMs;
            const double waitMs = next - juce::Time::getMillisecondCounterHiRes();
            // Up to 100 ms behind, nearly 19 blocks, the loop runs without waiting until it has
            // caught up. Beyond that the missed blocks are dropped.
            if (waitMs > 0)
                wait (juce::jmax (1, (int) waitMs));
            else if (waitMs < -100.0)
                next = juce::Time::getMillisecondCounterHiRes(); // fell far behind: start the clock again
        }
    }

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeIns, activeOuts;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    bool opened = false;
};

class OfflineDeviceType final : public juce::AudioIODeviceType
{
public:
    OfflineDeviceType() : juce::AudioIODeviceType (offlineDeviceTypeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { offlineDeviceName }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == offlineDeviceName ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // An empty name means that direction wasn't asked for and is accepted; a foreign name in
        // either direction refuses the device.
        if ((outputName.isEmpty() || outputName == offlineDeviceName) && (inputName.isEmpty() || inputName == offlineDeviceName))
            return new ClockedOfflineDevice();
        return nullptr;
    }
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> makeOfflineDeviceType()
{
    return std::make_unique<OfflineDeviceType>();
}

bool offlineDevicesChosen()
{
    const char* choice = std::getenv ("ZANTU_AUDIO_DEVICES");
    // Only the exact lower-case word counts; any other value leaves the normal types in place.
    return choice != nullptr && std::strcmp (choice, "offline") == 0;
}

void addAudioDeviceTypes (juce::AudioDeviceManager& manager)
{
    if (offlineDevicesChosen())
    {
        manager.addAudioDeviceType (makeOfflineDeviceType());
        return;
    }
    // The server's own libjack goes in before the framework's JACK type looks for one.
    juce::ignoreUnused (JackLibrary::get());
    juce::OwnedArray<juce::AudioIODeviceType> types;
    manager.createAudioDeviceTypes (types);
    // Taking from the front keeps the framework's order, and the replacement takes the place of
    // the type it replaces. removeAndReturn gives up the array's ownership, so each type has one
    // owner on its way to the manager.
    while (! types.isEmpty())
    {
        std::unique_ptr<juce::AudioIODeviceType> type (types.removeAndReturn (0));
        // The framework's JACK device is replaced by ours, which waits for a server that went.
        if (type->getTypeName() == jackDeviceTypeName)
            type = makeJackDeviceType();
        manager.addAudioDeviceType (std::move (type));
    }
    manager.addAudioDeviceType (makeJoinedDeviceType());
}
