#pragma once

// The Setup menu's actions on the rest of the main window as the setup controller sees
// them (SetupController::Host): the web remote, the key commands and the hardware session.
// MainComponent holds it beside its setup controller. Message thread.

#include "mainwindow/setup/SetupController.h"

class MainComponent;

class MainSetupHost : public SetupController::Host
{
public:
    explicit MainSetupHost (MainComponent& main);

    void showKeyCommands() override;
    bool webRemoteAvailable() override;
    void showWebRemote() override;

    HardwareWindowHost makeHardwareWindowHost() override;
    void saveDisabledPorts() override;

private:
    MainComponent& main;
};
