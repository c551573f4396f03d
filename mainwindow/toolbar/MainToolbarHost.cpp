/*
 * Answers the requests of the three toolbar controllers by passing them to the part of the main
 * window that does the work. Each call reaches that part through main at that moment, so no state
 * is kept here besides the reference. The count of delayed tasks is static in MainComponent and so
 * not tied to one window.
 */
#include "mainwindow/toolbar/MainToolbarHost.h"

#include "mainwindow/MainComponent.h"

MainToolbarHost::MainToolbarHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::Component& MainToolbarHost::frame() { return main; }

juce::PropertiesFile* MainToolbarHost::settings() { return main.settings(); }

std::vector<juce::Component*> MainToolbarHost::toolbarGroupComponents (const juce::String& id) { return main.toolbarWidgetsControl.toolbarGroupComponents (id); }

void MainToolbarHost::applyToolbarVisibility() { main.toolbarWidgetsControl.applyToolbarVisibility(); }

void MainToolbarHost::recolourForTheme() { main.recolourForTheme(); }

const StartupSettings& MainToolbarHost::startupSettings() { return main.startupControl.startup; }

void MainToolbarHost::applyHelpSettings (bool save) { main.setupControl.applyHelpSettings (save); }

void MainToolbarHost::midiPanic() { main.learnHost.midiPanic(); }

void MainToolbarHost::callAfterDelayOwned (int delayMs, std::function<void()> fn) { main.callAfterDelayOwned (delayMs, std::move (fn)); }

void MainToolbarHost::delayedTaskRan() { ++MainComponent::delayedTasksRun; }
