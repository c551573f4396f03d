#pragma once

// The main window as its mixer controller sees it: MixerController::Host over
// MainComponent's strip container, strip callbacks, layout, look and feel and
// scene boxes. MainComponent holds it beside its mixer controller. Message
// thread.

#include "mainwindow/mixer/MixerController.h"

class MainComponent;

class MainMixerControllerHost : public MixerController::Host
{
public:
    explicit MainMixerControllerHost (MainComponent& main);

    juce::Component& window() override;
    void showStrip (ChannelStrip& strip) override;
    void layoutStrips (bool full) override;
    void beginBigMenu() override;
    void tellInfo (const juce::String& title, const juce::String& message) override;

private:
    MainComponent& main;
};
