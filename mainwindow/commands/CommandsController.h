#pragma once

// The main window's menus: the File, Edit, View, Setup and Help menus at
// their toolbar buttons with their choices, and the menu bar model that shows
// the same menus in the window's menu bar. A choice that is a command runs it
// through the command table, as keys and the web remote do. Each builder ends
// in finishMenu: with the capture target set it hands the menu and its result
// handler over (to the menu bar, a test or a shot), otherwise it shows the
// menu at its button. It reaches the window only through the command table
// and its Host. Message thread.

#include "mainwindow/commands/CommandTable.h"
#include "ui/controls/ScenePicker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class MacMenuBar;

class CommandsController
{
public:
    /** What the menus show and do beyond the commands of the command table. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The toolbar button a menu opens at: 0 File, 1 Edit, 2 View, 3 Setup, 4 Help. */
        virtual juce::Component& menuButton (int menu) = 0;
        /** The next menu is a big one (the look's rows and text for the menus of the toolbar). */
        virtual void beginBigMenu() = 0;
        /** The main settings file, null without one. */
        virtual juce::PropertiesFile* settings() = 0;
        virtual bool canUndo() = 0;
        virtual bool canRedo() = 0;
        /** Whether any channel of the mixer is selected (the Edit menu's channel rows). */
        virtual bool anyChannelSelected() = 0;

        // The File menu's rows and choices.
        /** The project files opened last, newest first. */
        virtual juce::StringArray recentFiles() = 0;
        /** The scene menu, every id raised by idOffset. */
        virtual juce::PopupMenu addSceneMenuItems (int idOffset) = 0;
        /** A choice of the scene menu, its offset taken off. */
        virtual void handleSceneMenu (int id) = 0;
        /** Runs continuation once unsaved changes are saved or let go (not at all on Cancel). */
        virtual void confirmUnsaved (std::function<void()> continuation) = 0;
        /** Opens a project file; "Open Failed" when it is not one. */
        virtual void openFile (const juce::File& file) = 0;

        // The Setup and Help menus (the setup controller's items and choices).
        virtual juce::PopupMenu buildSetupMenu() = 0;
        virtual void handleSetupMenu (int id) = 0;
        virtual juce::PopupMenu buildHelpMenu() = 0;
        virtual void handleHelpMenu (int id) = 0;

        // The View menu's rows and choices.
        virtual int uiZoomPercent() = 0;
        virtual void addToolbarMenuItems (juce::PopupMenu& menu) = 0;
        /** True when the id was a toolbar item. */
        virtual bool handleToolbarMenuResult (int result) = 0;
        virtual std::vector<ScenePicker::Row> themeMenuRows() = 0;
        virtual void chooseTheme (int id) = 0;
        /** The "Window Sets" submenu (save, recall, delete) and its results. */
        virtual void addWindowSetItems (juce::PopupMenu& menu) = 0;
        virtual bool handleWindowSetMenu (int id) = 0;
        /** The strips' width in pixels, a choice of the "Strip Width" submenu. */
        virtual void setStripWidth (int width) = 0;
        /** The UI zoom in percent, a choice of the "UI Zoom" submenu (announced). */
        virtual void setUiZoom (int percent) = 0;
        virtual void fitWindowToScreen() = 0;
        virtual void showPads() = 0;
        virtual void showVisualiser() = 0;
        /** Strip peak holds and the engine's dropout counters back to zero. */
        virtual void resetPeaksAndXruns() = 0;
    };

    /** The command table the menus' commands run through and the menus' host; both outlive
        the controller. The menu bar model is made with it. */
    CommandsController (CommandTable& commands, Host& host);
    ~CommandsController();

    // Menus: with the capture target set they hand over the menu and its handler.
    void showFileMenu();
    void showEditMenu();
    void showViewMenu();
    void showSetupMenu();
    void showHelpMenu();

    /** The menu bar model; null once released. */
    juce::MenuBarModel* getMenuBarModel() const noexcept;
    /** The menu bar reads its titles again (a language change). */
    void menuItemsChanged();
    /** Frees the menu bar model (the teardown, once the bar has let go of it). */
    void releaseMenuBar();

    /** While the menu bar builds a menu: where the builders put it and its handler. */
    juce::PopupMenu* captureMenu = nullptr;
    std::function<void (int)>* captureHandler = nullptr;
    /** Edit menu choices that reached the mixer's handler. */
    int editCommandsRun = 0;

private:
    /** Shows the menu at its toolbar button, or hands it to the capture target. */
    void finishMenu (juce::PopupMenu menu, std::function<void (int)> handler, juce::Component& anchor);
    void handleEditMenu (int id);
    /** A View menu result: window sets, strip widths, strip sections, the width and zoom
        commands, the toolbar, UI zoom percentages, peak hold and the top-level items. */
    void handleViewMenu (int id);
    static constexpr int viewStripWidthBase = 100, viewSectionBase = 700, viewPeakHoldBase = 600, viewUiZoomBase = 8000,
                         viewThemeBase = 6000, maxViewThemes = 1000;
    /** A File menu result; recent is the list the menu showed. */
    void handleFileMenu (int id, const juce::StringArray& recent);

    friend class MacMenuBar;
    CommandTable& commands;
    Host& host;
    std::unique_ptr<MacMenuBar> menuBarModel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommandsController)
};
