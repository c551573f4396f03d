#pragma once

// The main window as its media controller sees it: MediaController::Host over
// MainComponent's settings file, recording setup, retrospective recorder,
// start time and Media channel. MainComponent holds it beside its media controller. Message
// thread.

#include "mainwindow/media/MediaController.h"

class MainComponent;

class MainMediaHost : public MediaController::Host
{
public:
    explicit MainMediaHost (MainComponent& main);

    juce::Component& window() override;
    juce::PropertiesFile* settings() override;
    void writeSetting (const juce::String& key, const juce::var& value, bool saveNow) override;
    juce::File retroFolder() override;
    std::vector<std::pair<int, juce::String>> retroSourceItems() override;
    void setRetroSource (int code) override;
    void setRetroRecord (bool on) override;
    void saveRetroLast() override;
    void updateRecIndicators() override;
    juce::uint32 windowCreatedMs() override;
    void ensureMediaChannel() override;

private:
    MainComponent& main;
};
