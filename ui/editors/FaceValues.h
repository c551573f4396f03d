#pragma once

// FaceValues: the one reader of values in face layout objects. A key that is
// absent or null takes its default; a present key goes through the
// framework's variant conversions (a number string reads as its number, a
// bool as 0 or 1, an object or array as 0). A number that is not finite
// counts as missing, and every number is clamped to its field's range before
// it is narrowed, so no layout text reaches an undefined conversion. Any
// thread (plain functions of a var).

#include <juce_core/juce_core.h>

namespace FaceValues
{
/** True when the object holds the key with a value other than null. */
bool has (const juce::var& object, const juce::Identifier& key);

/** The key as a finite double limited to lo .. hi, or fallback when missing or not finite. */
double number (const juce::var& object, const juce::Identifier& key, double fallback, double lo, double hi);

/** As number, narrowed to float. */
float real (const juce::var& object, const juce::Identifier& key, float fallback, float lo = -1.0e6f, float hi = 1.0e6f);

/** The integer part (toward zero) of the key, limited to lo .. hi; fallback when missing or not finite. */
int integer (const juce::var& object, const juce::Identifier& key, int fallback, int lo = -1000000, int hi = 1000000);

/** The variant's truth value, or fallback when missing. */
bool flag (const juce::var& object, const juce::Identifier& key, bool fallback);

/** The key as text, or fallback when missing. */
juce::String text (const juce::var& object, const juce::Identifier& key, const juce::String& fallback = {});

/** An ARGB colour from hexadecimal digits: other characters are skipped, the last eight digits
    count, a number is read from the digits of its decimal text; fallback when missing. */
juce::uint32 colour (const juce::var& object, const juce::Identifier& key, juce::uint32 fallback);

/** The colour of a text of digits, as colour reads it. */
juce::uint32 colourFromText (const juce::String& digits);
} // namespace FaceValues
