#pragma once

// How the program's modifier names map onto this system's keys and buttons.
// The program speaks of Command, Control and Option; here Command is the
// framework's command modifier (Ctrl), Option is Alt, and there is no separate
// Control key: Ctrl-click is an ordinary Command-click, and a context click is
// the right button only. Every handler asks these functions instead of reading
// ModifierKeys itself, so the mapping lives in one place.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Mods
{
/** Command (Ctrl here). */
inline bool command (const juce::ModifierKeys& m)
{
    return m.isCommandDown();
}

/** Control as distinct from Command: never on this system, where Ctrl is Command. */
inline bool control (const juce::ModifierKeys&)
{
    return false;
}

/** Option (Alt here). */
inline bool option (const juce::ModifierKeys& m)
{
    return m.isAltDown();
}

inline bool shift (const juce::ModifierKeys& m)
{
    return m.isShiftDown();
}

/** "Right-click or Control-click": the right button only. */
inline bool popupClick (const juce::ModifierKeys& m)
{
    return m.isRightButtonDown();
}

inline bool popupClick (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown();
}

/** The bits the key handlers receive: Shift 1, Control 2, Option 4, Command 8 (Ctrl gives 8). */
enum KeyBits : int
{
    shiftBit = 1,
    controlBit = 2,
    optionBit = 4,
    commandBit = 8
};

inline int keyBits (const juce::ModifierKeys& m)
{
    return (shift (m) ? shiftBit : 0) | (control (m) ? controlBit : 0) | (option (m) ? optionBit : 0)
           | (command (m) ? commandBit : 0);
}
} // namespace Mods
