#pragma once

// The main window as its tempo controller sees it: its settings file and its
// clock. MainComponent holds it beside the controller. Message thread.

#include "mainwindow/tempo/TempoController.h"

class MainComponent;

class MainTempoHost : public TempoController::Host
{
public:
    explicit MainTempoHost (MainComponent& main);

    juce::PropertiesFile* settings() override;
    double hiResMs() override;

private:
    MainComponent& main;
};
