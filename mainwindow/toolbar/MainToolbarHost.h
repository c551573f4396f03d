#pragma once

// The main window as its toolbar, toolbar widgets and themes controllers see
// it: their hosts over MainComponent itself, its settings file and start-up
// values, its toolbar's widgets, its recolouring, its help settings, MIDI
// panic and its delayed tasks.
// MainComponent holds it beside its toolbar controller. Message thread.

#include "mainwindow/toolbar/SceneBoxController.h"
#include "mainwindow/toolbar/ThemesController.h"
#include "mainwindow/toolbar/ToolbarController.h"
#include "mainwindow/toolbar/ToolbarWidgetsController.h"

class MainComponent;

class MainToolbarHost : public ToolbarController::Host,
                        public ThemesController::Host,
                        public ToolbarWidgetsController::Host
{
public:
    explicit MainToolbarHost (MainComponent& main);

    juce::Component& frame() override;
    juce::PropertiesFile* settings() override;
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) override;
    void applyToolbarVisibility() override;
    void recolourForTheme() override;
    const StartupSettings& startupSettings() override;
    void applyHelpSettings (bool save) override;
    void midiPanic() override;
    void callAfterDelayOwned (int delayMs, std::function<void()> fn) override;
    void delayedTaskRan() override;

private:
    MainComponent& main;
};
