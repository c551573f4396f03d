#pragma once

// The readers behind typed value entry: the tolerant number reader of every
// type-in box, and the decibel box's reader with the words that mean silence.
// Message thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace ValueEntry
{
/** Reads a number from typed text: signs, digits and points are kept wherever they stand, ","
    counts as "."; a "k" after the number multiplies by 1000 ("2,5 kHz" is 2500). The value is
    written only when the result is true; text without a finite number gives false. */
bool parseNumber (juce::String& text, double& value);
} // namespace ValueEntry

namespace DbEntryParsing
{
/** The level a typed decibel text stands for, limited to floorDb..+12 dB: "-6 dB", "-6DB", "3,5";
    "-inf", "inf", "off" and "-oo" (with or without "db") mean the floor. Anything else, including a
    number too long to be finite, gives nothing. */
std::optional<double> parseLevel (const juce::String& typed, double floorDb);
} // namespace DbEntryParsing
