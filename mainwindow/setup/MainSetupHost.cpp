#include "mainwindow/setup/MainSetupHost.h"

#include "hardware/HardwareWindowRecords.h"
#include "mainwindow/MainComponent.h"

MainSetupHost::MainSetupHost (MainComponent& mainWindow) : main (mainWindow) {}

bool MainSetupHost::webRemoteAvailable() { return main.webRemoteControl.server() != nullptr; }

void MainSetupHost::showWebRemote() { main.webRemoteControl.showWindow(); }

HardwareWindowHost MainSetupHost::makeHardwareWindowHost() { return main.hardwareHost.makeHardwareWindowHost(); }

void MainSetupHost::saveDisabledPorts() { main.learnHost.saveDisabledHook(); }
