/*
 * Walks a juce::PopupMenu in order and returns its items as text lines, recursing into submenus
 * with two more spaces of indent, so a test can compare a menu's content without opening it.
 */
#pragma once

// Writes a popup menu as lines "id|text|enabled|ticked", submenus indented
// under a line "> text", separators as "-", headers as "# text".

#include <juce_gui_basics/juce_gui_basics.h>

inline juce::StringArray dumpMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and headers are tested first, so neither reaches the last branch and gets an
        // id.
        if (item.isSeparator)
            lines.add (indent + "-");
        else if (item.isSectionHeader)
            lines.add (indent + "# " + item.text);
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text + (item.isEnabled ? "" : " (disabled)"));
            lines.addArray (dumpMenu (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + juce::String (item.itemID) + "|" + item.text + "|" + (item.isEnabled ? "on" : "off") + "|"
                       + (item.isTicked ? "ticked" : ""));
    }
    return lines;
}
