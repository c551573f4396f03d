#pragma once

// The learned keys and pads behind the main window's learn host
// (MainLearnHost): the disabled MIDI ports and the free functions that
// answer the host's questions (the learned list, storing a key, a pad's key,
// the replace question's text, the lookup of learn targets by a key press),
// so they are tested without a window. The learned maps themselves and the
// running learn are FaderMidi's. Message thread only.

#include "control/KeyCommandTable.h"
#include "ui/controls/FaderMidi.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

class SamplePads;

namespace MidiPorts
{
/** Device identifiers of the MIDI inputs the user switched off; LearnHost::saveDisabledHook
    saves them. */
std::set<juce::String>& disabledPorts();
} // namespace MidiPorts

//==================================================================================================
// The bodies of the hooks and of the learn host's answers.

/** The learned key list: names from the learn host's nameResolver (fixed names for "app/"
    ids), the continuous-control suffix, sorted in natural order. */
std::vector<KeyCommands::Learned> learnedKeyList();

/** Stores a learned key: Shift and Option dropped for continuous controls. */
void assignLearnedKey (const juce::String& target, const juce::String& keyText);

/** The key of pad 0..63 without modifiers; empty for another index or no key. */
juce::String padKeyText (const SamplePads& pads, int padIndex);

/** Gives pad 0..63 the key (lower-case letters upper-cased) and takes it from every other pad;
    an index outside 0..63 does nothing. Runs the kit's change callback. */
void assignPadKey (SamplePads& pads, int padIndex, const juce::String& keyText);

/** The question of the "Shortcut already used" box. */
juce::String confirmReplaceMessage (const juce::String& keyText, const juce::String& owner);

/** The key press the key monitor hands on: code 3 (the keypad's Enter) as Return, the modifier
    bits Shift 1, Control 2, Option 4, Command 8, no text character. */
juce::KeyPress monitorKeyPress (int keyCode, int modifiers);

/** The learn targets whose stored key matches the key press: button-like targets by the full
    description, continuous controls without Shift and Option (which step and reset them). */
std::vector<juce::String> keyPressLookupNames (const juce::KeyPress& key);
