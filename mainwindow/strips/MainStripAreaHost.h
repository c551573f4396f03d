#pragma once

// The main window as its strips controller sees it: StripsController::Host
// over MainComponent's settings file, strip layout, clocks, undo, channel
// links, menu look and the Add and Paste of the empty area. MainComponent
// holds it beside its strips controller. Message thread.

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
    void relinkVcas() override;
    bool isInStack (const ChannelStrip* strip, const ChannelStrip* head) override;
    std::vector<ChannelStrip*> collectLinkedStrips (const ChannelStrip* strip) override;
    void reorderChannels (const std::vector<ChannelStrip*>& order) override;
    void beginBigMenu() override;
    ChannelStrip* addChannel (ChannelStrip::ChannelType type) override;
    void showNewTrackWizard() override;

private:
    MainComponent& main;
};
