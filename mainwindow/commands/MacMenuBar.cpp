// The menu bar model: each menu is the commands controller's builder's, taken
// through the capture target, with its items' Cmd keys registered.

#include "mainwindow/commands/MacMenuBar.h"

#include "mainwindow/commands/CommandsController.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cstring>

juce::StringArray MacMenuBar::getMenuBarNames()
{
    return { tr ("File"), tr ("Edit"), tr ("View"), tr ("Setup"), tr ("Help") };
}

juce::PopupMenu MacMenuBar::getMenuForIndex (int index, const juce::String&)
{
    if (index < 0 || index >= 5 || owner == nullptr)
        return {};
    // The bar shows the menu at once, with no row height of its own: as a big menu it has the
    // rows and text of the same menu opened from its toolbar button.
    owner->parts.lookAndFeel.beginBigMenu();
    juce::PopupMenu captured;
    // The capture target is put back whatever the builder does.
    struct Restore
    {
        CommandsController& o;
        juce::PopupMenu* menu;
        std::function<void (int)>* handler;
        ~Restore()
        {
            o.captureMenu = menu;
            o.captureHandler = handler;
        }
    } restore { *owner, owner->captureMenu, owner->captureHandler };
    owner->captureMenu = &captured;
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

juce::ApplicationCommandManager& MacMenuBar::commandManagerFor (int index)
{
    auto& manager = commandManagers[(size_t) index];
    if (manager == nullptr)
        manager = std::make_unique<juce::ApplicationCommandManager>();
    return *manager;
}

std::optional<juce::KeyPress> MacMenuBar::parseShortcut (const juce::String& text)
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
    if (rest.length() != 1)
        return std::nullopt;
    const auto c = juce::CharacterFunctions::toUpperCase (rest[0]);
    return juce::KeyPress ((int) c, juce::ModifierKeys (mods), 0);
}

juce::PopupMenu MacMenuBar::convert (const juce::PopupMenu& menu, int index)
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
                if (manager.getCommandForID (id) == nullptr)
                {
                    juce::ApplicationCommandInfo info (id);
                    info.setInfo (copy.text, copy.text, "Menu", 0);
                    manager.registerCommand (info);
                }
                manager.getKeyMappings()->clearAllKeyPresses (id);
                manager.getKeyMappings()->addKeyPress (id, *key);
                copy.commandManager = &manager;
            }
        result.addItem (std::move (copy));
    }
    return result;
}

void MacMenuBar::cutToClipboard (juce::TextEditor& editor)
{
    // The framework's cut only deletes; the text would be lost. copy() leaves the clipboard alone
    // for a password field, so there Cut only deletes.
    editor.copy();
    editor.cut();
}

bool MacMenuBar::editText (juce::TextEditor& textEditor, int id)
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

void MacMenuBar::menuItemSelected (int id, int index)
{
    if (index == 1)
        if (auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()))
            if (editText (*editor, id))
                return;
    if (id != 0 && index >= 0 && index < 5 && resultHandlers[(size_t) index] != nullptr)
    {
        auto handler = resultHandlers[(size_t) index];
        handler (id);
    }
}
