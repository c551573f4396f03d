#pragma once

// What the Audio Hardware window exchanges with the main window: a snapshot of
// the devices that can join the setup and of the setup in use, built afresh on
// every call, and the host record of the device manager and the callbacks the
// window's pages use. Plain values; message thread.

#include "hardware/HardwareSetup.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

struct HardwareDialogInfo
{
    struct Device
    {
        juce::String name;
        int ins = 0;
        int outs = 0;
        bool isVirtualCable = false;
    };

    /** Every device that can join the setup now, in the catalogue's order. */
    std::vector<Device> devices;
    /** The setup in use. */
    HardwareSetup setup;
};

/** The connected devices as the window lists them, and a copy of the setup in use. */
HardwareDialogInfo makeHardwareDialogInfo (HardwareLayer& layer, const HardwareSetup& setupInUse);

/** Handed to the window, which keeps it as long as it lives. */
struct HardwareWindowHost
{
    juce::AudioDeviceManager* deviceManager = nullptr;
    std::function<HardwareDialogInfo()> getInfo;
    std::function<HardwareSetup()> getSetup;
    std::function<void()> defaultMasterOutChanged;
    std::function<void (const HardwareSetup&)> applySetup;
};
