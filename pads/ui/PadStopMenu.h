#pragma once

// The popup of the "Stop all pads" controls (the pad panel's and the docked
// listing's): MIDI learn of the note or controller that stops every pad, its
// removal, and the learn items of the "app/padStop" action. The learn itself
// completes on the MIDI input thread (the pads' MIDI route). Message thread.

#include "engine/media/SamplePads.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PadStopMenu
{
enum : int
{
    learnId = 1,
    clearId = 2,
    /** The learn items of "app/padStop" start here. */
    learnItemsBase = 100
};

/** While learnIndex holds it, the MIDI route learns the stop control. */
inline constexpr int32_t stopLearnIndex = 1000;

/** "Note C1, CC 20", or empty without a stop mapping. */
juce::String mappingText (const SamplePads& pads);

juce::PopupMenu build (const SamplePads& pads);

/** What a chosen item does. */
void handleResult (SamplePads& pads, int id);
} // namespace PadStopMenu

/** Shows the stop control's menu at the mouse (or the keyboard's context-menu point). */
void showStopMidiMenu (SamplePads& pads);
