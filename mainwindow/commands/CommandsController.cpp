// The commands controller: the command run, the menu builders and their
// results. The builders write "Ctrl+" for the keys, so the menu bar shows the
// texts and the window's key handling acts on the keys.

#include "mainwindow/commands/CommandsController.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/commands/MacMenuBar.h"
#include "mixer/ChannelClipboard.h"
#include "platform/A11y.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <map>

namespace
{
// Row height for menus shown at a toolbar button; a menu handed to the capture target does not get
// it from here.
constexpr int menuItemHeight = 30;
// Recent file ids are this base plus the file's place in the list, so they stay clear of the File
// menu's single-digit ids.
constexpr int recentFileBase = 1000;

// Builds a row whose shortcut is display text only: nothing here binds a key to it.
juce::PopupMenu::Item item (int id, const juce::String& text, const juce::String& shortcut = {})
{
    juce::PopupMenu::Item i (text);
    i.itemID = id;
    i.shortcutKeyDescription = shortcut;
    return i;
}
} // namespace

// The model is handed this while the controller is still being built, which works because its
// constructor only stores the pointer. The five menu buttons must not be null: each builder
// dereferences its own, even when the menu is captured and no button is used.
CommandsController::CommandsController (CommandTable& commandTable, Parts partsIn)
    : commands (commandTable), parts (std::move (partsIn)), menuBarModel (std::make_unique<MacMenuBar> (this))
{
    // Done once the menu bar model exists, since a language notice goes straight to it.
    parts.setup.addLanguageListener (*this);
}

// The setup outlives the controller, so without this its next language notice would call a
// destroyed object.
CommandsController::~CommandsController() { parts.setup.removeLanguageListener (*this); }

// The controller keeps ownership; the pointer is valid until releaseMenuBar() or the destructor.
juce::MenuBarModel* CommandsController::getMenuBarModel() const noexcept { return menuBarModel.get(); }

void CommandsController::menuItemsChanged()
{
    // The controller stays a language listener after releaseMenuBar(), so a notice can still
    // arrive with no model left.
    if (menuBarModel != nullptr)
        menuBarModel->menuItemsChanged();
}

// Also frees the result handlers the model stored. The builders still work at their toolbar
// buttons, as they need only the capture pointers and not the model.
void CommandsController::releaseMenuBar() { menuBarModel.reset(); }

void CommandsController::finishMenu (juce::PopupMenu menu, std::function<void (int)> handler, juce::Component& anchor)
{
    // Both pointers must be set for a capture; with only one of them the menu is shown on screen
    // as usual.
    if (captureMenu != nullptr && captureHandler != nullptr)
    {
        *captureMenu = std::move (menu);
        *captureHandler = std::move (handler);
        return;
    }
    // Only for the shown menu: MacMenuBar makes this call itself before it starts a capture.
    parts.lookAndFeel.beginBigMenu();
    // The menu closes later, perhaps after the controller has gone, so the callback holds a weak
    // reference and a copy of the handler.
    juce::WeakReference<CommandsController> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor).withStandardItemHeight (menuItemHeight),
                        [safe, handler] (int result)
                        {
                            // A result of 0 means the menu was dismissed without a choice.
                            if (safe != nullptr && result != 0 && handler != nullptr)
                                handler (result);
                        });
}

void CommandsController::showFileMenu()
{
    A11y::announce (tr ("File menu"));
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("New"), "Ctrl+N"));
    menu.addItem (item (2, tr ("Open"), "Ctrl+O"));
    // Files gone since leave gaps in the ids, so an id still names its place in the list.
    const auto recent = parts.sceneDocument.recentFiles;
    juce::PopupMenu recentMenu;
    // The path is tested for being absolute before a juce::File is made from it, as that
    // constructor expects an absolute path. Folders are left out too.
    for (int i = 0; i < recent.size(); ++i)
        if (juce::File::isAbsolutePath (recent[i]) && juce::File (recent[i]).existsAsFile())
            recentMenu.addItem (recentFileBase + i, juce::File (recent[i]).getFileName());
    menu.addSubMenu (tr ("Open Recent"), recentMenu, ! recent.isEmpty());
    menu.addSeparator();
    menu.addItem (item (3, tr ("Save"), "Ctrl+S"));
    menu.addItem (item (4, tr ("Save As"), "Shift+Ctrl+S"));
    menu.addSeparator();
    // The offset is added to the scene items' ids here and taken off again in handleFileMenu.
    menu.addSubMenu (tr ("Scene"), parts.scenes.addSceneMenuItems (SceneDocument::fileMenuSceneOffset));
    menu.addSeparator();
    menu.addItem (item (9, tr ("Quit"), "Ctrl+Q"));
    // A captured handler is run by the menu bar without finishMenu's own check, so each builder's
    // handler tests the controller again.
    juce::WeakReference<CommandsController> safe (this);
    finishMenu (
        std::move (menu), [safe, recent] (int id)
        {
            if (safe != nullptr)
                safe->handleFileMenu (id, recent); },
        *parts.menuButtons[0]);
}

// Scene ids are tested first, so the scene offset must not lie below the highest recent file id,
// or that file's choice would be taken for a scene.
void CommandsController::handleFileMenu (int id, const juce::StringArray& recent)
{
    if (id > SceneDocument::fileMenuSceneOffset)
    {
        parts.sceneDocument.handleSceneMenu (id - SceneDocument::fileMenuSceneOffset);
        return;
    }
    // With three recent files the ids 1000 to 1002 pass, and 1002 opens recent[2]. The list is the
    // copy made when the menu was built, so a change to the recent files meanwhile cannot shift
    // the choice.
    if (id >= recentFileBase && id < recentFileBase + recent.size())
    {
        const auto path = recent[id - recentFileBase];
        // The file opens only if the question leads to the continuation, which may run later; it
        // therefore holds its own copy of the path and a weak reference.
        parts.sceneDocument.confirmUnsaved ([safe = juce::WeakReference<CommandsController> (this), path]
                                            {
            if (safe != nullptr)
                safe->parts.opener.openFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File()); });
        return;
    }
    switch (id)
    {
        case 1:
            commands.perform ("file.new");
            break;
        case 2:
            commands.perform ("file.open");
            break;
        case 3:
            commands.perform ("file.save");
            break;
        case 4:
            commands.perform ("file.saveAs");
            break;
        case 9:
            commands.perform ("file.quit");
            break;
        default:
            break;
    }
}

// Rows are enabled by the state at building time. The ids are shared with MacMenuBar::editText,
// which applies 1, 2, 3, 4, 6 and 8 to a focused text field, so renumbering a row here means
// changing it there as well.
void CommandsController::showEditMenu()
{
    A11y::announce (tr ("Edit menu"));
    const bool selection = ! parts.selection.empty();
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("Undo"), "Ctrl+Z").setEnabled (parts.document.canUndo()));
    menu.addItem (item (2, tr ("Redo"), "Shift+Ctrl+Z").setEnabled (parts.document.canRedo()));
    menu.addSeparator();
    menu.addItem (item (3, tr ("Copy Channel"), "Ctrl+C").setEnabled (selection));
    menu.addItem (item (4, tr ("Paste Channel"), "Ctrl+V").setEnabled (selection && ChannelClipboard::clipboardHoldsChannel));
    menu.addItem (item (8, tr ("Cut Channel"), "Ctrl+X").setEnabled (selection));
    menu.addItem (item (5, tr ("Delete Channel"), "Delete").setEnabled (selection));
    menu.addSeparator();
    menu.addItem (item (6, tr ("Select All Channels"), "Ctrl+A"));
    menu.addItem (item (7, tr ("Deselect"), "Esc").setEnabled (selection));
    juce::WeakReference<CommandsController> safe (this);
    finishMenu (
        std::move (menu), [safe] (int id)
        {
                    if (safe != nullptr)
                        safe->handleEditMenu (id); },
        *parts.menuButtons[1]);
}

// Reached from the menu bar only when no focused text field took the choice. The counter goes up
// before any condition is tested, so a choice that then does nothing is counted too.
void CommandsController::handleEditMenu (int id)
{
    // The menu may have been open a while: each choice acts only while its condition holds.
    ++editCommandsRun;
    const bool selection = ! parts.selection.empty();
    switch (id)
    {
        case 1:
            commands.perform ("edit.undo");
            break;
        case 2:
            if (parts.document.canRedo())
                commands.perform ("edit.redo");
            break;
        case 3:
            if (selection)
                commands.perform ("edit.copy");
            break;
        case 4:
            if (ChannelClipboard::clipboardHoldsChannel)
                commands.perform ("edit.paste");
            break;
        case 8:
            if (selection)
                commands.perform ("edit.cut");
            break;
        case 5:
            commands.perform ("edit.delete");
            break;
        case 6:
            commands.perform ("edit.selectAll");
            break;
        case 7:
            commands.perform ("edit.deselect");
            break;
        default:
            break;
    }
}

// The id ranges must stay apart, because handleViewMenu tells the choices apart by number alone: 1
// to 16 for single items, 152 to 280 for strip widths, 600 to 660 for peak hold, from 700 for
// strip sections, from 6000 for themes and from 8000 for UI zoom.
void CommandsController::showViewMenu()
{
    A11y::announce (tr ("View menu"));
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("Fit Window to Screen")));
    menu.addItem (item (4, tr ("Sample Pads")));
    menu.addItem (item (7, tr ("Visualiser")));
    menu.addItem (item (5, tr ("Reset All Peaks and Xruns")));
    juce::PopupMenu peakHold;
    // The seconds travel in the id: 30 becomes 630, and 0, hold until reset, becomes 600.
    for (const int seconds : { 0, 5, 10, 30, 60 })
        peakHold.addItem (item (viewPeakHoldBase + seconds, seconds == 0 ? tr ("Until reset") : juce::String (seconds) + tr (" seconds"))
                              .setTicked (StripSync::peakHoldSec == seconds));
    menu.addSubMenu (tr ("Peak Hold"), peakHold);
    menu.addSeparator();

    juce::PopupMenu widths;
    // A width outside 52 to 180 would also need the range test in handleViewMenu widened, or its
    // row would do nothing.
    const std::pair<int, const char*> widthItems[] = { { 52, "Mini (52)" }, { 64, "Compact (64)" }, { 76, "Narrow (76)" }, { 88, "Compact (88)" }, { 100, "Normal (100)" }, { 116, "Wide (116)" }, { 134, "Wider (134)" }, { 156, "Extra Wide (156)" }, { 180, "Maximum (180)" } };
    for (const auto& [width, text] : widthItems)
        widths.addItem (item (viewStripWidthBase + width, text).setTicked (stripWidth == width));
    widths.addSeparator();
    // Ids 10 to 16 are turned into command ids by the viewCommands map in handleViewMenu.
    widths.addItem (item (10, tr ("Zoom In"), "Ctrl+="));
    widths.addItem (item (11, tr ("Zoom Out"), "Ctrl+-"));
    widths.addItem (item (12, tr ("Reset"), "Ctrl+0"));
    widths.addItem (item (13, tr ("Smallest"), "Ctrl+Alt+-"));
    widths.addItem (item (14, tr ("Largest"), "Ctrl+Alt+="));
    widths.addItem (item (15, tr ("Focused Zoom Wider"), "Shift+="));
    widths.addItem (item (16, tr ("Focused Zoom Narrower"), "Shift+-"));
    menu.addSubMenu (tr ("Strip Width"), widths);

    juce::PopupMenu zoom;
    // 990 to 992 lie above the percentages handleViewMenu accepts (50 to 200), so a zoom step is
    // never read as a zoom level.
    zoom.addItem (item (viewUiZoomBase + 991, tr ("Zoom In"), "Shift+Ctrl+="));
    zoom.addItem (item (viewUiZoomBase + 992, tr ("Zoom Out"), "Shift+Ctrl+-"));
    zoom.addItem (item (viewUiZoomBase + 990, "100 %", "Shift+Ctrl+0"));
    zoom.addSeparator();
    for (const int percent : { 80, 90, 100, 110, 125, 150 })
        zoom.addItem (item (viewUiZoomBase + percent, juce::String (percent) + " %").setTicked (parts.uiZoomPercent == percent));
    menu.addSubMenu (tr ("UI Zoom"), zoom);

    StripView::fillViewMenu (menu, viewSectionBase);
    juce::PopupMenu toolbar;
    parts.toolbar.addToolbarMenuItems (toolbar);
    menu.addSubMenu (tr ("Toolbar"), toolbar);
    juce::PopupMenu themes;
    // Theme ids start at 1, so theme 1 gets id 6000; handleViewMenu adds the 1 back.
    for (const auto& row : parts.themes.themeMenuRows())
        themes.addItem (item (viewThemeBase + row.id - 1, row.name).setTicked (row.current));
    menu.addSubMenu (tr ("Theme"), themes);
    parts.windows.addWindowSetItems (menu);
    juce::WeakReference<CommandsController> safe (this);
    finishMenu (
        std::move (menu), [safe] (int id)
        {
            if (safe != nullptr)
                safe->handleViewMenu (id); },
        *parts.menuButtons[2]);
}

// The first match wins. The window sets see each id before the others, and they, the strip
// sections and the toolbar report whether the id was theirs, so their ids must not overlap the
// ranges tested after them.
void CommandsController::handleViewMenu (int id)
{
    if (parts.windows.handleWindowSetMenu (id))
        return;
    // Id 188 sets width 88.
    if (id >= viewStripWidthBase + 52 && id <= viewStripWidthBase + 180)
    {
        parts.stripWidth.setStripWidth (id - viewStripWidthBase);
        return;
    }
    if (StripView::performViewMenuItem (id, viewSectionBase))
        return;
    static const std::map<int, const char*> viewCommands = { { 10, "mixer.zoomIn" }, { 11, "mixer.zoomOut" }, { 12, "mixer.zoomReset" }, { 13, "mixer.zoomMin" }, { 14, "mixer.zoomMax" }, { 15, "mixer.focusWider" }, { 16, "mixer.focusNarrower" }, { viewUiZoomBase + 990, "view.uiZoomReset" }, { viewUiZoomBase + 991, "view.uiZoomIn" }, { viewUiZoomBase + 992, "view.uiZoomOut" } };
    if (const auto found = viewCommands.find (id); found != viewCommands.end())
    {
        commands.perform (found->second);
        return;
    }
    if (id >= viewThemeBase && id < viewThemeBase + maxViewThemes)
    {
        parts.themes.chooseTheme (id - viewThemeBase + 1);
        return;
    }
    if (parts.toolbar.handleToolbarMenuResult (id))
        return;
    // Wider than the rows offered (80 to 150), so a level can be added within 50 to 200 without a
    // change here.
    if (id >= viewUiZoomBase + 50 && id <= viewUiZoomBase + 200)
        parts.zoom.setUiZoom (id - viewUiZoomBase, true);
    else if (id >= viewPeakHoldBase && id <= viewPeakHoldBase + 60)
    {
        // Set before the settings are looked at, so the choice holds even without a settings file.
        StripSync::peakHoldSec = id - viewPeakHoldBase;
        if (auto* s = parts.appProperties.get())
        {
            // Written at once when changed, not left for a later save.
            s->setValue ("peakHoldSec", StripSync::peakHoldSec);
            s->saveIfNeeded();
        }
    }
    else if (id == 1)
        parts.zoom.fitWindowToScreen();
    else if (id == 4)
        parts.windows.showPads();
    else if (id == 5)
        parts.resetPeaksAndXruns();
    else if (id == 7)
        parts.windows.showVisualiser();
}

// The setup part both builds the rows and handles their ids, so this controller needs no knowledge
// of them.
void CommandsController::showSetupMenu()
{
    A11y::announce (tr ("Setup menu"));
    juce::WeakReference<CommandsController> safe (this);
    finishMenu (
        parts.setup.buildSetupMenu(), [safe] (int id)
        {
            if (safe != nullptr)
                safe->parts.setup.handleSetupMenu (id); },
        *parts.menuButtons[3]);
}

// Works like the Setup menu, with the same part behind it but a separate handler, so the two
// menus' ids may overlap.
void CommandsController::showHelpMenu()
{
    A11y::announce (tr ("Help menu"));
    juce::WeakReference<CommandsController> safe (this);
    finishMenu (
        parts.setup.buildHelpMenu(), [safe] (int id)
        {
            if (safe != nullptr)
                safe->parts.setup.handleHelpMenu (id); },
        *parts.menuButtons[4]);
}
