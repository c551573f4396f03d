#include "hardware/JackDeviceType.h"

#include "hardware/JackLibrary.h"
#include "platform/BoundedWorker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
/** How often the open device looks at its server's notices. */
constexpr int lookIntervalMs = 100;
/** How often a device whose server went asks whether one answers again. */
constexpr int searchIntervalMs = 250;

/** The names of this type's devices that wait for their server: the type lists them while no
    server answers, so that the device manager keeps such a device as it is. Message thread. */
struct WaitingNames
{
    juce::StringArray inputs, outputs;

    static void removeOne (juce::StringArray& names, const juce::String& name)
    {
        if (const int at = names.indexOf (name); at >= 0)
            names.remove (at);
    }
};

/** What the server's threads tell a client: set there, read on the message thread. One per
    client, shared with the job that closes it when its server has gone. */
struct ServerNotices
{
    std::atomic<bool> shutDown { false };
    std::atomic<bool> connectionsChanged { false };
    std::atomic<int> xruns { 0 };

    static void onShutdown (void* self) { static_cast<ServerNotices*> (self)->shutDown.store (true); }
    static void onInfoShutdown (jack_status_t, const char*, void* self) { onShutdown (self); }
    static void onConnect (jack_port_id_t, jack_port_id_t, int, void* self)
    {
        static_cast<ServerNotices*> (self)->connectionsChanged.store (true);
    }
    static int onXrun (void* self)
    {
        static_cast<ServerNotices*> (self)->xruns.fetch_add (1);
        return 0;
    }
};

/** The search for a server after one went: a server is asked for until one answers. Shared
    with the job, which may outlive the device. */
struct ServerSearch
{
    std::atomic<bool> answered { false };
    std::atomic<bool> hurry { false };
};

/** One connection of one of the device's ports, by the other port's full name. */
struct Connection
{
    bool input = false;
    int port = 0;
    juce::String other;
};

/** The full names of the client's audio ports of one direction (JackPortIsOutput: its capture
    ports), in the server's order. */
juce::StringArray portsOfClient (const JackLibrary& jack, jack_client_t* client, const juce::String& owner, unsigned long flag)
{
    juce::StringArray names;
    if (client == nullptr || owner.isEmpty())
        return names;
    if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flag))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
        {
            const auto full = juce::String::fromUTF8 (ports[i]);
            if (full.upToFirstOccurrenceOf (":", false, false) == owner)
                names.add (full);
        }
        jack.freeMemory (ports);
    }
    return names;
}

juce::StringArray shortNames (const juce::StringArray& full)
{
    juce::StringArray names;
    for (auto& f : full)
        names.add (f.fromFirstOccurrenceOf (":", false, false));
    return names;
}

class JackDevice final : public juce::AudioIODevice,
                         private juce::Timer
{
public:
    /** The input and output devices' names: the clients whose ports the device's connect to (empty
        for a device of fixed ports). */
    JackDevice (const ServerClientShape& deviceShape, const juce::String& inName, const juce::String& outName,
                std::shared_ptr<WaitingNames> waitingNames)
        : juce::AudioIODevice (deviceShape.deviceName, deviceShape.typeName),
          inputName (inName),
          outputName (outName),
          shape (deviceShape),
          waiting (std::move (waitingNames))
    {
        if (! openClient())
            return;
        const auto& jack = JackLibrary::get();
        if (inputName.isNotEmpty() || outputName.isNotEmpty())
        {
            shape.capture = portsOfClient (jack, client, inputName, JackPortIsOutput);
            shape.playback = portsOfClient (jack, client, outputName, JackPortIsInput);
        }
        inputSources = shape.capture;
        outputTargets = shape.playback;
        registerPorts();
    }

    ~JackDevice() override
    {
        close();
        stopWaiting();
        // A client whose server went is the library's to free (see serverWent).
        if (serverRuns())
            JackLibrary::get().clientClose (client);
    }

    juce::StringArray getOutputChannelNames() override { return shape.fullChannelNames ? outputTargets : shortNames (outputTargets); }
    juce::StringArray getInputChannelNames() override { return shape.fullChannelNames ? inputSources : shortNames (inputSources); }
    juce::Array<double> getAvailableSampleRates() override { return { getCurrentSampleRate() }; }
    juce::Array<int> getAvailableBufferSizes() override { return { getCurrentBufferSizeSamples() }; }
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        close();
        if (client != nullptr && ! serverRuns())
            serverWent();
        if (client == nullptr)
        {
            lastError = serverWaitedFor ? "The sound server has stopped." : "No sound server answers.";
            return lastError;
        }
        lastError.clear();
        activeIns = ins;
        activeIns.setRange (inputSources.size(), juce::jmax (0, activeIns.getHighestBit() + 1 - inputSources.size()), false);
        activeOuts = outs;
        activeOuts.setRange (outputTargets.size(), juce::jmax (0, activeOuts.getHighestBit() + 1 - outputTargets.size()), false);
        if (JackLibrary::get().activate (client) != 0)
        {
            lastError = "The sound server refused the client.";
            return lastError;
        }
        const auto& jack = JackLibrary::get();
        for (int i = 0; i < (int) inPorts.size(); ++i)
            if (activeIns[i] && inPorts[(size_t) i] != nullptr)
                jack.connect (client, inputSources[i].toRawUTF8(), jack.portName (inPorts[(size_t) i]));
        for (int i = 0; i < (int) outPorts.size(); ++i)
            if (activeOuts[i] && outPorts[(size_t) i] != nullptr)
                jack.connect (client, jack.portName (outPorts[(size_t) i]), outputTargets[i].toRawUTF8());
        opened = true;
        rememberConnections();
        startTimer (lookIntervalMs);
        return {};
    }

    void close() override
    {
        stop();
        stopTimer();
        if (opened && serverRuns())
            JackLibrary::get().deactivate (client);
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (! opened || cb == nullptr || cb == callback || cb == resumeCallback)
            return;
        if (client == nullptr)
        {
            // Heard when the server is back.
            resumeCallback = cb;
            return;
        }
        cb->audioDeviceAboutToStart (this);
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::SpinLock::ScopedLockType sl (callbackLock);
            old = callback;
            callback = cb;
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    void stop() override
    {
        resumeCallback = nullptr;
        if (auto* old = takeCallback())
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr || resumeCallback != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override
    {
        if (serverRuns())
            bufferSize = (int) JackLibrary::get().bufferSize (client);
        return bufferSize;
    }

    double getCurrentSampleRate() override
    {
        if (serverRuns())
            rateHz = (double) JackLibrary::get().sampleRate (client);
        return rateHz;
    }

    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override
    {
        return shape.portLatencies ? portLatency (outPorts, JackPlaybackLatency, outputLatency) : 0;
    }
    int getInputLatencyInSamples() override { return shape.portLatencies ? portLatency (inPorts, JackCaptureLatency, inputLatency) : 0; }
    int getXRunCount() const noexcept override { return xrunsBefore + (notices != nullptr ? notices->xruns.load() : 0); }

    bool waitsForServer() const { return serverWaitedFor; }

    void lookForServerNow()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (! serverWaitedFor || search == nullptr)
            return;
        if (search->answered.load() || jackServerAnswers())
            comeBack();
        else
            search->hurry.store (true);
    }

private:
    bool serverRuns() const { return client != nullptr && notices != nullptr && ! notices->shutDown.load(); }

    bool openClient()
    {
        const auto& jack = JackLibrary::get();
        if (! jack.loaded())
            return false;
        jack_status_t status {};
        client = jack.clientOpen (shape.clientName.toRawUTF8(), JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        // A dead client the library has not freed yet may still call into its notices.
        if (notices != nullptr)
            retiredNotices.push_back (notices);
        notices = std::make_shared<ServerNotices>();
        jack.setProcessCallback (client, &JackDevice::processThunk, this);
        if (jack.onInfoShutdown != nullptr)
            jack.onInfoShutdown (client, &ServerNotices::onInfoShutdown, notices.get());
        else
            jack.onShutdown (client, &ServerNotices::onShutdown, notices.get());
        jack.setPortConnectCallback (client, &ServerNotices::onConnect, notices.get());
        jack.setXrunCallback (client, &ServerNotices::onXrun, notices.get());
        rateHz = (double) jack.sampleRate (client);
        bufferSize = (int) jack.bufferSize (client);
        return true;
    }

    /** One port per channel, "in_1", ... and "out_1", ...: the same names every time. */
    void registerPorts()
    {
        const auto& jack = JackLibrary::get();
        inPorts.clear();
        outPorts.clear();
        for (int i = 0; i < inputSources.size(); ++i)
            inPorts.push_back (jack.portRegister (client, ("in_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                                  JackPortIsInput, 0));
        for (int i = 0; i < outputTargets.size(); ++i)
            outPorts.push_back (jack.portRegister (client, ("out_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE,
                                                   JackPortIsOutput, 0));
        inPointers.assign (inPorts.size(), nullptr);
        outPointers.assign (outPorts.size(), nullptr);
    }

    int portLatency (const std::vector<jack_port_t*>& ports, jack_latency_callback_mode_t mode, int& kept)
    {
        const auto& jack = JackLibrary::get();
        if (! serverRuns() || jack.portLatencyRange == nullptr)
            return kept;
        int largest = 0;
        for (auto* port : ports)
            if (port != nullptr)
            {
                jack_latency_range_t range {};
                jack.portLatencyRange (port, mode, &range);
                largest = juce::jmax (largest, (int) juce::jmin (range.max, (jack_nframes_t) (1 << 20)));
            }
        kept = largest;
        return kept;
    }

    juce::AudioIODeviceCallback* takeCallback()
    {
        const juce::SpinLock::ScopedLockType sl (callbackLock);
        auto* old = callback;
        callback = nullptr;
        return old;
    }

    /** The connections of the device's ports, whoever made them, as they are now. */
    void rememberConnections()
    {
        const auto& jack = JackLibrary::get();
        std::vector<Connection> now;
        for (bool input : { true, false })
        {
            const auto& ports = input ? inPorts : outPorts;
            for (size_t i = 0; i < ports.size(); ++i)
                if (ports[i] != nullptr)
                    if (const char** others = jack.portGetAllConnections (client, ports[i]))
                    {
                        for (int k = 0; others[k] != nullptr; ++k)
                            now.push_back ({ input, (int) i, juce::String::fromUTF8 (others[k]) });
                        jack.freeMemory (others);
                    }
        }
        // A connection whose other port is gone was not undone by anyone: a server tearing its
        // ports down one by one as it ends takes them so, and a look between two of them would
        // forget the first. It is kept, to be made again when the port is back.
        for (const auto& was : connections)
        {
            const bool stillThere = std::any_of (now.begin(), now.end(), [&was] (const Connection& c)
                                                 { return c.input == was.input && c.port == was.port && c.other == was.other; });
            if (! stillThere && jack.portByName (client, was.other.toRawUTF8()) == nullptr)
                now.push_back (was);
        }
        connections = std::move (now);
    }

    void timerCallback() override
    {
        if (client != nullptr && notices->shutDown.load())
            serverWent();
        else if (client != nullptr && notices->connectionsChanged.exchange (false))
            rememberConnections();
        if (serverWaitedFor && search != nullptr && search->answered.load())
            comeBack();
    }

    /** The server has gone: the callback stops and a server is looked for off this thread. The
        device keeps its names, channels and figures meanwhile. */
    void serverWent()
    {
        if (auto* old = takeCallback())
        {
            resumeCallback = old;
            old->audioDeviceStopped();
        }
        xrunsBefore += notices->xruns.load();
        // The dead client is not closed here: jackd's library closes and frees every client
        // of a server that went when the process next opens one (the search's first look),
        // and a second close would free it twice. Its ports stay as they are until then.
        client = nullptr;
        if (! serverWaitedFor)
        {
            serverWaitedFor = true;
            if (waiting != nullptr)
            {
                waiting->inputs.add (inputName);
                waiting->outputs.add (outputName);
            }
        }
        searchForServer();
    }

    void searchForServer()
    {
        search = std::make_shared<ServerSearch>();
        // The notices stay for as long as the dead client may call into them.
        searcher.start ([deadNotices = notices, found = search] (const std::atomic<bool>& stopRequested)
                        {
                            while (! stopRequested.load())
                            {
                                if (jackServerAnswers())
                                {
                                    found->answered.store (true);
                                    return;
                                }
                                for (int waitedMs = 0; waitedMs < searchIntervalMs && ! stopRequested.load()
                                                       && ! found->hurry.exchange (false);
                                     waitedMs += 10)
                                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                            } });
    }

    /** A server answers again: the client, its ports and their connections as they were, and the
        callback started at the new server's figures. */
    void comeBack()
    {
        search.reset();
        if (! openClient())
        {
            searchForServer();
            return;
        }
        registerPorts();
        auto* cb = resumeCallback;
        resumeCallback = nullptr;
        if (cb != nullptr)
        {
            cb->audioDeviceAboutToStart (this);
            const juce::SpinLock::ScopedLockType sl (callbackLock);
            callback = cb;
        }
        const auto& jack = JackLibrary::get();
        if (jack.activate (client) != 0)
        {
            if (auto* old = takeCallback())
            {
                resumeCallback = old;
                old->audioDeviceStopped();
            }
            jack.clientClose (client);
            client = nullptr;
            searchForServer();
            return;
        }
        for (auto& c : connections)
        {
            const auto& ports = c.input ? inPorts : outPorts;
            if (c.port >= (int) ports.size() || ports[(size_t) c.port] == nullptr)
                continue;
            const char* ours = jack.portName (ports[(size_t) c.port]);
            if (c.input)
                jack.connect (client, c.other.toRawUTF8(), ours);
            else
                jack.connect (client, ours, c.other.toRawUTF8());
        }
        rememberConnections();
        stopWaiting();
    }

    void stopWaiting()
    {
        search.reset();
        if (serverWaitedFor)
        {
            serverWaitedFor = false;
            if (waiting != nullptr)
            {
                WaitingNames::removeOne (waiting->inputs, inputName);
                WaitingNames::removeOne (waiting->outputs, outputName);
            }
        }
    }

    static int processThunk (jack_nframes_t frames, void* self)
    {
        static_cast<JackDevice*> (self)->processRealTime ((int) frames);
        return 0;
    }

    /** Server's process thread: no allocation, a try-lock only; silence when the lock is taken. */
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
        if (sl.isLocked() && callback != nullptr && numIns + numOuts > 0)
            callback->audioDeviceIOCallbackWithContext (inPointers.data(), numIns, outPointers.data(), numOuts, frames, {});
    }

public:
    const juce::String inputName, outputName;

private:
    ServerClientShape shape;
    std::shared_ptr<WaitingNames> waiting;
    jack_client_t* client = nullptr;
    std::shared_ptr<ServerNotices> notices;
    std::vector<std::shared_ptr<ServerNotices>> retiredNotices;
    /** The capture ports of the input device and the playback ports of the output device. */
    juce::StringArray inputSources, outputTargets;
    std::vector<jack_port_t*> inPorts, outPorts;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
    juce::BigInteger activeIns, activeOuts;
    std::vector<Connection> connections;
    double rateHz = 0.0;
    int bufferSize = 0, inputLatency = 0, outputLatency = 0, xrunsBefore = 0;
    bool opened = false;
    bool serverWaitedFor = false;
    juce::String lastError;

    juce::SpinLock callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    /** The callback to start again when the server is back. */
    juce::AudioIODeviceCallback* resumeCallback = nullptr;

    std::shared_ptr<ServerSearch> search;
    BoundedWorker searcher;
};

class JackDeviceType final : public juce::AudioIODeviceType
{
public:
    JackDeviceType() : juce::AudioIODeviceType (jackDeviceTypeName) {}

    void scanForDevices() override
    {
        scanned = true;
        inputNames.clear();
        outputNames.clear();
        const auto& jack = JackLibrary::get();
        jack_status_t status {};
        auto* client = jack.loaded() ? jack.clientOpen ("Zantu Mix devices", JackNoStartServer, &status) : nullptr;
        if (client == nullptr)
            return;
        for (bool input : { true, false })
            if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, input ? JackPortIsOutput : JackPortIsInput))
            {
                auto& names = input ? inputNames : outputNames;
                for (int i = 0; ports[i] != nullptr; ++i)
                {
                    const auto owner = juce::String::fromUTF8 (ports[i]).upToFirstOccurrenceOf (":", false, false);
                    if (owner != jackClientName)
                        names.addIfNotAlreadyThere (owner);
                }
                jack.freeMemory (ports);
            }
        jack.clientClose (client);
    }

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        auto names = wantInputNames ? inputNames : outputNames;
        for (auto& name : wantInputNames ? waiting->inputs : waiting->outputs)
            if (name.isNotEmpty())
                names.addIfNotAlreadyThere (name);
        return names;
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        if (auto* d = dynamic_cast<JackDevice*> (device))
            return getDeviceNames (asInput).indexOf (asInput ? d->inputName : d->outputName);
        return -1;
    }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        if (! scanned)
            scanForDevices();
        if (! getDeviceNames (true).contains (inputName) && ! getDeviceNames (false).contains (outputName))
            return nullptr;
        const ServerClientShape shape { outputName.isEmpty() ? inputName : outputName, jackDeviceTypeName, jackClientName, {}, {} };
        return new JackDevice (shape, inputName, outputName, waiting);
    }

private:
    juce::StringArray inputNames, outputNames;
    std::shared_ptr<WaitingNames> waiting = std::make_shared<WaitingNames>();
    bool scanned = false;
};
} // namespace

std::unique_ptr<juce::AudioIODeviceType> makeJackDeviceType() { return std::make_unique<JackDeviceType>(); }

std::unique_ptr<juce::AudioIODevice> makeServerClientDevice (const ServerClientShape& shape)
{
    return std::make_unique<JackDevice> (shape, juce::String(), juce::String(), nullptr);
}

bool waitsForSoundServer (juce::AudioIODevice& device)
{
    auto* jack = dynamic_cast<JackDevice*> (&device);
    return jack != nullptr && jack->waitsForServer();
}

void lookForSoundServerNow (juce::AudioIODevice& device)
{
    if (auto* jack = dynamic_cast<JackDevice*> (&device))
        jack->lookForServerNow();
}
