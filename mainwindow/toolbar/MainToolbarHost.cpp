#include "mainwindow/toolbar/MainToolbarHost.h"

#include "mainwindow/MainComponent.h"

MainToolbarHost::MainToolbarHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::Component& MainToolbarHost::frame() { return main; }

juce::PropertiesFile* MainToolbarHost::settings() { return main.settings(); }

std::vector<juce::Component*> MainToolbarHost::toolbarGroupComponents (const juce::String& id) { return main.toolbarWidgetsControl.toolbarGroupComponents (id); }

void MainToolbarHost::applyToolbarVisibility() { main.toolbarWidgetsControl.applyToolbarVisibility(); }

void MainToolbarHost::recolourForTheme() { main.recolourForTheme(); }

void MainToolbarHost::importChannelsFromScene (int sourceScene) { main.mixer.importChannelsFromScene (sourceScene); }

void MainToolbarHost::writeSetting (const juce::String& key, const juce::var& value, bool saveNow) { main.writeSetting (key, value, saveNow); }

juce::File MainToolbarHost::retroFolder() { return main.setupControl.retroFolder(); }

bool MainToolbarHost::retroFormatIsAif() { return main.setupControl.retroFormatIsAif(); }

void MainToolbarHost::showRecording (const juce::File& file)
{
    main.mediaControl.showRecorder (true);
    if (auto* content = main.mediaControl.recorderContent())
        content->recorder.addRecording (file);
}

const StartupSettings& MainToolbarHost::startupSettings() { return main.startupControl.startup; }

void MainToolbarHost::applyHelpSettings (bool save) { main.setupControl.applyHelpSettings (save); }

void MainToolbarHost::midiPanic() { main.learnHost.midiPanic(); }

void MainToolbarHost::callAfterDelayOwned (int delayMs, std::function<void()> fn) { main.callAfterDelayOwned (delayMs, std::move (fn)); }

void MainToolbarHost::delayedTaskRan() { ++MainComponent::delayedTasksRun; }
