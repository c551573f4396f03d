#include "mainwindow/setup/MainSetupHost.h"

#include "hardware/HardwareWindowRecords.h"
#include "mainwindow/MainComponent.h"

MainSetupHost::MainSetupHost (MainComponent& mainWindow) : main (mainWindow) {}

void MainSetupHost::tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message)
{
    main.sceneHost.tell (icon, title, message);
}

void MainSetupHost::chooseProcessing (bool use64) { main.sceneDocument->chooseProcessing (use64); }

void MainSetupHost::checkForUpdates() { main.update.checkForUpdates (true); }

void MainSetupHost::showKeyCommands() { main.keysControl.showKeyCommands(); }

bool MainSetupHost::roomsDockShown() { return main.online.orvixDockShown; }

void MainSetupHost::setRoomsDock (bool show) { main.online.setOrvixDock (show, false); }

void MainSetupHost::toggleOrvixBell() { main.online.toggleOrvixBell(); }

bool MainSetupHost::webRemoteAvailable() { return main.webRemoteControl.server() != nullptr; }

void MainSetupHost::showWebRemote() { main.webRemoteControl.showWindow(); }

HardwareWindowHost MainSetupHost::makeHardwareWindowHost() { return main.hardwareHost.makeHardwareWindowHost(); }

void MainSetupHost::saveDisabledPorts() { main.learnHost.saveDisabledHook(); }

void MainSetupHost::confirmUnsaved (std::function<void()> continuation) { main.sceneDocument->confirmUnsaved (std::move (continuation)); }
