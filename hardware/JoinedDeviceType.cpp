/*
 * Offers one device built from a planned set of ports, and lists it only while that set has a port
 * in it. The plan is a single static shared by listing and creation, so setJoinedPorts has to come
 * before either. Creation copies the port lists into a shape and leaves the running of the client
 * to the JACK device code.
 */
#include "hardware/JoinedDeviceType.h"

#include "hardware/DeviceCatalogue.h"
#include "hardware/JackDeviceType.h"

namespace
{
JoinedPorts& plannedPorts()
{
    static JoinedPorts ports;
    return ports;
}

class JoinedDeviceType final : public juce::AudioIODeviceType
{
public:
    JoinedDeviceType() : juce::AudioIODeviceType (joinedDeviceTypeName) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override
    {
        const auto& p = plannedPorts();
        // One direction is enough: two capture ports and no playback ports still list the device.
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
        // Checked again here because the plan can have been emptied since the names were listed.
        // Either name may ask for the device.
        if ((p.capture.isEmpty() && p.playback.isEmpty()) || (outputName != joinedDeviceName && inputName != joinedDeviceName))
            return nullptr;
        // One client of the server whose ports are the members', waiting as the JACK device does
        // for a server that went.
        ServerClientShape shape { joinedDeviceName, joinedDeviceTypeName, joinedDeviceName, p.capture, p.playback };
        shape.fullChannelNames = true;
        shape.portLatencies = false; // the members' latencies are the server's: the round trip reads its ports
        // The caller owns the returned pointer.
        return makeServerClientDevice (shape).release();
    }
};
} // namespace

void setJoinedPorts (const JoinedPorts& ports) { plannedPorts() = ports; }

JoinedPorts joinedPorts() { return plannedPorts(); }

std::unique_ptr<juce::AudioIODeviceType> makeJoinedDeviceType() { return std::make_unique<JoinedDeviceType>(); }
