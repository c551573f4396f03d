#pragma once

// The names of the modifier keys in texts shown to the user. The help texts
// and the translated texts name the keys of the original keyboard ("Cmd",
// "Command", "Option", "Opt" and the key symbols); on this platform Command is
// Ctrl and Option is Alt, so every help text and every text from tr passes
// through withLinuxKeyNames on its way out. The tables themselves and the
// stored key-command strings keep the original names. Pure function of its
// argument; any thread (tr runs on a worker thread too).

#include <juce_core/juce_core.h>

/** The text with this platform's key names: "Cmd", "Command" and "Cmd / Ctrl" read "Ctrl",
    "Option", "Opt" and "Option / Alt" read "Alt", the key symbols read "Shift+", "Ctrl+" and "Alt+".
    Only whole words change ("Options", "Key Command" stay), in English and Indonesian texts alike. */
juce::String withLinuxKeyNames (const juce::String& text);
