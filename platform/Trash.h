#pragma once

// Moving a file or folder into the user's trash, in the shared layout the
// Linux desktops read: the home trash is $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash), the item goes into its "files" folder and a
// "NAME.trashinfo" beside it in "info" records where it came from and when,
// so the file manager can show and restore it. A name already in the trash
// gets a number ("take (2).wav"). The info file is created first and
// exclusively, so two programs trashing the same name at once never share
// one. Message thread or any background thread; never the audio thread.

#include <juce_core/juce_core.h>

namespace platform
{
/** The home trash: $XDG_DATA_HOME/Trash. Not created. */
juce::File homeTrashFolder();

/** Moves file (a file or a folder) into the home trash, creating the trash's folders when
    missing. False when nothing was moved: the item does not exist, the trash cannot be written,
    or the move failed (the item is then where it was and no info file is left behind). An item
    on another file system is copied into the trash and then removed. */
bool moveToTrash (const juce::File& file);

/** The path as a .trashinfo "Path=" value: UTF-8 bytes escaped as %XX except letters, digits,
    "/" and -_.!~*'(). */
juce::String trashInfoPathValue (const juce::String& absolutePath);
} // namespace platform
