#pragma once

// The "Add songs" dialog of an import: the number and size of the songs, the
// choice between copying them into the Player folder and using them where
// they are, and what each choice means. ImportHost::askImport shows it.
// Message thread; the dialog deletes itself when dismissed.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RecorderUi
{
/** The dialog, not yet shown: message, the combo box "mode" at item preselected (0 copy, 1 in place),
    "Cancel" (Escape, result 0) and "Add" (Return, result 1). anchor may be null. */
std::unique_ptr<juce::AlertWindow> makeAddSongsDialog (const juce::String& message, int preselected, juce::Component* anchor);

/** Shows the dialog near the mouse; onAdd gets the chosen item when "Add" closes it (any item but 1
    counts as copy). */
juce::AlertWindow* showAddSongsDialog (const juce::String& message, int preselected, juce::Component* anchor,
                                       std::function<void (int mode)> onAdd);
} // namespace RecorderUi
