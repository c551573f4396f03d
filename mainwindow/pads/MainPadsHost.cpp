// The pads controller's host over MainComponent (MainPadsHost.h).

#include "mainwindow/pads/MainPadsHost.h"

#include "mainwindow/MainComponent.h"

// Forwards the pads host's calls to MainComponent: its settings, its layout and the dock width the
// right column goes back to.
MainPadsHost::MainPadsHost (MainComponent& m) : main (m) {}

juce::Component& MainPadsHost::window() { return main; }

juce::PropertiesFile* MainPadsHost::settings() { return main.settings(); }

void MainPadsHost::restoreRightBarWidth() { main.docks.rightBarLiveWidth = main.docks.padDockWidth; }

void MainPadsHost::layOut() { main.resized(); }
