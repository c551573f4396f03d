#pragma once

// The Setup menu's actions on the rest of the main window as the setup controller sees
// them (SetupController::Host): the hardware session's record and the stored MIDI
// ports.
// MainComponent holds it beside its setup controller. Message thread.

#include "mainwindow/setup/SetupController.h"

class MainComponent;

class MainSetupHost : public SetupController::Host
{
public:
    explicit MainSetupHost (MainComponent& main);

    HardwareWindowHost makeHardwareWindowHost() override;
    void saveDisabledPorts() override;

private:
    MainComponent& main;
};
