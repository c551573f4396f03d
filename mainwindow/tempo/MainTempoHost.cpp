/*
 * Hands requests for the settings file and the time on to the main window.
 */
#include "mainwindow/tempo/MainTempoHost.h"

#include "mainwindow/MainComponent.h"

MainTempoHost::MainTempoHost (MainComponent& mainWindow) : main (mainWindow) {}

juce::PropertiesFile* MainTempoHost::settings() { return main.settings(); }

double MainTempoHost::hiResMs() { return main.heartbeat.clocks.hiResMs(); }
