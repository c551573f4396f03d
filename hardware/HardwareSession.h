#pragma once

// The hardware in use and the operations that change it: opening a setup
// (directly by the device's system name, or through the joined device),
// applying a chosen setup with undo and the port remap, keeping the setup in
// step with the device the device manager has open, the hardware port names
// in channel order, the devices ever opened ("knownHwDevices") and the notice
// about known devices that are missing. What the main window does around
// these steps (undo, the strips, the settings file, message boxes, the
// hardware window) is reached through HardwareHost. Message thread.
//
// A failed open changes nothing the user relies on: the join is checked
// (master, members, sound server) before the open device is closed, the
// device manager's error text is examined, and on failure the previous device
// is opened again while the setup in use, the port lists and the stored
// setup stay as they were.

#include "hardware/HardwareSetup.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** What the hardware operations need of the main window. */
class HardwareHost
{
public:
    virtual ~HardwareHost() = default;

    virtual juce::AudioDeviceManager& deviceManager() = 0;
    virtual HardwareLayer& hardwareLayer() = 0;

    /** The user settings; false when the settings file cannot be had. */
    virtual bool settingsAvailable() { return false; }
    virtual juce::String setting (const juce::String& key)
    {
        juce::ignoreUnused (key);
        return {};
    }
    virtual bool hasSetting (const juce::String& key)
    {
        juce::ignoreUnused (key);
        return false;
    }
    /** Writes the value and saves the settings file if it needs writing. */
    virtual void writeSetting (const juce::String& key, const juce::String& value) { juce::ignoreUnused (key, value); }

    /** The "Audio hardware" warning: errorText as it is, or the host's own sentence when empty. */
    virtual void showHardwareWarning (const juce::String& errorText) { juce::ignoreUnused (errorText); }
    /** The notice that these known devices are not connected. */
    virtual void showNotConnected (const juce::StringArray& names) { juce::ignoreUnused (names); }

    virtual void pushUndoIfChanged() {}
    virtual void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames)
    {
        juce::ignoreUnused (from, to, remapNames);
    }
    /** Sets the unsaved-changes mark and the window title. */
    virtual void markUnsaved() {}

    /** Every strip rebuilds its port lists later. */
    virtual void queuePortListRebuild() {}
    /** The hardware port names changed: the strips' lists and labels follow them. */
    virtual void hardwarePortNamesChanged() {}
    virtual void refreshAudioStatus() {}
    /** Posts a rebuild of the hardware window when it is shown. */
    virtual void rebuildHardwareWindowSoon() {}

    virtual juce::uint32 millisecondCounter() { return juce::Time::getMillisecondCounter(); }
};

class HardwareSession
{
public:
    explicit HardwareSession (HardwareHost& host);

    /** Makes the setup the open device; true when it is now in use. */
    bool openHardware (const HardwareSetup& setup);

    /** Keeps the connected devices, pushes an undo step, opens, remaps the ports (when asked),
        stores "hardwareSetup", marks the mixer changed and names missing known devices. The
        setup in use asked again does nothing at all. An open device waiting for its sound server
        looks for it first, and is its client again when it answers. */
    void applyHardwareSetup (const HardwareSetup& requested, bool remapPorts);

    /** Names the missing devices that were ever opened here, from 20 s after start on. */
    void reportNotConnectedDevices (const juce::StringArray& missing);

    /** The port names of the setup in use, from the catalogue; the host hears of a change. */
    void refreshHardwarePorts();

    /** After the device manager changed: a plain open device becomes the setup (under its
        display name), the joined device leaves it as it is. */
    void syncHardwareSetupWithDevice();

    void rememberKnownDevices (const HardwareSetup& setup);
    juce::StringArray loadKnownDevices();

    /** The setup in use. */
    HardwareSetup currentHardware;
    /** Hardware input and output names in channel order (empty where a device names none). */
    juce::StringArray inputNames, outputNames;
    /** When the main window was made (the not-connected notice waits 20 s from here). */
    juce::uint32 createdAtMs = 0;

private:
    juce::String displayNameOfOpenDevice (const juce::String& systemName, int ins, int outs);
    void reopen (const juce::String& type, const juce::AudioDeviceManager::AudioDeviceSetup& setup);

    HardwareHost& host;
};
