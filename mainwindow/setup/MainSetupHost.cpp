/*
 * Passes the setup controller's two requests on to the main window's hardware host and learn host,
 * keeping no state.
 */
#include "mainwindow/setup/MainSetupHost.h"

#include "hardware/HardwareWindowRecords.h"
#include "mainwindow/MainComponent.h"

MainSetupHost::MainSetupHost (MainComponent& mainWindow) : main (mainWindow) {}

HardwareWindowHost MainSetupHost::makeHardwareWindowHost() { return main.hardwareHost.makeHardwareWindowHost(); }

void MainSetupHost::saveDisabledPorts() { main.learnHost.saveDisabledHook(); }
