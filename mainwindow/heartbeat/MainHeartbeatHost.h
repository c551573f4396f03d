#pragma once

// The main window as its heartbeat sees it: HeartbeatController::Host over
// MainComponent's toolbar readouts, window buttons, strip drag, document,
// MIDI routes, pads, audio status and settings file. MainComponent holds it
// beside its heartbeat. Message thread.

#include "mainwindow/heartbeat/HeartbeatController.h"

class MainComponent;

class MainHeartbeatHost : public HeartbeatController::Host
{
public:
    explicit MainHeartbeatHost (MainComponent& main);

    void syncTransposeLink() override;
    void applyLearnedValue (const juce::String& target, int value, bool pressed) override;
    void edgeScrollDuringDrag() override;
    void followTempo (float tempo, bool automatic) override;
    void updateWindowToggles() override;
    void updateRecIndicators() override;
    void updateTransposeDisplay() override;
    void publishRemoteState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter) override;
    void tickDocument() override;
    void rebuildMidiRoutes() override;
    void pollStripRail() override;
    void tidyPads() override;
    void followServerBuffer() override;
    void offerAudioDiagnostics() override;
    juce::PropertiesFile* settings() override;
    bool settingsHeldElsewhere() override;
    AppCaptureManager* appCapture() override;
    void tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& text) override;

private:
    MainComponent& main;
};
