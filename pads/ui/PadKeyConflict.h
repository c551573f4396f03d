#pragma once

// The check a pad's key learn runs before it gives a pad a computer key: a key
// that already starts a command (other than another pad) is refused, with an
// announcement and a warning box that names the command. Message thread.

/** True, after telling the user, when a command other than a pad uses the key (a key code
    without modifiers, letters raised to A..Z). */
bool padKeyConflict (int keyCode);
