#pragma once

// The main window as the hardware operations see it: HardwareHost over
// MainComponent's device manager, settings file, strips, undo history and
// message boxes; and the window's side of the hardware: the record the Audio
// Hardware window is handed (the setup's Host, which opens that window) and
// the open device's channels handed to the strips' routing lists. Message
// thread.

#include "hardware/HardwareSession.h"
#include "mainwindow/setup/SetupController.h"

class MainComponent;

class MainHardwareHost : public HardwareHost,
                         public SetupController::Host
{
public:
    explicit MainHardwareHost (MainComponent& main);

    juce::AudioDeviceManager& deviceManager() override;
    HardwareLayer& hardwareLayer() override;
    bool settingsAvailable() override;
    juce::String setting (const juce::String& key) override;
    bool hasSetting (const juce::String& key) override;
    void writeSetting (const juce::String& key, const juce::String& value) override;
    void showHardwareWarning (const juce::String& errorText) override;
    void showNotConnected (const juce::StringArray& names) override;
    void pushUndoIfChanged() override;
    void remapPortsToSetup (const HardwareSetup& from, const HardwareSetup& to, bool remapNames) override;
    void markUnsaved() override;
    void queuePortListRebuild() override;
    void hardwarePortNamesChanged() override;
    void refreshAudioStatus() override;
    void rebuildHardwareWindowSoon() override;

    /** Hands the open device's active channels and their names to the strips' routing lists. */
    void refreshDeviceChannels();
    /** The record the Audio Hardware window is handed: this window's device manager and
        callbacks that check the window still exists (applySetup is posted). */
    HardwareWindowHost makeHardwareWindowHost() override;

private:
    MainComponent& main;
};
