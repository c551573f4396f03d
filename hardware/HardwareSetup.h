#pragma once

// The audio hardware setup: the interfaces the user joined into one device,
// with their channel counts and the master (clock) device, kept in the
// settings as JSON. The connected devices come from a HardwareLayer, one
// narrow interface over the host's device system, so the start-up decisions
// are tested on a fake one. This system makes no aggregate devices:
// createAggregateDevice answers an empty name. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

struct HardwareSetup
{
    struct Device
    {
        juce::String name;
        int ins = 0;
        int outs = 0;

        bool operator== (const Device&) const = default;
    };

    std::vector<Device> devices;
    juce::String masterName;

    bool operator== (const HardwareSetup&) const = default;
};

/** One connected device: its name, channel counts and, when another connected
    device shares the name, a distinct name (" (In)" or " (Out)" appended). */
struct HardwareDevice
{
    juce::String name;
    juce::String distinctName;
    int ins = 0;
    int outs = 0;
};

/** The host's devices as the hardware setup sees them. */
class HardwareLayer
{
public:
    virtual ~HardwareLayer() = default;

    /** The connected devices (names and channel counts), in the system's order. */
    virtual std::vector<HardwareDevice> connectedDevices() = 0;

    /** Makes a private device of the setup's devices; its name, or empty on failure. */
    virtual juce::String makeAggregate (const HardwareSetup&) { return {}; }
};

/** The layer over the device types of the process (the offline device type when chosen). */
HardwareLayer& systemHardwareLayer();

/** Reads {devices: [{name, ins, outs}], master}; device and master names pass through
    virtualDeviceDisplayName, then lose a trailing " In", " Out" or " Mix" unless they are role
    names. Channel counts are clamped to 0..512; anything that is not an object gives an empty setup. */
HardwareSetup hardwareSetupFromJson (const juce::var& json);
juce::var hardwareSetupToJson (const HardwareSetup& setup);

/** The connected devices with their distinct names filled. */
std::vector<HardwareDevice> listHardwareDevices (HardwareLayer& layer);

/** True when another connected device has the same name in the same direction. */
bool hasDuplicateDevice (HardwareLayer& layer, const juce::String& name);

/** The setup with only the devices connected now (matched by name or distinct name); the master
    stays when present, else the first device becomes it. The missing names go to missing. */
HardwareSetup keepConnectedDevices (HardwareLayer& layer, const HardwareSetup& setup, juce::StringArray* missing = nullptr);

/** The aggregate device of the setup: its name, empty on failure (always here: the layer of this
    system makes none). */
juce::String createAggregateDevice (HardwareLayer& layer, const HardwareSetup& setup);
