#include "mainwindow/commands/MainCommandsHost.h"

#include "mainwindow/MainComponent.h"
#include "ui/controls/ScenePicker.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/StripKeyCommands.h"

MainCommandsHost::MainCommandsHost (MainComponent& main) : window (main) {}

std::vector<ChannelStrip*> MainCommandsHost::selection() { return StripSelection::selectedStrips; }

std::vector<ChannelStrip*> MainCommandsHost::visibleStrips() { return window.stripsControl.visibleStrips(); }

std::vector<ChannelStrip*> MainCommandsHost::masterStrips()
{
    std::vector<ChannelStrip*> list;
    for (auto* strip : window.mixer.strips)
        if (strip->channel().identity().type == ChannelStrip::Master)
            list.push_back (strip);
    return list;
}

ChannelStrip* MainCommandsHost::presetModeStrip() { return StripView::presetModeStrip.getComponent(); }

int MainCommandsHost::activeScene() { return window.sceneDocument->activeScene; }

int MainCommandsHost::sceneCount() { return (int) window.sceneDocument->scenes.size(); }

bool MainCommandsHost::retroRecordOn() { return window.engine.retro.enabled.load(); }

void MainCommandsHost::selectAdjacentPreset (ChannelStrip& strip, int delta) { strip.selectAdjacentPreset (delta); }

void MainCommandsHost::newFile() { window.sceneDocument->newFile(); }

void MainCommandsHost::openFileDialog() { window.sceneDocument->openFileDialog(); }

void MainCommandsHost::saveFile() { window.sceneDocument->saveFile(); }

void MainCommandsHost::saveFileAs() { window.sceneDocument->saveFileAs(); }

void MainCommandsHost::requestQuit() { window.sceneDocument->requestQuit(); }

void MainCommandsHost::stepUiZoom (int dir) { window.zoom.stepUiZoom (dir); }

void MainCommandsHost::setUiZoom (int percent, bool announce) { window.zoom.setUiZoom (percent, announce); }

void MainCommandsHost::recallWindowSet (int index) { window.docks.recallWindowSet (index); }

void MainCommandsHost::undo() { window.document->undo(); }

void MainCommandsHost::redo() { window.document->redo(); }

void MainCommandsHost::selectAllChannels() { window.document->selectAllChannels(); }

void MainCommandsHost::pasteToSelection() { StripSelection::pasteToSelection(); }

void MainCommandsHost::copyToClipboard (ChannelStrip& strip, unsigned partsMask) { StripSelection::copyToClipboard (strip, partsMask); }

void MainCommandsHost::deleteSelectedChannel() { window.mixer.deleteSelectedChannel(); }

void MainCommandsHost::clearSelection() { StripSelection::clearSelection(); }

void MainCommandsHost::selectAdjacentChannel (int dir, bool extend) { window.stripsControl.selectAdjacentChannel (dir, extend); }

void MainCommandsHost::stepStripWidth (int dir) { window.stripsControl.stepStripWidth (dir); }

void MainCommandsHost::setStripWidth (int width) { window.stripsControl.setStripWidth (width); }

void MainCommandsHost::transferSlots (ChannelStrip& source, ChannelStrip& target, int kind, bool copy)
{
    source.transferSlots (target, kind, copy);
}

void MainCommandsHost::showFindChannel() { window.docks.showFindChannel(); }

bool MainCommandsHost::toggleFocusZoom() { return window.stripsControl.toggleFocusZoom(); }

bool MainCommandsHost::stepFocusZoomWidth (int dir) { return window.stripsControl.stepFocusZoomWidth (dir); }

bool MainCommandsHost::applyKeyCommand (const std::vector<ChannelStrip*>& targets, const juce::String& word)
{
    return StripKeyCommands::apply (targets, word);
}

void MainCommandsHost::tapTempo() { window.tempoControl.tapTempo(); }

void MainCommandsHost::recallScene (int index) { window.sceneDocument->recallScene (index); }

void MainCommandsHost::storeCurrentScene() { window.sceneDocument->storeCurrentScene(); }

void MainCommandsHost::showRecorder (bool raise) { window.mediaControl.showRecorder (raise); }

void MainCommandsHost::setRetroRecord (bool on) { window.setupControl.setRetroRecord (on); }

void MainCommandsHost::retroSaveLast() { window.retroControl.retroSaveLast(); }

void MainCommandsHost::runMediaAction (int action) { window.mediaControl.runMediaAction (action); }

void MainCommandsHost::groupSelectedChannels (bool ungroup) { window.document->groupSelectedChannels (ungroup); }

void MainCommandsHost::toggleGroupsEnabled (const std::vector<ChannelStrip*>& list) { ChannelGroups::toggleGroupsEnabled (list); }

bool MainCommandsHost::runPanelCommand (const juce::String& id) { return window.panels.perform (id); }

juce::Component& MainCommandsHost::menuButton (int menu)
{
    juce::Component* const buttons[] = { &window.widgets.fileButton, &window.widgets.editButton, &window.widgets.viewButton, &window.widgets.setupButton, &window.widgets.helpButton };
    return *buttons[juce::jlimit (0, 4, menu)];
}

void MainCommandsHost::beginBigMenu() { window.lookAndFeel.beginBigMenu(); }

juce::PropertiesFile* MainCommandsHost::settings() { return window.settings(); }

bool MainCommandsHost::canUndo() { return window.document->canUndo(); }

bool MainCommandsHost::canRedo() { return window.document->canRedo(); }

juce::StringArray MainCommandsHost::recentFiles() { return window.sceneDocument->recentFiles; }

juce::PopupMenu MainCommandsHost::addSceneMenuItems (int idOffset) { return window.sceneBoxControl.addSceneMenuItems (idOffset); }

void MainCommandsHost::handleSceneMenu (int id) { window.sceneDocument->handleSceneMenu (id); }

void MainCommandsHost::confirmUnsaved (std::function<void()> continuation) { window.sceneDocument->confirmUnsaved (std::move (continuation)); }

void MainCommandsHost::openFile (const juce::File& file) { window.startupControl.openFile (file); }

int MainCommandsHost::uiZoomPercent() { return window.zoom.uiZoomPercent; }

void MainCommandsHost::addToolbarMenuItems (juce::PopupMenu& menu) { window.toolbarControl.addToolbarMenuItems (menu); }

bool MainCommandsHost::handleToolbarMenuResult (int result) { return window.toolbarControl.handleToolbarMenuResult (result); }

std::vector<ScenePicker::Row> MainCommandsHost::themeMenuRows() { return window.themesControl.themeMenuRows(); }

void MainCommandsHost::chooseTheme (int id) { window.themesControl.chooseTheme (id); }

void MainCommandsHost::addWindowSetItems (juce::PopupMenu& menu) { window.docks.addWindowSetItems (menu); }

bool MainCommandsHost::handleWindowSetMenu (int id) { return window.docks.handleWindowSetMenu (id); }

void MainCommandsHost::fitWindowToScreen() { window.zoom.fitWindowToScreen(); }

void MainCommandsHost::showPads() { window.docks.showPads(); }

void MainCommandsHost::showVisualiser() { window.docks.showVisualiser(); }

void MainCommandsHost::resetPeaksAndXruns() { window.mixer.resetPeaksAndXruns(); }

juce::PopupMenu MainCommandsHost::buildSetupMenu() { return window.setupControl.buildSetupMenu(); }

void MainCommandsHost::handleSetupMenu (int id) { window.setupControl.handleSetupMenu (id); }

juce::PopupMenu MainCommandsHost::buildHelpMenu() { return window.setupControl.buildHelpMenu(); }

void MainCommandsHost::handleHelpMenu (int id) { window.setupControl.handleHelpMenu (id); }
