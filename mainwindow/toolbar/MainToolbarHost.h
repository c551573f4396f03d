#pragma once

// The main window as its toolbar controller sees it: ToolbarController::Host
// over MainComponent itself, its settings file and its toolbar's widgets.
// MainComponent holds it beside its toolbar controller. Message thread.

#include "mainwindow/toolbar/ToolbarController.h"

class MainComponent;

class MainToolbarHost : public ToolbarController::Host
{
public:
    explicit MainToolbarHost (MainComponent& main);

    juce::Component& frame() override;
    juce::PropertiesFile* settings() override;
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override;
    void applyToolbarVisibility() override;

private:
    MainComponent& main;
};
