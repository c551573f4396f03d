#pragma once

// The main window as its toolbar and themes controllers see it:
// ToolbarController::Host and ThemesController::Host over MainComponent
// itself, its settings file, its toolbar's widgets and its recolouring.
// MainComponent holds it beside its toolbar controller. Message thread.

#include "mainwindow/toolbar/ThemesController.h"
#include "mainwindow/toolbar/ToolbarController.h"

class MainComponent;

class MainToolbarHost : public ToolbarController::Host,
                        public ThemesController::Host
{
public:
    explicit MainToolbarHost (MainComponent& main);

    juce::Component& frame() override;
    juce::PropertiesFile* settings() override;
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override;
    void applyToolbarVisibility() override;
    void recolourForTheme() override;

private:
    MainComponent& main;
};
