#pragma once

// The main window as its keys controller sees it: KeysController::Host over
// MainComponent's settings file, mixer document, About box, learned values
// and command table. MainComponent holds it beside its keys controller.
// Message thread.

#include "mainwindow/keys/KeysController.h"

class MainComponent;

class MainKeysHost : public KeysController::Host
{
public:
    explicit MainKeysHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void noteUserInput() override;
    bool closeAboutBox() override;
    void applyLearnedValue (const juce::String& target, int value, bool pressed) override;
    bool performCommand (const juce::String& id) override;

private:
    MainComponent& main;
};
