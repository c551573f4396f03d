#pragma once

// The program-wide hooks through which other parts of the program ask the
// main window for answers (learned keys, pad keys) or tell it that something
// changed (disabled MIDI ports), without knowing MainComponent. Each hook is a std::function in a function-local static,
// empty until the main window fills it and again after it is destroyed; a
// caller treats an empty hook as "no answer". The hooks' bodies are the free
// functions below, so they are tested without a window.
// Also here: the program-wide learned-key map and the channel names the
// main window's RouteNameSource answers with. Message thread only.

#include "control/KeyCommandTable.h"
#include "ui/strip/state/IoNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

class ChannelStrip;
class SamplePads;

namespace MidiPorts
{
/** Device identifiers of the MIDI inputs the user switched off; LearnHost::saveDisabledHook
    saves them. */
std::set<juce::String>& disabledPorts();
} // namespace MidiPorts

// The channel names the routing lists ask for are a RouteNameSource (ui/strip/state), answered by
// the main window's MainRouteNames; IoNames (the user names of ports and buses) lives there too.

namespace FaderMidi
{
/** Learn target id to key description text, in key order. */
std::map<juce::String, juce::String>& keyMap();
/** Stores the key of a target, or removes it for an empty text; marks the map changed. */
void setKeyShortcut (const juce::String& target, const juce::String& keyText);
/** Set by setKeyShortcut; the main timer saves the maps and clears it. */
bool& keyMapChanged();
} // namespace FaderMidi

/** The help balloons switch of the toolbar (on at start). */
extern bool helpBalloonsEnabled;

/** True for targets whose last path element is mute, solo, safe, inv, __bypass, ducking,
    transposeUp, transposeDown or padStop, or begins with scene, sendmute or bypass. */
bool isButtonLikeTarget (const juce::String& target);

//==================================================================================================
// The bodies of the hooks and of the learn host's answers.

/** The learned key list: names from the learn host's targetNameHook (fixed names for "app/"
    ids), the continuous-control suffix, sorted in natural order. */
std::vector<KeyCommands::Learned> learnedKeyList();

/** Stores a learned key: Shift and Option dropped for continuous controls. */
void assignLearnedKey (const juce::String& target, const juce::String& keyText);

/** The key of pad 0..63 without modifiers; empty for another index or no key. */
juce::String padKeyText (const SamplePads& pads, int padIndex);

/** Gives pad 0..63 the key (lower-case letters upper-cased) and takes it from every other pad;
    an index outside 0..63 does nothing. Runs the kit's change callback. */
void assignPadKey (SamplePads& pads, int padIndex, const juce::String& keyText);

/** The name of the first Aux (or Master) strip with the number; "Aux n" (or empty) when none. */
juce::String auxChannelName (const std::vector<ChannelStrip*>& strips, int auxNumber);
juce::String masterChannelName (const std::vector<ChannelStrip*>& strips, int masterNumber);
