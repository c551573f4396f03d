#pragma once

// The audio hardware setup: the interfaces the user joined into one device,
// in channel order, with the channel counts each contributes and the clock
// master, kept in the settings ("hardwareSetup", one line of JSON) and in
// every mixer state ("hardware"). Every stored copy that is to become the
// setup in use is read through hardwareSetupFromJson, then
// keepConnectedDevices. Message thread.

#include "hardware/DeviceCatalogue.h"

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
    /** The clock master's name; one of the devices' whenever there are devices. */
    juce::String master;

    bool operator== (const HardwareSetup&) const = default;

    juce::StringArray deviceNames() const
    {
        juce::StringArray names;
        for (auto& d : devices)
            names.add (d.name);
        return names;
    }
};

/** Reads {devices: [{name, ins, outs}], master}. Names pass through virtualDeviceDisplayName; the
    maker's virtual devices stored as " In" / " Out" / " Mix" halves merge into one " Mix" device
    (2 in, 2 out) at the first half's place, the master following. Channel counts are clamped to
    0..512. Anything that is not an object gives an empty setup; a master that names no device
    becomes the first device. */
HardwareSetup hardwareSetupFromJson (const juce::var& json);
juce::var hardwareSetupToJson (const HardwareSetup& setup);

/** The setup's devices connected now, matched by display name, then by system name, each with
    its current display name and full channel counts; the master stays when kept, else the first
    kept device takes over. The names not found go to missing. */
HardwareSetup keepConnectedDevices (HardwareLayer& layer, const HardwareSetup& setup, juce::StringArray* missing = nullptr);

/** True when another connected device has the same system name and shares a direction with the
    named one: the device manager cannot open it by that name alone. */
bool hasDuplicateDevice (HardwareLayer& layer, const HardwareSetup::Device& device);
