#pragma once

// The main window as its menus see it: the menus' CommandsController::Host
// over MainComponent's mixer document, scene list, zoom, window sets,
// toolbar, themes, strip area, setup controller and panels. MainComponent
// holds it beside its commands controller. Message thread.

#include "mainwindow/commands/CommandsController.h"

class MainComponent;

class MainCommandsHost : public CommandsController::Host
{
public:
    explicit MainCommandsHost (MainComponent& main);

    // The menus' rows and choices.
    juce::Component& menuButton (int menu) override;
    void beginBigMenu() override;
    juce::PropertiesFile* settings() override;
    bool canUndo() override;
    bool canRedo() override;
    bool anyChannelSelected() override;
    juce::StringArray recentFiles() override;
    juce::PopupMenu addSceneMenuItems (int idOffset) override;
    void handleSceneMenu (int id) override;
    void confirmUnsaved (std::function<void()> continuation) override;
    void openFile (const juce::File& file) override;
    juce::PopupMenu buildSetupMenu() override;
    void handleSetupMenu (int id) override;
    juce::PopupMenu buildHelpMenu() override;
    void handleHelpMenu (int id) override;
    int uiZoomPercent() override;
    void addToolbarMenuItems (juce::PopupMenu& menu) override;
    bool handleToolbarMenuResult (int result) override;
    std::vector<ScenePicker::Row> themeMenuRows() override;
    void chooseTheme (int id) override;
    void addWindowSetItems (juce::PopupMenu& menu) override;
    bool handleWindowSetMenu (int id) override;
    void setStripWidth (int width) override;
    void setUiZoom (int percent) override;
    void fitWindowToScreen() override;
    void showPads() override;
    void showVisualiser() override;
    void resetPeaksAndXruns() override;

private:
    MainComponent& window;
};
