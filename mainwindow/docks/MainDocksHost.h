#pragma once

// The main window as its docks controller sees it: DocksController::Host over
// MainComponent's settings file, content area, layout, strip focus, the other
// controllers a window set reaches and the strip look it holds. MainComponent
// holds it beside its docks controller. Message thread.

#include "mainwindow/docks/DocksController.h"

class MainComponent;

class MainDocksHost : public DocksController::Host
{
public:
    explicit MainDocksHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    juce::Rectangle<int> contentArea() override;
    void layOut() override;
    void layOutStrips (bool full) override;
    void focusStrip (ChannelStrip& strip, bool scroll) override;
    MediaController& media() override;
    PadsController& pads() override;
    OnlineController& online() override;
    CpuMeter& cpuMeter() override;
    int uiZoomPercent() override;
    void setUiZoom (int percent) override;
    int focusZoomWidth() override;
    void setFocusZoomWidth (int width) override;
    void loadToolbarLayout() override;

private:
    MainComponent& main;
};
