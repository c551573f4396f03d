#pragma once

// The pad colours and labels every pad view and the web remote share: eight
// palette entries, the default entry of each place in a bank, and the label
// of a pad (bank letter A..D and place 1..16). Any thread.

#include <juce_core/juce_core.h>

#include <array>

struct PadColour
{
    const char* name; // menu text, translated where it is shown
    juce::uint32 argb;
};

/** The eight pad colours, by the index a pad's colour field holds. */
const std::array<PadColour, 8>& padPalette();

/** The palette index a pad shows: its colour field when it is 0..7, else the default of its
    place in the bank (0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6, 1, 3, 5, 7). */
int padColourIndex (int padIndex, int colour) noexcept;

/** "A1" for pad 0 through "D16" for pad 63 (the bank letter is clamped to A..D). */
juce::String padLabel (int padIndex);
