#include "mainwindow/setup/MainSetupHost.h"

#include "hardware/HardwareWindowRecords.h"
#include "hardware/capture/AppCaptureManager.h"
#include "mainwindow/MainComponent.h"
#include "platform/FolderLock.h"

MainSetupHost::MainSetupHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::Component& MainSetupHost::window() { return main; }

juce::PropertiesFile* MainSetupHost::settings() { return main.settings(); }

void MainSetupHost::writeSetting (const juce::String& key, const juce::var& value, bool saveNow) { main.writeSetting (key, value, saveNow); }

void MainSetupHost::tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message)
{
    main.sceneHost.tell (icon, title, message);
}

void MainSetupHost::showAbout() { main.showAbout(); }

juce::TextButton& MainSetupHost::helpBalloonsButton() { return main.widgets.helpBalloonsButton; }

void MainSetupHost::installToolbarTooltips() { main.toolbarWidgetsControl.installToolbarTooltips(); }

juce::String MainSetupHost::offeredUpdateVersion() { return main.update.offeredUpdateVersion; }

juce::Label& MainSetupHost::updateNoticeLabel() { return main.widgets.updateNoticeLabel; }

void MainSetupHost::menuItemsChanged() { main.commandsControl.menuItemsChanged(); }

bool MainSetupHost::settingsHeldElsewhere() { return main.settingsLock != nullptr && main.settingsLock->heldElsewhere(); }

void MainSetupHost::applyToolbarTexts() { main.toolbarWidgetsControl.applyToolbarTexts(); }

void MainSetupHost::refreshThemeButtonLabel() { main.themesControl.refreshThemeButtonLabel(); }

const juce::OwnedArray<ChannelStrip>& MainSetupHost::strips() { return main.mixer.strips; }

void MainSetupHost::chooseProcessing (bool use64) { main.sceneDocument->chooseProcessing (use64); }

void MainSetupHost::checkForUpdates() { main.update.checkForUpdates (true); }

void MainSetupHost::showKeyCommands() { main.keysControl.showKeyCommands(); }

AppCaptureManager* MainSetupHost::appCapture() { return main.appCaptureManager.get(); }

bool MainSetupHost::roomsDockShown() { return main.online.orvixDockShown; }

void MainSetupHost::setRoomsDock (bool show) { main.online.setOrvixDock (show, false); }

void MainSetupHost::toggleOrvixBell() { main.online.toggleOrvixBell(); }

bool MainSetupHost::webRemoteAvailable() { return main.webRemoteControl.server() != nullptr; }

void MainSetupHost::showWebRemote() { main.webRemoteControl.showWindow(); }

HardwareWindowHost MainSetupHost::makeHardwareWindowHost() { return main.hardwareHost.makeHardwareWindowHost(); }

MidiInputPorts* MainSetupHost::midiPorts() { return main.midiPorts.get(); }

void MainSetupHost::saveDisabledPorts() { main.learnHost.saveDisabledHook(); }

void MainSetupHost::saveAudioDeviceState() { main.saveAudioDeviceState(); }

void MainSetupHost::confirmUnsaved (std::function<void()> continuation) { main.sceneDocument->confirmUnsaved (std::move (continuation)); }

std::vector<std::pair<int, juce::String>> MainSetupHost::retroSourceItems() { return main.retroControl.retroSourceItems(); }

void MainSetupHost::setRetroSource (int code) { main.retroControl.setRetroSource (code); }

void MainSetupHost::updateRecIndicators() { main.retroControl.updateRecIndicators(); }

juce::PopupMenu MainSetupHost::playerOutMenu() { return main.mediaControl.fillPlayerOutMenu(); }

void MainSetupHost::togglePlayerOut (int item) { main.mediaControl.togglePlayerOut (item); }
