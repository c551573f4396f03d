/*
 * Reads typed values out of layout objects, with find as the single place that decides whether a
 * key is present. The numeric readers funnel into number, where conversion, the finite test and
 * the limits happen in that order; real and integer just narrow its result. The functions keep no
 * state between calls.
 */
#include "ui/editors/FaceValues.h"

#include <cmath>

namespace FaceValues
{
namespace
{
const juce::var* find (const juce::var& object, const juce::Identifier& key)
{
    if (auto* o = object.getDynamicObject())
        if (auto* value = o->getProperties().getVarPointer (key))
            if (! value->isVoid() && ! value->isUndefined())
                return value;
    return nullptr;
}

/** The value as a double; strings are read in full so "nan" and "inf" are seen as such. */
double toDouble (const juce::var& value)
{
    if (value.isString())
    {
        const auto t = value.toString().trim();
        // The test is by prefix, so a text such as "nano" also becomes NaN, and number then
        // answers with its fallback.
        if (t.startsWithIgnoreCase ("nan") || t.startsWithIgnoreCase ("-nan") || t.startsWithIgnoreCase ("+nan"))
            return std::nan ("");
    }
    return (double) value;
}
} // namespace

bool has (const juce::var& object, const juce::Identifier& key) { return find (object, key) != nullptr; }

double number (const juce::var& object, const juce::Identifier& key, double fallback, double lo, double hi)
{
    const auto* value = find (object, key);
    if (value == nullptr)
        return fallback;
    const auto d = toDouble (*value);
    if (! std::isfinite (d))
        return fallback;
    // The limits apply to a value that was found; the fallbacks above return as given, so a caller
    // may pass one outside lo .. hi.
    return juce::jlimit (lo, hi, d);
}

float real (const juce::var& object, const juce::Identifier& key, float fallback, float lo, float hi)
{
    return (float) number (object, key, (double) fallback, (double) lo, (double) hi);
}

int integer (const juce::var& object, const juce::Identifier& key, int fallback, int lo, int hi)
{
    // Limiting comes before the cast, so the double fits an int. -2.7 gives -2, and 0.4 with lo =
    // 1 gives 1.
    return (int) std::trunc (number (object, key, (double) fallback, (double) lo, (double) hi));
}

bool flag (const juce::var& object, const juce::Identifier& key, bool fallback)
{
    const auto* value = find (object, key);
    if (value == nullptr)
        return fallback;
    if (value->isDouble())
    {
        const auto d = (double) *value;
        // NaN compares unequal to 0.0, so without the second test it would read as true.
        return d != 0.0 && ! std::isnan (d);
    }
    return (bool) *value;
}

juce::String text (const juce::var& object, const juce::Identifier& key, const juce::String& fallback)
{
    const auto* value = find (object, key);
    return value == nullptr ? fallback : value->toString();
}

juce::uint32 colourFromText (const juce::String& digits)
{
    juce::uint32 argb = 0;
    for (auto p = digits.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // A character that is no hex digit gives a negative value and is skipped. "#FF8000"
        // becomes 0x00FF8000: six digits leave the alpha byte at 0.
        const auto v = juce::CharacterFunctions::getHexDigitValue (*p);
        if (v >= 0)
            argb = (argb << 4) | (juce::uint32) v; // the shift drops all but the last eight digits
    }
    return argb;
}

juce::uint32 colour (const juce::var& object, const juce::Identifier& key, juce::uint32 fallback)
{
    // A number reads through its decimal text, so 12345678 is the colour 0x12345678.
    const auto* value = find (object, key);
    return value == nullptr ? fallback : colourFromText (value->toString());
}
} // namespace FaceValues
