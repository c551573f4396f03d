#pragma once

// The main window as its heartbeat sees it: HeartbeatController::Host over
// MainComponent's recording indicators, window buttons, strip drag, document,
// MIDI routes, pads, audio status and application capture. MainComponent
// holds it beside its heartbeat. Message thread.

#include "mainwindow/heartbeat/HeartbeatController.h"

class MainComponent;

class MainHeartbeatHost : public HeartbeatController::Host
{
public:
    explicit MainHeartbeatHost (MainComponent& main);

    void applyLearnedValue (const juce::String& target, int value, bool pressed) override;
    void edgeScrollDuringDrag() override;
    void updateWindowToggles() override;
    void updateRecIndicators() override;
    void publishRemoteState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter) override;
    void tickDocument() override;
    void rebuildMidiRoutes() override;
    void pollStripRail() override;
    void tidyPads() override;
    void followServerBuffer() override;
    void offerAudioDiagnostics() override;
    AppCaptureManager* appCapture() override;

private:
    MainComponent& main;
};
