// The media controller's host over MainComponent (MainMediaHost.h).

#include "mainwindow/media/MainMediaHost.h"

#include "mainwindow/MainComponent.h"

// Keeps a reference and no copies, so each answer below is the main window's state at the moment
// of the call, and the window must outlive this host.
MainMediaHost::MainMediaHost (MainComponent& m) : main (m) {}

juce::Component& MainMediaHost::window() { return main; }

juce::PropertiesFile* MainMediaHost::settings() { return main.settings(); }

void MainMediaHost::writeSetting (const juce::String& key, const juce::var& value, bool saveNow) { main.writeSetting (key, value, saveNow); }

// The folder and the record switch go to the setup controller, while the source, the saving and
// the indicators go to the retro controller.
juce::File MainMediaHost::retroFolder() { return main.setupControl.retroFolder(); }

std::vector<std::pair<int, juce::String>> MainMediaHost::retroSourceItems() { return main.retroControl.retroSourceItems(); }

void MainMediaHost::setRetroSource (int code) { main.retroControl.setRetroSource (code); }

void MainMediaHost::setRetroRecord (bool on) { main.setupControl.setRetroRecord (on); }

void MainMediaHost::saveRetroLast() { main.retroControl.retroSaveLast(); }

void MainMediaHost::updateRecIndicators() { main.retroControl.updateRecIndicators(); }

juce::uint32 MainMediaHost::windowCreatedMs() { return main.createdAtMs; }

void MainMediaHost::ensureMediaChannel() { main.mixer.ensureMediaChannel(); }
