#pragma once

// Program-wide hooks the main window fills during start-up, beyond those of
// ProgramHooks.h: the waiting-learn flag and the functions behind the learn
// host's key answers (the replace question's text, the lookup of learn
// targets by key: keyPressLookupNames). Message thread only.

#include "media/Karaoke.h"
#include "media/RecordFlags.h"
#include "media/ui/PlayerLib.h"
#include "net/orvixlink/OrvixLink.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>


namespace FaderMidi
{
/** True while a control waits for a MIDI message or a key to learn. */
bool& learnPending();
} // namespace FaderMidi

/** The question of the "Shortcut already used" box. */
juce::String confirmReplaceMessage (const juce::String& keyText, const juce::String& owner);

/** The key press the key monitor hands on: code 3 (the keypad's Enter) as Return, the modifier
    bits Shift 1, Control 2, Option 4, Command 8, no text character. */
juce::KeyPress monitorKeyPress (int keyCode, int modifiers);

/** The learn targets whose stored key matches the key press: button-like targets by the full
    description, continuous controls without Shift and Option (which step and reset them). */
std::vector<juce::String> keyPressLookupNames (const juce::KeyPress& key);

/** The owner's name of a virtual device channel: the device (from the hardware setup's list)
    that holds channel (1-based), when its name is one of ours ("Zantu - ", "Zantu Stream ",
    "Zantu-" and digits); empty otherwise. */
struct DeviceChannelCounts
{
    juce::String name;
    int inputs = 0, outputs = 0;
};
juce::String virtualDeviceOwner (const std::vector<DeviceChannelCounts>& devices, bool isInput, int channel);

/** One channel of a wave with its processing time in the last block (microseconds). */
struct SerialChannelTime
{
    int type = 0; // 0 Audio .. 4 Master
    int index = 0;
    float micros = 0.0f;
};
/** Which channels the worker pool cannot spread: "Serial channels: n, x.xx ms" and, when the
    largest is at least 5 us, the three largest in "  (Type index x.xx, ... ms)". Waves of two or
    more channels taking 60 us or more run on the pool and are left out. */
juce::String serialChannelsReport (const std::vector<std::vector<SerialChannelTime>>& waves);

/** The instrument safety buffer of the setup menu, in milliseconds (0..24). */
inline std::atomic<float> instrumentSafetyMs { 0.0f };
