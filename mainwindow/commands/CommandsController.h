#pragma once

// The main window's menus: the File, Edit, View, Setup and Help menus at
// their toolbar buttons with their choices, and the menu bar model that shows
// the same menus in the window's menu bar. A choice that is a command runs it
// through the command table, as keys and the web remote do. Each builder ends
// in finishMenu: with the capture target set it hands the menu and its result
// handler over (to the menu bar, a test or a shot), otherwise it shows the
// menu at its button. It reads the documents it is handed and reaches the
// other controllers' items and choices through the menu parts they implement
// (MenuParts.h), each built before it. Message thread.

#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/commands/MenuParts.h"
#include "ui/controls/ScenePicker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class ChannelSelection;
class MacMenuBar;
class MixerDocument;
class SceneDocument;
class ZantuMixLookAndFeel;

class CommandsController : public MenuParts::LanguageListener
{
public:
    /** What the menus show and do beyond the commands of the command table; every reference
        outlives the controller. */
    struct Parts
    {
        /** The toolbar buttons the menus open at: File, Edit, View, Setup, Help. */
        std::array<juce::Component*, 5> menuButtons;
        /** Its big menus' rows and text are those of the menus of the toolbar. */
        ZantuMixLookAndFeel& lookAndFeel;
        /** The main settings file, null without one. */
        std::unique_ptr<juce::PropertiesFile>& appProperties;
        /** The Edit menu's undo and redo. */
        MixerDocument& document;
        /** The File menu's recent files, scene choices and the question before a file opens. */
        SceneDocument& sceneDocument;
        MenuParts::SceneItems& scenes;
        MenuParts::ProjectOpener& opener;
        MenuParts::SetupItems& setup;
        /** The mixer's channel selection (the Edit menu's channel rows are enabled by it). */
        const ChannelSelection& selection;
        // The View menu's rows and choices.
        /** The UI zoom in percent, read when the menu is built. */
        const int& uiZoomPercent;
        MenuParts::ToolbarItems& toolbar;
        MenuParts::ThemeItems& themes;
        MenuParts::WindowItems& windows;
        MenuParts::ZoomItems& zoom;
        MenuParts::StripWidthItems& stripWidth;
        /** Strip peak holds and the engine's dropout counters back to zero (the mixer's). */
        std::function<void()> resetPeaksAndXruns;
    };

    /** The command table the menus' commands run through and the menus' parts. The menu bar
        model is made with it. */
    CommandsController (CommandTable& commands, Parts parts);
    /** Leaves the setup's listeners. */
    ~CommandsController() override;
    /** The menu bar reads its titles again in the new language (the setup's notice). */
    void languageChanged() override { menuItemsChanged(); }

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
    Parts parts;
    std::unique_ptr<MacMenuBar> menuBarModel;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CommandsController)
};
