// The docks controller's host over MainComponent (MainDocksHost.h).

#include "mainwindow/docks/MainDocksHost.h"

#include "mainwindow/MainComponent.h"

// Forwards each request of the docks controller straight to MainComponent or one of its members
// and keeps no state but the reference, so the main component must outlive it. The constructor
// only binds that reference and calls nothing on it.
MainDocksHost::MainDocksHost (MainComponent& m) : main (m) {}

juce::Component& MainDocksHost::window() { return main; }

// May be null; the window set code tests the pointer before using it.
juce::PropertiesFile* MainDocksHost::settings() { return main.settings(); }

juce::Rectangle<int> MainDocksHost::contentArea() { return main.frameContentArea(); }

// Calls resized() directly, so the layout runs even when the window's size has not changed.
void MainDocksHost::layOut() { main.resized(); }

void MainDocksHost::layOutStrips (bool full) { main.layoutStrips (full); }

void MainDocksHost::focusStrip (ChannelStrip& strip, bool scroll) { main.stripsControl.focusStrip (strip, scroll); }

MediaController& MainDocksHost::media() { return main.mediaControl; }

PadsController& MainDocksHost::pads() { return main.padsControl; }

OnlineController& MainDocksHost::online() { return main.online; }

CpuMeter& MainDocksHost::cpuMeter() { return main.widgets.cpuMeter; }

int MainDocksHost::uiZoomPercent() { return main.zoom.uiZoomPercent; }

void MainDocksHost::setUiZoom (int percent) { main.zoom.setUiZoom (percent, false); }

int MainDocksHost::focusZoomWidth() { return main.stripsControl.focusZoomWidth; }

void MainDocksHost::setFocusZoomWidth (int width) { main.stripsControl.focusZoomWidth = width; }

void MainDocksHost::loadToolbarLayout() { main.toolbarControl.loadToolbarLayout(); }
