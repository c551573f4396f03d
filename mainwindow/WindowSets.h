#pragma once

// Window sets: named snapshots of where the user keeps the program's windows,
// stored as one JSON array in the setting "windowSets" ([{ "name", "set" }, ...],
// in the user's order; entry 0 is "Window Set 1"). A set holds the main
// window's bounds, the placement flags, the bounds of each pop-out window ("" =
// not shown) and a "ui" object: a copy of the layout settings (dock sizes,
// sidebar, strip look), booleans as 0/1. The list lives only in the settings
// file: every operation reads it afresh and saves it at once. The main
// window's side (capture, recall, apply) is the docks controller's
// (mainwindow/docks/DocksWindowSets.cpp).
// Message thread only.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/BoundsText.h"

#include <functional>

namespace WindowSets
{
/** The saved sets; an empty list without settings or for text that is not a JSON array. */
juce::Array<juce::var> load (const juce::PropertiesFile* settings);
/** Writes the list on one line and saves the settings file. */
void save (juce::PropertiesFile* settings, const juce::Array<juce::var>& list);

/** Stores a set under a name (trimmed): the last entry whose name matches ignoring case is
    replaced in place and takes the name as typed, else the set is appended. False (nothing
    stored) for an empty name or without settings. */
bool store (juce::PropertiesFile* settings, const juce::String& name, const juce::var& set);
/** Removes entry index; the others keep their order. False when there is no such entry. */
bool remove (juce::PropertiesFile* settings, int index);

/** Applies one pop-out window's bounds text: no positive size closes a shown window, otherwise
    the window is opened when needed and moved there. */
void applyWindowEntry (const juce::var& set, const juce::String& key, const std::function<juce::DocumentWindow*()>& getWindow,
                       const std::function<void()>& openWindow);

/** The Save Window Set dialog, not yet shown: a name field ("name") proposing "Window Set "
    + number, Cancel (0) and Save (1). */
std::unique_ptr<juce::AlertWindow> makeSaveDialog (int number, juce::Component* associated);
} // namespace WindowSets

//==================================================================================================
// The "ui" object of a set.

/** The 59 layout settings a set carries, in their fixed order. */
const juce::StringArray& uiLayoutKeys();
/** Stores a value under a key, a boolean as the integer 0 or 1. */
void setLayoutValue (juce::DynamicObject& object, const juce::String& key, const juce::var& value);
bool hasLayoutValue (const juce::var& object, const juce::String& key);
/** The value read as a number from its text form (a non-number gives 0); fallback when absent. */
double layoutNumber (const juce::var& object, const juce::String& key, double fallback);
