#pragma once

// plugins/ui (library zantu_plugins_ui): what the user sees of plug-in hosting:
// the INSERT menu's plug-in part with its switch rows (PluginHost::
// addInsertMenuItems, defined in InsertMenu.cpp), the plug-in search popup
// (PluginSearch::SearchPanel) and the Plug-In Manager window (PluginHost::
// showManager). Depends on zantu_plugins, the look and feel, the translation
// function and ui/controls (the glass popup); nothing below the UI depends on
// it. Message thread only.
//
// The menu's item ids are the insert slot chooser's ids: a type code is its own
// id (built-in codes from 2, hosted codes from 0x40000000); the fixed ids below
// mark the search entries and the switch rows.

#include "plugins/PluginHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace InsertMenuIds
{
inline constexpr int empty = 1;
inline constexpr int searchAll = 0x3FFFFF00;
inline constexpr int byManufacturer = 0x3FFFFF01;
inline constexpr int byCategory = 0x3FFFFF02;
inline constexpr int groupBuiltIn = 0x3FFFFF03;
inline constexpr int searchBuiltIn = 0x3FFFFF04;
inline constexpr int searchAudioUnits = 0x3FFFFF05;
inline constexpr int searchVst3 = 0x3FFFFF06;
inline constexpr int noPluginsNotice = -1;
} // namespace InsertMenuIds

/** What one INSERT menu lists: the code set, its host, the slot's current code. */
struct InsertMenuListing
{
    const std::set<int>& codes;
    const PluginHost& host;
    int currentCode = 0;
    bool forInstruments = false;
};

/** Fills one format's submenu: an optional search item (searchId 0 for none), then
    one submenu per category (byCategory) or per manufacturer. */
void fillFormatMenu (juce::PopupMenu& menu, const InsertMenuListing& listing, const juce::String& formatName, bool byCategory,
                     int searchId);
