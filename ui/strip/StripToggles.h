#pragma once

// ui/strip: the fader section's toggles (mute, solo, safe, record arm) across
// strips, the entry points the toggles' modified-click and paint-drag
// callbacks call with the strip they belong to and the toggle (a member of
// FaderSection). Message thread.

#include "ui/strip/sections/FaderSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelStrip;

struct StripToggles
{
    /** Sets the toggle member of every other showing strip of the parent under
        the pointer's screen x to target. */
    static void applyToggleToStripsUnder (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, juce::Point<int> position,
                                          juce::Component* relativeTo, bool target);

    /** Command: on on every other channel of the mixer and off here; Option: on here only
        (ChannelListEdits::switchExclusive). */
    static bool exclusiveToggle (ChannelStrip& strip, FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title);
};
