#pragma once

// Keys bound to ids: the key commands of the catalogue (the user's changes in
// KeyCommands::keyOverrides, stored in the setting "keyCommands"), the sample
// pads' keys ("pad.N") and the keys learned for controls ("learn:PATH"). Keys
// are compared as key presses made canonical by normaliseKeyPress, never as
// texts: the framework writes "ctrl + S" where the table says "command + S".
// A computer-key learn gives a control a key of its own (FaderMidi::learnKey).
// Message thread only.

#include "control/LearnHost.h"
#include "ui/controls/FaderMidi.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The comparison form of a key press: Shift 1, Control 2, Option 4, Command 8 (Command is
    Control here) and the key code, control characters back to their letters, shifted symbols
    to their base key, codes up to 255 in lower case. */
struct NormalisedKey
{
    int modifiers = 0;
    int code = 0;
    bool operator== (const NormalisedKey& other) const { return modifiers == other.modifiers && code == other.code; }
    bool operator!= (const NormalisedKey& other) const { return ! operator== (other); }
};

NormalisedKey normaliseKeyPress (const juce::KeyPress& key);

/** The key code, with a control character typed with Control turned back into the letter it
    stands for (1 is A, 26 is Z); 8, 9 and 13 are Backspace, Tab and Return and stay so. */
int controlLetterKeyCode (const juce::KeyPress& key);

/** A key press as the learn host takes it, and back: code, modifier flags and text character
    all kept. */
LearnKeyPress learnKeyPress (const juce::KeyPress& key);
juce::KeyPress toKeyPress (const LearnKeyPress& key);

/** True when the key text names the key press (an empty text names none). */
bool keyTextMatches (const juce::String& keyText, const juce::KeyPress& key);

/** Gives an id a key (an empty text: no key): "pad.N" to pad N's key, "learn:PATH" to the
    learned control, any other id to the key overrides (a key equal to the default removes the
    override). True when the key was stored; false when the learn host stores none of its kind
    (no main window) or the pad number names no pad. */
bool setCommandKey (const juce::String& id, const juce::String& keyText);

/** True when another catalogue entry or learned key has the id's present key. */
bool hasKeyConflict (const juce::String& id);

namespace KeyCommands
{
/** The id a key press starts: a pad's key wins over a command, the earlier catalogue row over
    a later one; empty when none. */
juce::String commandForKey (const juce::KeyPress& key);
/** Reads "keyCommands" (a JSON object id -> key text) into the overrides through setCommandKey:
    ids of the catalogue with string values only; malformed text leaves no overrides. */
void loadKeyCommands (const juce::PropertiesFile& file);
/** Writes the overrides to "keyCommands" on one line, in id order. */
void saveKeyCommands (juce::PropertiesFile& file);
} // namespace KeyCommands

namespace FaderMidi
{
/** Learns a key press (not Escape) for the waiting learn: a free key is stored and ends the
    learn; a taken key asks to take it over (when its owner can give it up) or explains why not,
    and the learn keeps waiting. */
void learnKey (const juce::KeyPress& key);

/** Shows why a key cannot be learned (key text, used-by text); a message box by default. */
std::function<void (const juce::String& keyText, const juce::String& usedBy)>& conflictAlert();
} // namespace FaderMidi
