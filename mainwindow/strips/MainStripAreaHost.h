#pragma once

// The main window as its strips controller sees it: StripsController::Host
// over MainComponent's settings file, strip layout, clocks, undo and menu
// look (the channels it links and adds to are the mixer controller's, handed
// to it). MainComponent holds it beside its strips controller. Message thread.

#include "mainwindow/strips/StripsController.h"

class MainComponent;

class MainStripAreaHost : public StripsController::Host
{
public:
    explicit MainStripAreaHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void layOutStrips (bool full) override;
    double hiResMs() override;
    juce::Point<int> pointerScreen() override;
    void pushUndoIfChanged() override;
    void beginBigMenu() override;

private:
    MainComponent& main;
};
