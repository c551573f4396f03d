// The strips controller's host over MainComponent (MainStripAreaHost.h), and
// the window's painting over its children, which the strip drag draws into.

#include "mainwindow/strips/MainStripAreaHost.h"

#include "mainwindow/MainComponent.h"

MainStripAreaHost::MainStripAreaHost (MainComponent& m) : main (m) {}

juce::Component& MainStripAreaHost::window() { return main; }

juce::PropertiesFile* MainStripAreaHost::settings() { return main.settings(); }

void MainStripAreaHost::layOutStrips (bool full) { main.layoutStrips (full); }

double MainStripAreaHost::hiResMs() { return main.heartbeat.clocks.hiResMs(); }

juce::Point<int> MainStripAreaHost::pointerScreen() { return main.heartbeat.clocks.pointerScreen(); }

void MainStripAreaHost::pushUndoIfChanged() { main.document->pushUndoIfChanged(); }

void MainStripAreaHost::beginBigMenu() { main.lookAndFeel.beginBigMenu(); }

//==================================================================================================
void MainComponent::paintOverChildren (juce::Graphics& g)
{
    toolbarControl.paintToolbarDropMarker (g);
    stripsControl.paintDrag (g);
}
