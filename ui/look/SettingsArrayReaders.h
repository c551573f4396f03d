#pragma once

// Readers that copy the first four elements of an array held in a var (as
// parsed from a settings file) into a fixed group of four values: the per-slot
// insert and send keys of a channel's settings. Outputs beyond the array keep
// the values they had, so callers set defaults first; a value that is not an
// array changes nothing. Any thread (pure functions).

#include <juce_core/juce_core.h>

/** Each element as an int limited to 1..maxValue (a non-finite number counts as 1). */
void readVarInts4 (const juce::var& value, int (&out)[4], int maxValue);
void readVarBools4 (const juce::var& value, bool (&out)[4]);
void readVarStrings4 (const juce::var& value, juce::String (&out)[4]);
