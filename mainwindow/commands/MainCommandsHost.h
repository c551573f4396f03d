#pragma once

// The main window as its commands controller sees it: the dispatcher's
// CommandHost and the menus' CommandsController::Host over MainComponent's
// strips, mixer document, scene list, zoom, window sets, toolbar, themes,
// setup controller and panels. Operations whose windows or strip parts are not
// in the program yet do nothing (the strip commands report themselves unknown,
// so their keys travel on). MainComponent holds it beside its commands
// controller. Message thread.

#include "mainwindow/commands/CommandsController.h"

class MainComponent;

class MainCommandsHost : public CommandHost,
                         public CommandsController::Host
{
public:
    explicit MainCommandsHost (MainComponent& main);

    // The dispatcher's state and operations.
    std::vector<ChannelStrip*> selection() override;
    std::vector<ChannelStrip*> visibleStrips() override;
    std::vector<ChannelStrip*> masterStrips() override;
    ChannelStrip* presetModeStrip() override;
    int activeScene() override;
    int sceneCount() override;
    bool retroRecordOn() override;

    void selectAdjacentPreset (ChannelStrip& strip, int delta) override;
    void newFile() override;
    void openFileDialog() override;
    void saveFile() override;
    void saveFileAs() override;
    void requestQuit() override;
    void stepUiZoom (int dir) override;
    void setUiZoom (int percent, bool announce) override;
    void recallWindowSet (int index) override;
    void undo() override;
    void redo() override;
    void selectAllChannels() override;
    void pasteToSelection() override;
    void copyToClipboard (ChannelStrip& strip, unsigned partsMask) override;
    void deleteSelectedChannel() override;
    void clearSelection() override;
    void selectAdjacentChannel (int dir, bool extend) override;
    void stepStripWidth (int dir) override;
    void setStripWidth (int width) override;
    void transferSlots (ChannelStrip& source, ChannelStrip& target, int kind, bool copy) override;
    void showFindChannel() override;
    bool toggleFocusZoom() override;
    bool stepFocusZoomWidth (int dir) override;
    bool applyKeyCommand (const std::vector<ChannelStrip*>& targets, const juce::String& word) override;
    void tapTempo() override;
    void recallScene (int index) override;
    void storeCurrentScene() override;
    void showRecorder (bool raise) override;
    void setRetroRecord (bool on) override;
    void retroSaveLast() override;
    void runMediaAction (int action) override;
    void groupSelectedChannels (bool ungroup) override;
    void toggleGroupsEnabled (const std::vector<ChannelStrip*>& list) override;
    bool runPanelCommand (const juce::String& id) override;

    // The menus' rows and choices.
    juce::Component& menuButton (int menu) override;
    void beginBigMenu() override;
    juce::PropertiesFile* settings() override;
    bool canUndo() override;
    bool canRedo() override;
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
    void fitWindowToScreen() override;
    void showPads() override;
    void showVisualiser() override;
    void resetPeaksAndXruns() override;

private:
    MainComponent& window;
};
