// The hardware layer of this machine. While a JACK server answers (jackd, or
// PipeWire's JACK layer), the devices are its clients that own physical
// ports: the UID is the client name, the channels are the client's capture
// ports (inputs) and playback ports (outputs), named as the ports are. Else
// the devices are what the framework's ALSA type lists, each opened once to
// read its channel names (a busy one keeps the names it had when last read).
// The offline device alone when it is chosen.
//
// Joining: the sound server already runs every device node on one graph clock
// and resamples the followers to the driver, so a joined device is one JACK
// client ("Zantu Mix Duvu Hardware", the "Joined" device type) whose ports are
// connected to the members' ports in setup order. Without a server only one
// interface can be opened, and a join is refused.

#include "hardware/DeviceCatalogue.h"
#include "hardware/JackLibrary.h"
#include "hardware/JoinedDeviceType.h"
#include "hardware/OfflineDeviceType.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>

namespace
{
constexpr const char* noServerText = "Joining several interfaces needs a running sound server (PipeWire or JACK).";

struct JackClientPorts
{
    juce::StringArray capture, playback; // full port names
};

/** The clients with physical ports, in the order the server lists their first port. */
std::vector<std::pair<juce::String, JackClientPorts>> physicalJackClients (double& rateHz, bool& answered)
{
    std::vector<std::pair<juce::String, JackClientPorts>> clients;
    answered = false;
    const auto& jack = JackLibrary::get();
    if (! jack.loaded())
        return clients;
    jack_status_t status {};
    auto* client = jack.clientOpen ("Zantu Mix catalogue", JackNoStartServer, &status);
    if (client == nullptr)
        return clients;
    answered = true;
    rateHz = (double) jack.sampleRate (client);
    if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
        {
            const juce::String full = juce::String::fromUTF8 (ports[i]);
            const auto owner = full.upToFirstOccurrenceOf (":", false, false);
            auto* port = jack.portByName (client, ports[i]);
            if (port == nullptr || owner.isEmpty() || owner == joinedDeviceName)
                continue;
            auto it = std::find_if (clients.begin(), clients.end(), [&] (auto& c)
                                    { return c.first == owner; });
            if (it == clients.end())
                it = clients.insert (clients.end(), { owner, {} });
            // A capture port is one the client writes: an output port of the graph.
            ((jack.portFlags (port) & JackPortIsOutput) != 0 ? it->second.capture : it->second.playback).add (full);
        }
        jack.freeMemory (ports);
    }
    jack.clientClose (client);
    return clients;
}

juce::StringArray shortNames (const juce::StringArray& full)
{
    juce::StringArray names;
    for (auto& f : full)
        names.add (f.fromFirstOccurrenceOf (":", false, false));
    return names;
}

/** A device the framework's type lists only by name, with the channel names it had when last
    probed: a device this process has open is busy and probes with none. */
struct KnownChannels
{
    std::map<juce::String, juce::StringArray> inputs, outputs;
};

std::vector<SystemDevice> frameworkTypeDevices (juce::AudioIODeviceType& type, KnownChannels& known)
{
    std::vector<SystemDevice> result;
    type.scanForDevices();
    std::map<juce::String, size_t> byName;
    for (bool input : { false, true })
        for (auto& name : type.getDeviceNames (input))
        {
            if (byName.find (name) == byName.end())
            {
                byName[name] = result.size();
                SystemDevice d;
                d.name = d.uid = name;
                result.push_back (d);
            }
            auto& d = result[byName[name]];
            juce::StringArray names;
            std::unique_ptr<juce::AudioIODevice> device (input ? type.createDevice ({}, name) : type.createDevice (name, {}));
            if (device != nullptr)
            {
                names = input ? device->getInputChannelNames() : device->getOutputChannelNames();
                const auto rates = device->getAvailableSampleRates();
                if (d.nominalRateHz <= 0.0 && ! rates.isEmpty())
                    d.nominalRateHz = rates[0];
            }
            auto& last = input ? known.inputs[name] : known.outputs[name];
            if (names.isEmpty())
                names = last;
            last = names;
            (input ? d.inputNames : d.outputNames) = names;
            (input ? d.numInputs : d.numOutputs) = names.size();
        }
    return result;
}

class SystemHardwareLayer final : public HardwareLayer
{
public:
    std::vector<SystemDevice> systemDevices() override
    {
        if (offlineDevicesChosen())
        {
            auto type = makeOfflineDeviceType();
            return frameworkTypeDevices (*type, known);
        }
        double rateHz = 0.0;
        bool answered = false;
        const auto clients = physicalJackClients (rateHz, answered);
        if (answered)
        {
            std::vector<SystemDevice> result;
            for (auto& [name, ports] : clients)
            {
                SystemDevice d;
                d.name = d.uid = name;
                d.inputNames = shortNames (ports.capture);
                d.outputNames = shortNames (ports.playback);
                d.numInputs = d.inputNames.size();
                d.numOutputs = d.outputNames.size();
                d.nominalRateHz = rateHz;
                result.push_back (d);
            }
            return result;
        }
        juce::OwnedArray<juce::AudioIODeviceType> types;
        juce::AudioDeviceManager().createAudioDeviceTypes (types);
        for (auto* type : types)
            if (type->getTypeName() == "ALSA")
                return frameworkTypeDevices (*type, known);
        return {};
    }

    juce::String deviceTypeOf (const juce::String& uid) override
    {
        if (uid == joinedDeviceName)
            return joinedDeviceTypeName;
        if (offlineDevicesChosen())
            return offlineDeviceTypeName;
        return jackServerAnswers() ? "JACK" : "ALSA";
    }

    bool makeJoinedDevice (const std::vector<JoinedMember>& members, const juce::String& masterUid,
                           juce::String& error) override
    {
        juce::ignoreUnused (masterUid); // the server's driver clocks every member
        double rateHz = 0.0;
        bool answered = false;
        const auto clients = physicalJackClients (rateHz, answered);
        if (! answered)
        {
            error = noServerText;
            return false;
        }
        JoinedPorts ports;
        for (auto& member : members)
            for (auto& [name, clientPorts] : clients)
                if (name == member.uid)
                {
                    ports.capture.addArray (clientPorts.capture);
                    ports.playback.addArray (clientPorts.playback);
                }
        setJoinedPorts (ports);
        return true;
    }

    void removeJoinedDevice() override { setJoinedPorts ({}); }

private:
    KnownChannels known;
};
} // namespace

HardwareLayer& systemHardwareLayer()
{
    static SystemHardwareLayer layer;
    return layer;
}
