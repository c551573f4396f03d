#pragma once

// The media player's direct outputs: up to eight output routing ids the
// player's stream goes to besides the Media channel, their menu items
// (700..854), the toggle of one pick and the "playerOutIds" text.

#include <juce_core/juce_core.h>

#include <vector>

namespace PlayerOutItems
{
constexpr int maxTargets = 8;
constexpr int onlyThroughChannel = 700;

/** The routing id item stands for; 0 for 700 (clear) and for every id the menu never builds
    (so the recorder's 855..869 and the gaps between the sections change nothing). */
int routingIdOfItem (int item);

struct Entry
{
    int item = 0;
    int routingId = 0;
    bool separatorBefore = false;
};

/** The target items after 700, in menu order: Master, Groups 1..highestGroup, the 16 Sums,
    the hardware pairs whose both channels exist and the single hardware outputs (at most
    32 pairs and 64 outputs). */
std::vector<Entry> menuEntries (int highestGroup, int outputCount);

/** Applies one pick to the list: 700 empties it, a listed target leaves, an unlisted one joins
    while fewer than eight are listed; any other item changes nothing. */
void toggle (std::vector<int>& list, int item);

/** The positive leading integers of the comma-separated text, the first eight. */
std::vector<int> parse (const juce::String& text);
/** The list as decimal numbers joined by ",". */
juce::String format (const std::vector<int>& list);
} // namespace PlayerOutItems
