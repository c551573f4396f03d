// The main window's five menus as they open over a window with two channels
// selected, each captured from its own menu window, and the licences window's
// text.

#include "mainwindow/HelpMenu.h"
#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
using uishot::Placement;

/** Shows the menu a builder hands over and takes the picture of its window. */
std::unique_ptr<juce::Component> menuShot (void (CommandsController::*builder)())
{
    uishot::MainWindowShot window (false);
    window.setSize (1200, 700);
    window.main->mixer.strips[0]->setSelected (true);
    window.main->mixer.strips[1]->setSelected (true);
    juce::PopupMenu menu;
    std::function<void (int)> handler;
    window.main->commandsControl.captureMenu = &menu;
    window.main->commandsControl.captureHandler = &handler;
    (window.main->commandsControl.*builder)();
    window.main->commandsControl.captureMenu = nullptr;
    window.main->commandsControl.captureHandler = nullptr;

    auto picture = uishot::pictureOfMenu (menu, { 20, 20 });
    StripSelection::clearSelection (window.main->mixer.channels);
    return picture;
}

const uishot::Registration fileMenu ({ "menu-file", { 720, 480 }, Placement::window, []
                                       { return menuShot (&CommandsController::showFileMenu); } });
const uishot::Registration editMenu ({ "menu-edit", { 720, 480 }, Placement::window, []
                                       { return menuShot (&CommandsController::showEditMenu); } });
const uishot::Registration viewMenu ({ "menu-view", { 720, 480 }, Placement::window, []
                                       { return menuShot (&CommandsController::showViewMenu); } });
const uishot::Registration setupMenu ({ "menu-setup", { 720, 480 }, Placement::window, []
                                        { return menuShot (&CommandsController::showSetupMenu); } });
const uishot::Registration helpMenu ({ "menu-help", { 720, 480 }, Placement::window, []
                                       { return menuShot (&CommandsController::showHelpMenu); } });
const uishot::Registration licences ({ "licences", { 720, 480 }, Placement::fill, []
                                       { return std::unique_ptr<juce::Component> (Licences::makeEditor()); } });
} // namespace
