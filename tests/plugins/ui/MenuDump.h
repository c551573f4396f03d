#pragma once

// Text dumps of popup-menu trees for the golden INSERT-menu files, and the
// built-in effects menu the tests hand to the INSERT menu in place of the
// channel strip's.
//
// A dump has one line per item, indented two spaces per submenu level:
//   item <id> "<text>" [ticked] [disabled]
//   sub "<text>" [ticked] [disabled]       (its items follow, one level deeper)
//   header "<text>"
//   separator
//   custom <id> "<row label>" on|off        (a switch row, its isOn answer)
//
// Golden files live in tests/plugins/ui/golden. To regenerate them after a
// deliberate change, run the tests with ZANTU_REGENERATE_GOLDEN=1
//   ZANTU_REGENERATE_GOLDEN=1 xvfb-run -a build/tests/plugins/ui/plugins_ui_tests --gtest_filter='InsertMenu*'
// and review the diff of the folder before committing it.

#include "effects/registry/EffectRegistry.h"
#include "plugins/ui/InsertMenu.h"
#include "plugins/ui/SwitchRow.h"

#include <gtest/gtest.h>

namespace pluginui
{
inline void dumpMenu (const juce::PopupMenu& menu, int depth, juce::String& out)
{
    const auto indent = juce::String::repeatedString ("  ", depth);
    juce::PopupMenu::MenuItemIterator items (menu, false);
    while (items.next())
    {
        const auto& item = items.getItem();
        juce::String flags;
        if (item.isTicked)
            flags << " ticked";
        if (! item.isEnabled)
            flags << " disabled";
        if (item.isSeparator)
            out << indent << "separator\n";
        else if (item.isSectionHeader)
            out << indent << "header \"" << item.text << "\"\n";
        else if (auto* row = dynamic_cast<SwitchRow*> (item.customComponent.get()))
            out << indent << "custom 0x" << juce::String::toHexString (item.itemID).toUpperCase() << " \"" << row->label << "\" "
                << (row->isOn() ? "on" : "off") << flags << "\n";
        else if (item.subMenu != nullptr)
        {
            out << indent << "sub \"" << item.text << "\"" << flags << "\n";
            dumpMenu (*item.subMenu, depth + 1, out);
        }
        else
        {
            const auto id = item.itemID >= 0x3FFFFF00 ? "0x" + juce::String::toHexString (item.itemID).toUpperCase() : juce::String (item.itemID);
            out << indent << "item " << id << " \"" << item.text << "\"" << flags << "\n";
        }
    }
}

inline juce::String dumpMenu (const juce::PopupMenu& menu)
{
    juce::String out;
    dumpMenu (menu, 0, out);
    return out;
}

/** Compares a dump with the golden file of that name, or rewrites the file when
    ZANTU_REGENERATE_GOLDEN is set. */
inline void expectGolden (const juce::String& dump, const juce::String& fileName)
{
    const auto file = juce::File (ZANTU_PLUGINS_UI_GOLDEN).getChildFile (fileName);
    if (juce::SystemStats::getEnvironmentVariable ("ZANTU_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        ASSERT_TRUE (file.replaceWithText (dump, false, false, "\n")) << file.getFullPathName();
        return;
    }
    ASSERT_TRUE (file.existsAsFile()) << "missing golden file " << file.getFullPathName() << " (see MenuDump.h to regenerate)";
    EXPECT_EQ (dump.toStdString(), file.loadFileAsString().toStdString()) << fileName << " (see MenuDump.h to regenerate)";
}

/** The built-in part of a test slot's menu: its search entry, then Gate, EQ,
    Compressor, Limiter (shown disabled, as a slot shows an effect it cannot
    take) and De-esser, in two category submenus when grouped. */
inline juce::PopupMenu builtInMenu (bool grouped)
{
    juce::PopupMenu menu;
    menu.addItem (InsertMenuIds::searchBuiltIn, "Search Built-In Effects");
    menu.addSeparator();
    juce::PopupMenu dynamics, eq;
    for (const auto code : { 2, 4, 9, 11 })
        dynamics.addItem (code, insertEffectName (code), code != 9);
    eq.addItem (3, insertEffectName (3));
    if (grouped)
    {
        menu.addSubMenu ("Dynamics", dynamics);
        menu.addSubMenu ("EQ", eq);
    }
    else
    {
        for (const auto code : { 2, 3, 4, 9, 11 })
            menu.addItem (code, insertEffectName (code), code != 9);
    }
    return menu;
}

/** The open menu's switch rows, in the order the menu windows hold them. */
inline std::vector<SwitchRow*> visibleSwitchRows()
{
    std::vector<SwitchRow*> rows;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* row = dynamic_cast<SwitchRow*> (&c))
            if (row->isVisible() && c.getTopLevelComponent()->isVisible())
                rows.push_back (row);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        walk (*juce::Desktop::getInstance().getComponent (i));
    return rows;
}
} // namespace pluginui
