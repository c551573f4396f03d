#pragma once

// The Media window's library menus and the playlist name dialog: the popup
// menu built from the library's item table, the playlist context menu shown
// at the mouse, and the dialog that names a new or renamed playlist. Message
// thread; answers that arrive after the library or the window went are dropped.

#include "media/library/MediaLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace RecorderUi
{
/** A popup menu of entries: id 0 is a separator, the others items as enabled. */
juce::PopupMenu makeLibraryMenu (const std::vector<PlayerLib::MenuEntry>& entries);

/** Shows the playlist menu of name at the mouse (large items, 30 pixels high);
    the chosen item goes to the library's handlePlaylistMenu with the name. */
void showPlaylistMenu (PlayerLib::MediaLibrary& library, const juce::String& name);

/** The playlist name dialog, not yet shown: title and message, a text field
    "name" starting with text, "Cancel" (Escape) and "OK" (Return). */
std::unique_ptr<juce::AlertWindow> makePlaylistNameDialog (const juce::String& title, const juce::String& message,
                                                           const juce::String& text, juce::Component* anchor);

/** Shows the playlist name dialog: title and message, a text field "name" starting
    with text, "Cancel" (Escape) and "OK" (Return); onOk gets the text when OK
    closes it. anchor may be null. The dialog deletes itself. */
juce::AlertWindow* showPlaylistNameDialog (const juce::String& title, const juce::String& message, const juce::String& text,
                                           juce::Component* anchor, std::function<void (const juce::String&)> onOk);
} // namespace RecorderUi
