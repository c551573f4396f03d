#pragma once

// The start-up choice of the device to open: the saved device state and the
// saved hardware setup are read, the setup is filtered to the devices present
// now, the joined device is made when several interfaces are joined (or the
// one interface has a namesake), and the device type and names to open are
// written into the saved state. Opening itself and aligning the setup with the
// device that opened are the caller's. Message thread.

#include "hardware/HardwareSetup.h"

#include <juce_core/juce_core.h>

#include <memory>

struct DeviceOpenPlan
{
    /** The saved state with the names written, or null (no text, not XML). */
    std::unique_ptr<juce::XmlElement> state;
    /** The setup read and filtered; emptied when its joined device could not be made. */
    HardwareSetup setup;

    /** The state to hand to the device manager: only one tagged DEVICESETUP. */
    const juce::XmlElement* stateForDeviceManager() const
    {
        return state != nullptr && state->hasTagName ("DEVICESETUP") ? state.get() : nullptr;
    }
};

/** Longest settings text read as device state or hardware setup. */
inline constexpr int maxDeviceSettingsChars = 1 << 20;

/** Reads "audioDeviceState" and "hardwareSetup" texts and decides what to open. */
DeviceOpenPlan planDeviceOpening (HardwareLayer& layer, const juce::String& deviceStateText, const juce::String& hardwareSetupText);
