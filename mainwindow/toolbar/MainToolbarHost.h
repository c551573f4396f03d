#pragma once

// The main window as its toolbar, themes and scene box controllers see it:
// their hosts over MainComponent itself, its settings file, its toolbar's
// widgets, its recolouring and its import of another scene's channels.
// MainComponent holds it beside its toolbar controller. Message thread.

#include "mainwindow/toolbar/SceneBoxController.h"
#include "mainwindow/toolbar/ThemesController.h"
#include "mainwindow/toolbar/ToolbarController.h"

class MainComponent;

class MainToolbarHost : public ToolbarController::Host,
                        public ThemesController::Host,
                        public SceneBoxController::Host
{
public:
    explicit MainToolbarHost (MainComponent& main);

    juce::Component& frame() override;
    juce::PropertiesFile* settings() override;
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override;
    void applyToolbarVisibility() override;
    void recolourForTheme() override;
    void importChannelsFromScene (int sourceScene) override;

private:
    MainComponent& main;
};
