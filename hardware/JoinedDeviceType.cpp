#include "hardware/JoinedDeviceType.h"

#include "hardware/DeviceCatalogue.h"
#include "hardware/JackLibrary.h"

#include <atomic>
#include <vector>

namespace
{
JoinedPorts& plannedPorts()
{
    static JoinedPorts ports;
    return ports;
}

class JoinedDevice final : public juce::AudioIODevice
{
public:
    explicit JoinedDevice (JoinedPorts members)
        : juce::AudioIODevice (joinedDeviceName, joinedDeviceTypeName), ports (std::move (members))
    {
    }

    ~JoinedDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return ports.playback; }
    juce::StringArray getInputChannelNames() override { return ports.capture; }
    juce::Array<double> getAvailableSampleRates() override { return { getCurrentSampleRate() }; }
    juce::Array<int> getAvailableBufferSizes() override { return { getCurrentBufferSizeSamples() }; }
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        close();
        const auto& jack = JackLibrary::get();
        if (! jack.loaded())
            return "The JACK library is not installed.";
        jack_status_t status {};
        client = jack.clientOpen (joinedDeviceName, JackNoStartServer, &status);
        if (client == nullptr)
            return "No sound server answers.";
        activeIns = ins;
        activeIns.setRange (ports.capture.size(), juce::jmax (0, activeIns.getHighestBit() + 1), false);
        activeOuts = outs;
        activeOuts.setRange (ports.playback.size(), juce::jmax (0, activeOuts.getHighestBit() + 1), false);
        for (int i = 0; i < ports.capture.size(); ++i)
            inPorts.push_back (jack.portRegister (client, ("in_" + juce::String (i + 1)).toRawUTF8(),
                                                  JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        for (int i = 0; i < ports.playback.size(); ++i)
            outPorts.push_back (jack.portRegister (client, ("out_" + juce::String (i + 1)).toRawUTF8(),
                                                   JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inPointers.assign (inPorts.size(), nullptr);
        outPointers.assign (outPorts.size(), nullptr);
        jack.setProcessCallback (client, &JoinedDevice::processThunk, this);
        if (jack.activate (client) != 0)
        {
            close();
            return "The sound server refused the joined device.";
        }
        for (size_t i = 0; i < inPorts.size(); ++i)
            if (inPorts[i] != nullptr)
                jack.connect (client, ports.capture[(int) i].toRawUTF8(), jack.portName (inPorts[i]));
        for (size_t i = 0; i < outPorts.size(); ++i)
            if (outPorts[i] != nullptr)
                jack.connect (client, jack.portName (outPorts[i]), ports.playback[(int) i].toRawUTF8());
        return {};
    }

    void close() override
    {
        stop();
        if (client != nullptr)
        {
            const auto& jack = JackLibrary::get();
            jack.deactivate (client);
            jack.clientClose (client);
            client = nullptr;
        }
        inPorts.clear();
        outPorts.clear();
    }

    bool isOpen() override { return client != nullptr; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (client == nullptr || cb == nullptr)
            return;
        stop();
        cb->audioDeviceAboutToStart (this);
        const juce::SpinLock::ScopedLockType sl (callbackLock);
        callback = cb;
        playing = true;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::SpinLock::ScopedLockType sl (callbackLock);
            old = callback;
            callback = nullptr;
            playing = false;
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override
    {
        return client != nullptr ? (int) JackLibrary::get().bufferSize (client) : 0;
    }
    double getCurrentSampleRate() override
    {
        return client != nullptr ? (double) JackLibrary::get().sampleRate (client) : 0.0;
    }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    // The members' latencies are the server's: the round-trip figure reads them from its ports.
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    static int processThunk (jack_nframes_t frames, void* self)
    {
        static_cast<JoinedDevice*> (self)->processRealTime ((int) frames);
        return 0;
    }

    /** Server's process thread: no allocation, a try-lock only. */
    void processRealTime (int frames)
    {
        const auto& jack = JackLibrary::get();
        int numIns = 0, numOuts = 0;
        for (size_t i = 0; i < inPorts.size(); ++i)
            if (activeIns[(int) i] && inPorts[i] != nullptr)
                inPointers[(size_t) numIns++] = static_cast<const float*> (jack.portGetBuffer (inPorts[i], (jack_nframes_t) frames));
        for (size_t i = 0; i < outPorts.size(); ++i)
            if (outPorts[i] != nullptr)
            {
                auto* out = static_cast<float*> (jack.portGetBuffer (outPorts[i], (jack_nframes_t) frames));
                juce::FloatVectorOperations::clear (out, frames);
                if (activeOuts[(int) i])
                    outPointers[(size_t) numOuts++] = out;
            }
        const juce::SpinLock::ScopedTryLockType sl (callbackLock);
        if (sl.isLocked() && callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inPointers.data(), numIns, outPointers.data(), numOuts, frames, {});
    }

    JoinedPorts ports;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inPorts, outPorts;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
    juce::BigInteger activeIns, activeOuts;
    juce::SpinLock callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> playing { false };
};

class JoinedDeviceType final : public juce::AudioIODeviceType
{
public:
    JoinedDeviceType() : juce::AudioIODeviceType (joinedDeviceTypeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        const auto& p = plannedPorts();
        return p.capture.isEmpty() && p.playback.isEmpty() ? juce::StringArray() : juce::StringArray (joinedDeviceName);
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr && device->getName() == joinedDeviceName ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto& p = plannedPorts();
        if ((p.capture.isEmpty() && p.playback.isEmpty()) || (outputName != joinedDeviceName && inputName != joinedDeviceName))
            return nullptr;
        return new JoinedDevice (p);
    }
};
} // namespace

void setJoinedPorts (const JoinedPorts& ports) { plannedPorts() = ports; }

JoinedPorts joinedPorts() { return plannedPorts(); }

std::unique_ptr<juce::AudioIODeviceType> makeJoinedDeviceType() { return std::make_unique<JoinedDeviceType>(); }
