#pragma once

// The main window as its pads controller sees it: PadsController::Host over
// MainComponent's settings file, right column width and layout. MainComponent
// holds it beside its pads controller. Message thread.

#include "mainwindow/pads/PadsController.h"

class MainComponent;

class MainPadsHost : public PadsController::Host
{
public:
    explicit MainPadsHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void restoreRightBarWidth() override;
    void layOut() override;

private:
    MainComponent& main;
};
