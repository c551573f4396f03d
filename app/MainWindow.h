#pragma once

// The start-up window: a document window titled "Zantu Mix" whose content
// opens the audio device and reports it. Message thread.

#include "app/SkeletonCallback.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class StartupContent : public juce::Component, private juce::Timer
{
public:
    StartupContent();
    ~StartupContent() override;

    void paint (juce::Graphics&) override;
    juce::String statusText() const { return status; }

private:
    void timerCallback() override;
    void openDevice();

    juce::AudioDeviceManager deviceManager;
    SkeletonCallback callback;
    juce::String status;
    uint64_t lastBlocks = 0;
    bool running = false;
};

class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow();
    void closeButtonPressed() override;
};
