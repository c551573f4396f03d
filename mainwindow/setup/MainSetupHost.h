#pragma once

// The main window as the setup controller sees it: SetupController::Host over
// MainComponent's settings file, message boxes, help settings, rooms dock,
// hardware record, device state, recorder and media outputs, and the toolbar,
// menu bar and strips the help settings and the language switch reach. MainComponent
// holds it beside its setup controller. Message thread.

#include "mainwindow/setup/SetupController.h"

class MainComponent;

class MainSetupHost : public SetupController::Host
{
public:
    explicit MainSetupHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow) override;
    void tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message) override;

    void showAbout() override;
    juce::TextButton& helpBalloonsButton() override;
    void installToolbarTooltips() override;
    juce::String offeredUpdateVersion() override;
    juce::Label& updateNoticeLabel() override;
    void menuItemsChanged() override;
    bool settingsHeldElsewhere() override;
    void applyToolbarTexts() override;
    void refreshThemeButtonLabel() override;
    const juce::OwnedArray<ChannelStrip>& strips() override;
    void chooseProcessing (bool use64) override;
    void checkForUpdates() override;
    void showKeyCommands() override;
    AppCaptureManager* appCapture() override;
    bool roomsDockShown() override;
    void setRoomsDock (bool show) override;
    void toggleOrvixBell() override;
    bool webRemoteAvailable() override;
    void showWebRemote() override;

    HardwareWindowHost makeHardwareWindowHost() override;
    MidiInputPorts* midiPorts() override;
    void saveDisabledPorts() override;
    void saveAudioDeviceState() override;
    void confirmUnsaved (std::function<void()> continuation) override;

    std::vector<std::pair<int, juce::String>> retroSourceItems() override;
    void setRetroSource (int code) override;
    void updateRecIndicators() override;
    juce::PopupMenu playerOutMenu() override;
    void togglePlayerOut (int item) override;

private:
    MainComponent& main;
};
