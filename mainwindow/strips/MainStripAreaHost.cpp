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

void MainStripAreaHost::relinkVcas() { main.mixer.relinkVcas(); }

bool MainStripAreaHost::isInStack (const ChannelStrip* strip, const ChannelStrip* head) { return main.mixer.isInStack (strip, head); }

std::vector<ChannelStrip*> MainStripAreaHost::collectLinkedStrips (const ChannelStrip* strip) { return main.mixer.collectLinkedStrips (strip); }

void MainStripAreaHost::reorderChannels (const std::vector<ChannelStrip*>& order) { main.mixer.reorderChannels (order); }

void MainStripAreaHost::beginBigMenu() { main.lookAndFeel.beginBigMenu(); }

ChannelStrip* MainStripAreaHost::addChannel (ChannelStrip::ChannelType type) { return main.mixer.addChannel (type); }

void MainStripAreaHost::showNewTrackWizard() { main.mixer.showNewTrackWizard(); }

//==================================================================================================
void MainComponent::paintOverChildren (juce::Graphics& g)
{
    toolbarControl.paintToolbarDropMarker (g);
    stripsControl.paintDrag (g);
}
