/*
 * Forwards what the menus ask for and choose to the parts of the main window that own it:
 * documents, mixer, zoom, docks, themes, toolbar, strips and setup. It caches nothing, so an
 * answer such as whether undo is possible reflects the window at the moment of the call. Menu
 * builders and the handlers of their results go to the same part, which keeps the item ids a
 * matter for that part alone.
 */
#include "mainwindow/commands/MainCommandsHost.h"

#include "mainwindow/MainComponent.h"
#include "ui/controls/ScenePicker.h"

// Keeps hold of the window without owning it, so the window must outlive the host.
MainCommandsHost::MainCommandsHost (MainComponent& main) : window (main) {}

// Buttons are in the order File, Edit, View, Setup, Help. An index out of range is clamped, so -1
// gives File and 7 gives Help.
juce::Component& MainCommandsHost::menuButton (int menu)
{
    juce::Component* const buttons[] = { &window.widgets.fileButton, &window.widgets.editButton, &window.widgets.viewButton, &window.widgets.setupButton, &window.widgets.helpButton };
    return *buttons[juce::jlimit (0, 4, menu)];
}

void MainCommandsHost::beginBigMenu() { window.lookAndFeel.beginBigMenu(); }

juce::PropertiesFile* MainCommandsHost::settings() { return window.settings(); }

// The document is dereferenced unchecked, so it must exist before a menu asks; the same goes for
// the scene document below.
bool MainCommandsHost::canUndo() { return window.document->canUndo(); }

bool MainCommandsHost::canRedo() { return window.document->canRedo(); }

bool MainCommandsHost::anyChannelSelected() { return ! window.mixer.channels.selection().empty(); }

// Returns a list of its own, so a menu can keep it while the recent files change.
juce::StringArray MainCommandsHost::recentFiles() { return window.sceneDocument->recentFiles; }

// The caller must take idOffset off a result again before it passes it to handleSceneMenu.
juce::PopupMenu MainCommandsHost::addSceneMenuItems (int idOffset) { return window.sceneBoxControl.addSceneMenuItems (idOffset); }

void MainCommandsHost::handleSceneMenu (int id) { window.sceneDocument->handleSceneMenu (id); }

// The continuation is moved on and belongs to the scene document from here.
void MainCommandsHost::confirmUnsaved (std::function<void()> continuation) { window.sceneDocument->confirmUnsaved (std::move (continuation)); }

void MainCommandsHost::openFile (const juce::File& file) { window.startupControl.openFile (file); }

int MainCommandsHost::uiZoomPercent() { return window.zoom.uiZoomPercent; }

void MainCommandsHost::addToolbarMenuItems (juce::PopupMenu& menu) { window.toolbarControl.addToolbarMenuItems (menu); }

bool MainCommandsHost::handleToolbarMenuResult (int result) { return window.toolbarControl.handleToolbarMenuResult (result); }

std::vector<ScenePicker::Row> MainCommandsHost::themeMenuRows() { return window.themesControl.themeMenuRows(); }

void MainCommandsHost::chooseTheme (int id) { window.themesControl.chooseTheme (id); }

void MainCommandsHost::addWindowSetItems (juce::PopupMenu& menu) { window.docks.addWindowSetItems (menu); }

bool MainCommandsHost::handleWindowSetMenu (int id) { return window.docks.handleWindowSetMenu (id); }

void MainCommandsHost::setStripWidth (int width) { window.stripsControl.setStripWidth (width); }

void MainCommandsHost::setUiZoom (int percent) { window.zoom.setUiZoom (percent, true); }

void MainCommandsHost::fitWindowToScreen() { window.zoom.fitWindowToScreen(); }

void MainCommandsHost::showPads() { window.docks.showPads(); }

void MainCommandsHost::showVisualiser() { window.docks.showVisualiser(); }

void MainCommandsHost::resetPeaksAndXruns() { window.mixer.resetPeaksAndXruns(); }

juce::PopupMenu MainCommandsHost::buildSetupMenu() { return window.setupControl.buildSetupMenu(); }

void MainCommandsHost::handleSetupMenu (int id) { window.setupControl.handleSetupMenu (id); }

juce::PopupMenu MainCommandsHost::buildHelpMenu() { return window.setupControl.buildHelpMenu(); }

void MainCommandsHost::handleHelpMenu (int id) { window.setupControl.handleHelpMenu (id); }
