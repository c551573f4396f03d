#pragma once

// The program-wide hooks through which other parts of the program ask the
// main window for answers (channel names, the owner of a device channel)
// without knowing MainComponent. Each hook is a std::function in a
// function-local static, empty until the main window fills it and again after
// it is destroyed; a caller treats an empty hook as "no answer". The learn and
// key questions (learned keys, pad keys, target names, saving the disabled
// MIDI ports) go to the learn host instead (control/LearnHost.h). The bodies
// of the hooks and of the learn host's answers are the free functions below,
// so they are tested without a window.
// Also here: the program-wide learned-key map, the disabled MIDI ports, the
// user names of ports and buses (IoNames) and their value form. Message thread
// only.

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

namespace ChannelNames
{
std::function<juce::String (int auxNumber)>& auxNameHook();
std::function<juce::String (int masterNumber)>& masterNameHook();
/** (folder number, head name) of every stack head in display order; empty when unset. */
std::function<std::vector<std::pair<int, juce::String>>()>& folderListHook();
} // namespace ChannelNames

namespace DeviceChannels
{
/** The name of the strip that uses a device channel (input when isInput), empty when none. */
std::function<juce::String (int channel, bool isInput)>& deviceChannelOwnerHook();
} // namespace DeviceChannels

// IoNames (the user names of ports and buses) lives with the strips: ui/strip/IoNames.h.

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
