#pragma once

// The Setup menu's actions on the rest of the main window as the setup controller sees
// them (SetupController::Host): the scenes' boxes and unsaved question, the update check,
// the rooms dock and bell, the web remote, the key commands and the hardware session.
// MainComponent holds it beside its setup controller. Message thread.

#include "mainwindow/setup/SetupController.h"

class MainComponent;

class MainSetupHost : public SetupController::Host
{
public:
    explicit MainSetupHost (MainComponent& main);

    void tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message) override;
    void chooseProcessing (bool use64) override;
    void checkForUpdates() override;
    void showKeyCommands() override;
    bool roomsDockShown() override;
    void setRoomsDock (bool show) override;
    void toggleOrvixBell() override;
    bool webRemoteAvailable() override;
    void showWebRemote() override;

    HardwareWindowHost makeHardwareWindowHost() override;
    void saveDisabledPorts() override;
    void confirmUnsaved (std::function<void()> continuation) override;

private:
    MainComponent& main;
};
