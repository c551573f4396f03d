#pragma once

// mainwindow/commands: the parts of the main window's menus that other
// controllers build and act on, each a small interface implemented by the
// controller that does the work (named beside each) and by the menus' test
// double. The commands controller is handed them (CommandsController.h).
// Message thread.

#include "ui/controls/ScenePicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace MenuParts
{
/** The File menu's Scene submenu (the scene box's). */
class SceneItems
{
public:
    virtual ~SceneItems() = default;
    /** The scene menu, every id raised by idOffset. */
    virtual juce::PopupMenu addSceneMenuItems (int idOffset = 0) const = 0;
};

/** Opening a project file (the start-up steps', which record the request). */
class ProjectOpener
{
public:
    virtual ~ProjectOpener() = default;
    /** Opens a project file; "Open Failed" when it is not one. */
    virtual void openFile (const juce::File& file) = 0;
};

/** The Setup and Help menus' items and choices (the setup controller's). */
/** Told when the help settings are applied and when the interface language changes (the setup's
    notices): the texts of the window's parts built after the setup follow them. */
class LanguageListener
{
public:
    virtual ~LanguageListener() = default;
    /** The help balloons were switched on or off, or the language changed: tooltips again. */
    virtual void helpSettingsApplied() {}
    /** The language changed: the texts kept in the old one are made again. */
    virtual void languageChanged() {}
};

/** The Setup menu's Web Remote item (the web remote controller's). */
class WebRemoteItem
{
public:
    virtual ~WebRemoteItem() = default;
    /** The web remote's server exists (its window can open). */
    virtual bool webRemoteAvailable() const = 0;
    /** The web remote window with its pairing code. */
    virtual void showWebRemote() = 0;
};

/** The Key Commands window the Setup menu opens (the keys controller's). */
class KeyCommandsItem
{
public:
    virtual ~KeyCommandsItem() = default;
    virtual void showKeyCommands() = 0;
};

class SetupItems
{
public:
    virtual ~SetupItems() = default;
    virtual void addLanguageListener (LanguageListener& listener) = 0;
    virtual void removeLanguageListener (LanguageListener& listener) = 0;
    virtual juce::PopupMenu buildSetupMenu() const = 0;
    virtual void handleSetupMenu (int id) = 0;
    virtual juce::PopupMenu buildHelpMenu() const = 0;
    virtual void handleHelpMenu (int id) = 0;
};

/** The View menu's toolbar items (the toolbar controller's). */
class ToolbarItems
{
public:
    virtual ~ToolbarItems() = default;
    virtual void addToolbarMenuItems (juce::PopupMenu& menu) = 0;
    /** True when the id was a toolbar item. */
    virtual bool handleToolbarMenuResult (int result) = 0;
};

/** The View menu's themes (the themes controller's). */
class ThemeItems
{
public:
    virtual ~ThemeItems() = default;
    virtual std::vector<ScenePicker::Row> themeMenuRows() const = 0;
    virtual void chooseTheme (int id) = 0;
};

/** The View menu's window sets and windows (the docks controller's). */
class WindowItems
{
public:
    virtual ~WindowItems() = default;
    /** The "Window Sets" submenu (save, recall, delete) and its results. */
    virtual void addWindowSetItems (juce::PopupMenu& menu) = 0;
    virtual bool handleWindowSetMenu (int id) = 0;
    virtual void showPads() = 0;
    virtual void showVisualiser() = 0;
};

/** The View menu's UI zoom (the zoom controller's). */
class ZoomItems
{
public:
    virtual ~ZoomItems() = default;
    virtual void fitWindowToScreen() = 0;
    /** The UI zoom in percent, a choice of the "UI Zoom" submenu; with announce, said aloud. */
    virtual void setUiZoom (int percent, bool announce) = 0;
};

/** The View menu's strip widths (the strip area's). */
class StripWidthItems
{
public:
    virtual ~StripWidthItems() = default;
    /** The strips' width in pixels, a choice of the "Strip Width" submenu. */
    virtual void setStripWidth (int width) = 0;
};
} // namespace MenuParts
