// The main window's menu builders and the menu bar model that shows them in
// the window's menu bar. Each builder ends in finishMenu: with the capture
// target set it hands the menu and its result handler to the menu bar,
// otherwise it shows the menu at its toolbar button. The builders write
// "Ctrl+" for the keys, so the menu bar shows the texts and the window's key
// handling acts on the keys.

#include "mainwindow/MainComponent.h"

#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "ui/look/text/Translation.h"

#include <map>

namespace
{
constexpr int menuItemHeight = 30;
// A recent file's id is this base plus its place in the list, so the third file gets 1002.
// handleFileMenu subtracts the same base to find the path again.
constexpr int recentFileBase = 1000;

// The shortcut is only text drawn beside the item and makes no key work. MacMenuBar::convert can
// turn it into a real key, and does so only for a text that contains "Cmd".
juce::PopupMenu::Item item (int id, const juce::String& text, const juce::String& shortcut = {})
{
    juce::PopupMenu::Item i (text);
    i.itemID = id;
    i.shortcutKeyDescription = shortcut;
    return i;
}
} // namespace

// With a capture target nothing is shown: the handler is kept until the menu bar reports a choice.
// Without one the menu opens asynchronously, so this returns before the user has chosen and the
// handler runs from a later message.
void MainComponent::finishMenu (juce::PopupMenu menu, std::function<void (int)> handler, juce::Component& anchor)
{
    // Both targets have to be set. A menu without its handler could be shown but not acted on.
    if (captureMenu != nullptr && captureHandler != nullptr)
    {
        *captureMenu = std::move (menu);
        *captureHandler = std::move (handler);
        return;
    }
    lookAndFeel.beginBigMenu();
    juce::Component::SafePointer<MainComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor).withStandardItemHeight (menuItemHeight),
                        [safe, handler] (int result)
                        {
                            // JUCE reports 0 when a menu is closed without a choice. The window
                            // may also have been deleted while the menu was open, and then the
                            // handler is dropped.
                            if (safe != nullptr && result != 0 && handler != nullptr)
                                handler (result);
                        });
}

void MainComponent::showFileMenu()
{
    A11y::announce (tr ("File menu"));
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("New"), "Ctrl+N"));
    menu.addItem (item (2, tr ("Open"), "Ctrl+O"));
    // Files gone since leave gaps in the ids, so an id still names its place in the list.
    const auto recent = sceneDocument->recentFiles;
    juce::PopupMenu recentMenu;
    // With three files of which the second is gone, the menu holds ids 1000 and 1002, and 1002
    // still finds the third path. The test for an absolute path comes first because juce::File
    // expects a full path.
    for (int i = 0; i < recent.size(); ++i)
        if (juce::File::isAbsolutePath (recent[i]) && juce::File (recent[i]).existsAsFile())
            recentMenu.addItem (recentFileBase + i, juce::File (recent[i]).getFileName());
    menu.addSubMenu (tr ("Open Recent"), recentMenu, ! recent.isEmpty());
    menu.addSeparator();
    menu.addItem (item (3, tr ("Save"), "Ctrl+S"));
    menu.addItem (item (4, tr ("Save As"), "Shift+Ctrl+S"));
    menu.addSeparator();
    // The offset keeps the scene entries apart from the File menu's own small ids; handleFileMenu
    // takes it off again before it passes the choice on.
    menu.addSubMenu (tr ("Scene"), addSceneMenuItems (SceneDocument::fileMenuSceneOffset));
    menu.addSeparator();
    menu.addItem (item (9, tr ("Quit"), "Ctrl+Q"));
    // The handler keeps its own copy of the list. The document's list may change while the menu is
    // open, and an id has to be looked up in the list it was built from.
    juce::Component::SafePointer<MainComponent> safe (this);
    finishMenu (
        std::move (menu), [safe, recent] (int id)
        {
            if (safe != nullptr)
                safe->handleFileMenu (id, recent); },
        fileButton);
}

void MainComponent::handleFileMenu (int id, const juce::StringArray& recent)
{
    // Tested before the other ranges: whatever lies above the offset goes to the scene document.
    // The offset itself is excluded, so scene ids start at 1.
    if (id > SceneDocument::fileMenuSceneOffset)
    {
        sceneDocument->handleSceneMenu (id - SceneDocument::fileMenuSceneOffset);
        return;
    }
    if (id >= recentFileBase && id < recentFileBase + recent.size())
    {
        const auto path = recent[id - recentFileBase];
        // The file is opened only from this callback, so the path is captured by value and the
        // window is checked again. A path that is not absolute is passed on as an empty
        // juce::File.
        sceneDocument->confirmUnsaved ([safe = juce::Component::SafePointer<MainComponent> (this), path]
                                       {
            if (safe != nullptr)
                safe->openFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File()); });
        return;
    }
    switch (id)
    {
        case 1:
            performCommand ("file.new");
            break;
        case 2:
            performCommand ("file.open");
            break;
        case 3:
            performCommand ("file.save");
            break;
        case 4:
            performCommand ("file.saveAs");
            break;
        case 9:
            performCommand ("file.quit");
            break;
        default:
            break;
    }
}

// The ids do not follow the menu's order: Cut is 8 although it stands between 4 and 5.
// handleEditMenu and MacMenuBar::editText switch on the same numbers, so a changed id has to be
// changed in all three.
void MainComponent::showEditMenu()
{
    A11y::announce (tr ("Edit menu"));
    // Copy, Cut, Delete and Deselect need a selection; Paste needs one and a channel on the
    // clipboard as well. The states are worked out as the menu is built and do not follow later
    // changes.
    const bool selection = ! ChannelStrip::selectedStrips.empty();
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("Undo"), "Ctrl+Z").setEnabled (document->canUndo()));
    menu.addItem (item (2, tr ("Redo"), "Shift+Ctrl+Z").setEnabled (document->canRedo()));
    menu.addSeparator();
    menu.addItem (item (3, tr ("Copy Channel"), "Ctrl+C").setEnabled (selection));
    menu.addItem (item (4, tr ("Paste Channel"), "Ctrl+V").setEnabled (selection && ChannelStrip::clipboardHoldsChannel));
    menu.addItem (item (8, tr ("Cut Channel"), "Ctrl+X").setEnabled (selection));
    menu.addItem (item (5, tr ("Delete Channel"), "Delete").setEnabled (selection));
    menu.addSeparator();
    menu.addItem (item (6, tr ("Select All Channels"), "Ctrl+A"));
    menu.addItem (item (7, tr ("Deselect"), "Esc").setEnabled (selection));
    juce::Component::SafePointer<MainComponent> safe (this);
    finishMenu (
        std::move (menu), [safe] (int id)
        {
                    if (safe != nullptr)
                        safe->handleEditMenu (id); },
        editButton);
}

void MainComponent::handleEditMenu (int id)
{
    // The menu may have been open a while: each choice acts only while its condition holds.
    ++editCommandsRun;
    const bool selection = ! ChannelStrip::selectedStrips.empty();
    switch (id)
    {
        case 1:
            performCommand ("edit.undo");
            break;
        case 2:
            if (document->canRedo())
                performCommand ("edit.redo");
            break;
        case 3:
            if (selection)
                performCommand ("edit.copy");
            break;
        case 4:
            if (ChannelStrip::clipboardHoldsChannel)
                performCommand ("edit.paste");
            break;
        case 8:
            if (selection)
                performCommand ("edit.cut");
            break;
        case 5:
            performCommand ("edit.delete");
            break;
        case 6:
            performCommand ("edit.selectAll");
            break;
        case 7:
            performCommand ("edit.deselect");
            break;
        default:
            break;
    }
}

// The ids are of two kinds: small fixed numbers such as 1 or 10, and blocks made of a named base
// plus a value. handleViewMenu tells them apart by number alone, so a new item must stay out of
// the ranges tested there.
void MainComponent::showViewMenu()
{
    A11y::announce (tr ("View menu"));
    juce::PopupMenu menu;
    menu.addItem (item (1, tr ("Fit Window to Screen")));
    menu.addItem (item (4, tr ("Sample Pads")));
    menu.addItem (item (7, tr ("Visualiser")));
    menu.addItem (item (5, tr ("Reset All Peaks and Xruns")));
    juce::PopupMenu peakHold;
    // The hold time travels in the id: 30 seconds is viewPeakHoldBase + 30, and 0 means holding
    // until a reset. handleViewMenu accepts the base plus 0 to 60, so a longer time needs that
    // range widened too.
    for (const int seconds : { 0, 5, 10, 30, 60 })
        peakHold.addItem (item (viewPeakHoldBase + seconds, seconds == 0 ? tr ("Until reset") : juce::String (seconds) + tr (" seconds"))
                              .setTicked (ChannelStrip::peakHoldSec == seconds));
    menu.addSubMenu (tr ("Peak Hold"), peakHold);
    menu.addSeparator();

    juce::PopupMenu widths;
    // The width is added to viewStripWidthBase, so 100 comes back as the base plus 100. The first
    // and last widths, 52 and 180, are also the limits handleViewMenu tests; a width beyond them
    // would not reach setStripWidth.
    const std::pair<int, const char*> widthItems[] = { { 52, "Mini (52)" }, { 64, "Compact (64)" }, { 76, "Narrow (76)" }, { 88, "Compact (88)" }, { 100, "Normal (100)" }, { 116, "Wide (116)" }, { 134, "Wider (134)" }, { 156, "Extra Wide (156)" }, { 180, "Maximum (180)" } };
    for (const auto& [width, text] : widthItems)
        widths.addItem (item (viewStripWidthBase + width, text).setTicked (stripWidth == width));
    widths.addSeparator();
    widths.addItem (item (10, tr ("Zoom In"), "Ctrl+="));
    widths.addItem (item (11, tr ("Zoom Out"), "Ctrl+-"));
    widths.addItem (item (12, tr ("Reset"), "Ctrl+0"));
    widths.addItem (item (13, tr ("Smallest"), "Ctrl+Alt+-"));
    widths.addItem (item (14, tr ("Largest"), "Ctrl+Alt+="));
    widths.addItem (item (15, tr ("Focused Zoom Wider"), "Shift+="));
    widths.addItem (item (16, tr ("Focused Zoom Narrower"), "Shift+-"));
    menu.addSubMenu (tr ("Strip Width"), widths);

    juce::PopupMenu zoom;
    // The steps use 990 to 992, well above the 50 to 200 that handleViewMenu reads as a
    // percentage, so Zoom In cannot be taken for a zoom of 991 %. The "100 %" here runs the reset
    // command, while the one in the list below sets 100 directly.
    zoom.addItem (item (viewUiZoomBase + 991, tr ("Zoom In"), "Shift+Ctrl+="));
    zoom.addItem (item (viewUiZoomBase + 992, tr ("Zoom Out"), "Shift+Ctrl+-"));
    zoom.addItem (item (viewUiZoomBase + 990, "100 %", "Shift+Ctrl+0"));
    zoom.addSeparator();
    for (const int percent : { 80, 90, 100, 110, 125, 150 })
        zoom.addItem (item (viewUiZoomBase + percent, juce::String (percent) + " %").setTicked (uiZoomPercent == percent));
    menu.addSubMenu (tr ("UI Zoom"), zoom);

    juce::PopupMenu sections;
    ChannelStrip::fillViewMenu (sections, viewSectionBase);
    menu.addSubMenu (tr ("Channel Strip View"), sections);
    juce::PopupMenu toolbar;
    addToolbarMenuItems (toolbar);
    menu.addSubMenu (tr ("Toolbar"), toolbar);
    juce::PopupMenu themes;
    // Theme numbers start at 1 and the id block at its base: theme 3 gets the base plus 2, and
    // handleViewMenu adds the 1 back before it calls chooseTheme.
    for (const auto& row : themeMenuRows())
        themes.addItem (item (viewThemeBase + row.id - 1, row.name).setTicked (row.current));
    menu.addSubMenu (tr ("Theme"), themes);
    addWindowSetItems (menu);
    juce::Component::SafePointer<MainComponent> safe (this);
    finishMenu (
        std::move (menu), [safe] (int id)
        {
            if (safe != nullptr)
                safe->handleViewMenu (id); },
        viewButton);
}

// The first test that accepts the id ends the search. The window set, strip and toolbar helpers
// return true when they took the id, so the order matters as soon as two blocks touch.
void MainComponent::handleViewMenu (int id)
{
    if (handleWindowSetMenu (id))
        return;
    if (id >= viewStripWidthBase + 52 && id <= viewStripWidthBase + 180)
    {
        setStripWidth (id - viewStripWidthBase);
        return;
    }
    if (ChannelStrip::performViewCommand (id, -1, viewSectionBase))
        return;
    // Built on the first call and then kept. These choices run as named commands: the UI zoom's
    // Zoom In arrives as viewUiZoomBase + 991 and runs view.uiZoomIn.
    static const std::map<int, const char*> commands = { { 10, "mixer.zoomIn" }, { 11, "mixer.zoomOut" }, { 12, "mixer.zoomReset" }, { 13, "mixer.zoomMin" }, { 14, "mixer.zoomMax" }, { 15, "mixer.focusWider" }, { 16, "mixer.focusNarrower" }, { viewUiZoomBase + 990, "view.uiZoomReset" }, { viewUiZoomBase + 991, "view.uiZoomIn" }, { viewUiZoomBase + 992, "view.uiZoomOut" } };
    if (const auto found = commands.find (id); found != commands.end())
    {
        performCommand (found->second);
        return;
    }
    if (id >= viewThemeBase && id < viewThemeBase + maxViewThemes)
    {
        chooseTheme (id - viewThemeBase + 1);
        return;
    }
    if (handleToolbarMenuResult (id))
        return;
    if (id >= viewUiZoomBase + 50 && id <= viewUiZoomBase + 200)
        setUiZoom (id - viewUiZoomBase, true);
    else if (id >= viewPeakHoldBase && id <= viewPeakHoldBase + 60)
    {
        // The new time applies at once, even when there are no settings to keep it in. With
        // settings it is also written out straight away.
        ChannelStrip::peakHoldSec = id - viewPeakHoldBase;
        if (auto* s = settings())
        {
            s->setValue ("peakHoldSec", ChannelStrip::peakHoldSec);
            s->saveIfNeeded();
        }
    }
    else if (id == 1)
        fitWindowToScreen();
    else if (id == 4)
        showPads();
    else if (id == 5)
        mixer.resetPeaksAndXruns();
    else if (id == 7)
        showVisualiser();
}

//==================================================================================================
juce::StringArray MainComponent::MacMenuBar::getMenuBarNames()
{
    // The order is fixed by position: getMenuForIndex, menuItemSelected and the stored handlers
    // all use the place in this list. Edit has to stay at 1, where menuItemSelected looks for a
    // focused text field.
    return { tr ("File"), tr ("Edit"), tr ("View"), tr ("Setup"), tr ("Help") };
}

juce::PopupMenu MainComponent::MacMenuBar::getMenuForIndex (int index, const juce::String&)
{
    if (index < 0 || index >= 5 || owner == nullptr)
        return {};
    // The bar shows the menu at once, with no row height of its own: as a big menu it has the
    // rows and text of the same menu opened from its toolbar button.
    owner->lookAndFeel.beginBigMenu();
    juce::PopupMenu captured;
    // The capture target is put back whatever the builder does.
    struct Restore
    {
        MainComponent& o;
        juce::PopupMenu* menu;
        std::function<void (int)>* handler;
        // Puts back what stood there before, not null, so an outer capture would go on
        // undisturbed. If the pointers stayed set, the next toolbar click would fill a local menu
        // that no longer exists instead of opening one.
        ~Restore()
        {
            o.captureMenu = menu;
            o.captureHandler = handler;
        }
    } restore { *owner, owner->captureMenu, owner->captureHandler };
    owner->captureMenu = &captured;
    // The slot outlives this call: the handler waits in it until menuItemSelected calls it by the
    // same index. Building the menu again replaces the handler along with the ids it understands.
    owner->captureHandler = &resultHandlers[(size_t) index];
    switch (index)
    {
        case 0:
            owner->showFileMenu();
            break;
        case 1:
            owner->showEditMenu();
            break;
        case 2:
            owner->showViewMenu();
            break;
        case 3:
            owner->showSetupMenu();
            break;
        default:
            owner->showHelpMenu();
            break;
    }
    return convert (captured, index);
}

// Each top menu has a command manager of its own, made on first use, because item ids serve as
// command ids and repeat between menus: 1 is New in File and Undo in Edit.
juce::ApplicationCommandManager& MainComponent::MacMenuBar::commandManagerFor (int index)
{
    auto& manager = commandManagers[(size_t) index];
    if (manager == nullptr)
        manager = std::make_unique<juce::ApplicationCommandManager>();
    return *manager;
}

// Strips modifier prefixes in any order until a pass finds none. "Ctrl+Shift+N" loses "Ctrl+" in
// the first pass and "Shift+" in the second, which leaves "N" with both flags set.
std::optional<juce::KeyPress> MainComponent::MacMenuBar::parseShortcut (const juce::String& text)
{
    auto rest = text;
    int mods = 0;
    for (bool found = true; found;)
    {
        found = false;
        const std::pair<const char*, int> prefixes[] = { { "Cmd+", juce::ModifierKeys::commandModifier },
                                                         { "Shift+", juce::ModifierKeys::shiftModifier },
                                                         { "Option+", juce::ModifierKeys::altModifier },
                                                         { "Opt+", juce::ModifierKeys::altModifier },
                                                         { "Ctrl+", juce::ModifierKeys::ctrlModifier } };
        for (auto [prefix, flag] : prefixes)
            if (rest.startsWith (prefix))
            {
                rest = rest.substring ((int) std::strlen (prefix));
                mods |= flag;
                found = true;
            }
    }
    // Exactly one character must remain. Named keys such as "Delete" or "Esc" therefore give no
    // key press, and the item keeps its plain text.
    if (rest.length() != 1)
        return std::nullopt;
    const auto c = juce::CharacterFunctions::toUpperCase (rest[0]);
    return juce::KeyPress ((int) c, juce::ModifierKeys (mods), 0);
}

// Copies the menu item by item, submenus included, and ties items with a "Cmd" shortcut to a
// command so that the menu bar can show and use the key. Submenu items share the top menu's
// manager, so their ids must differ within the whole menu.
juce::PopupMenu MainComponent::MacMenuBar::convert (const juce::PopupMenu& menu, int index)
{
    juce::PopupMenu result;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto copy = it.getItem();
        if (copy.subMenu != nullptr)
            copy.subMenu = std::make_unique<juce::PopupMenu> (convert (*copy.subMenu, index));
        if (copy.itemID != 0 && copy.shortcutKeyDescription.contains ("Cmd"))
            if (auto key = parseShortcut (copy.shortcutKeyDescription))
            {
                auto& manager = commandManagerFor (index);
                const auto id = (juce::CommandID) copy.itemID;
                // The bar may ask for the same menu many times, while a command needs to be
                // registered only once in its manager.
                if (manager.getCommandForID (id) == nullptr)
                {
                    juce::ApplicationCommandInfo info (id);
                    info.setInfo (copy.text, copy.text, "Menu", 0);
                    manager.registerCommand (info);
                }
                // Clearing first lets a changed shortcut replace the earlier one; otherwise the
                // command would answer to both keys.
                manager.getKeyMappings()->clearAllKeyPresses (id);
                manager.getKeyMappings()->addKeyPress (id, *key);
                copy.commandManager = &manager;
            }
        result.addItem (std::move (copy));
    }
    return result;
}

void MainComponent::MacMenuBar::cutToClipboard (juce::TextEditor& editor)
{
    // The framework's cut only deletes; the text would be lost. copy() leaves the clipboard alone
    // for a password field, so there Cut only deletes.
    editor.copy();
    // Has to follow the copy, since it removes the selected text the copy reads.
    editor.cut();
}

// Returns true for an id that belongs to text editing, even when the field cannot be changed.
// Paste with a read-only field focused thus does nothing, rather than falling through and pasting
// a channel into the mixer.
bool MainComponent::MacMenuBar::editText (juce::TextEditor& textEditor, int id)
{
    auto* editor = &textEditor;
    const bool editable = ! editor->isReadOnly() && editor->isEnabled();
    switch (id)
    {
        case 1:
            if (editable)
                editor->undo();
            return true;
        case 2:
            if (editable)
                editor->redo();
            return true;
        case 3:
            // copy() leaves the clipboard alone for a password field.
            editor->copy();
            return true;
        case 4:
            if (editable && juce::SystemClipboard::getTextFromClipboard().isNotEmpty())
                editor->paste();
            return true;
        case 6:
            editor->selectAll();
            return true;
        case 8:
            if (editable)
                cutToClipboard (*editor);
            return true;
        default:
            return false; // Delete Channel and Deselect still reach the mixer
    }
}

void MainComponent::MacMenuBar::menuItemSelected (int id, int index)
{
    // A focused text field gets the Edit choices first. With nothing focused the cast gives null
    // and the choice goes on to the stored handler.
    if (index == 1)
        if (auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
            if (editText (*editor, id))
                return;
    if (id != 0 && index >= 0 && index < 5 && resultHandlers[(size_t) index] != nullptr)
    {
        // Called through a copy, because the action may make the bar build its menus again, which
        // would replace the function in the slot while it runs.
        auto handler = resultHandlers[(size_t) index];
        handler (id);
    }
}
