#pragma once

// The main window as its start-up steps see it: StartupController::Host over
// MainComponent's delayed calls, help settings, look, key handling and strip
// list. MainComponent holds it beside its start-up controller. Message thread.

#include "mainwindow/startup/StartupController.h"

class MainComponent;

class MainStartupHost : public StartupController::Host
{
public:
    explicit MainStartupHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void callAfterUpdateCheckDelay (std::function<void()> fn) override;
    void applyHelpSettings() override;
    void recolourForTheme() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::vector<ChannelStrip*> stripList() override;

private:
    MainComponent& main;
};
