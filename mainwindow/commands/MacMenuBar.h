#pragma once

// The main window's menu bar model: the same five menus as the commands
// controller's builders, with key equivalents for items whose shortcut names
// Cmd, and Edit items acting on a focused text field. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CommandsController;

class MacMenuBar : public juce::MenuBarModel
{
public:
    explicit MacMenuBar (CommandsController* ownerIn) : owner (ownerIn) {}

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** "Cmd+Shift+s" and "Shift+Cmd+S" give Command+Shift+S; none for no key or several
        characters ("Cmd+Up"). */
    static std::optional<juce::KeyPress> parseShortcut (const juce::String& text);

    /** The command manager of a menu, made on first need. */
    juce::ApplicationCommandManager& commandManagerFor (int index);
    /** Copies the selection to the clipboard (not from a password field), then deletes it. */
    static void cutToClipboard (juce::TextEditor& editor);

    CommandsController* owner;
    std::array<std::function<void (int)>, 5> resultHandlers;
    std::array<std::unique_ptr<juce::ApplicationCommandManager>, 5> commandManagers;

    /** The captured menu with key equivalents for the items whose shortcut names Cmd. */
    juce::PopupMenu convert (const juce::PopupMenu& menu, int index);
    /** Edit item id on a text field: true when the field took it (Delete Channel and
        Deselect never do). */
    static bool editText (juce::TextEditor& editor, int id);
};
