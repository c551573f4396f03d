/*
 * Copies up to four array elements through one shared loop, with each reader supplying only the
 * conversion of a single element.
 */
#include "ui/look/SettingsArrayReaders.h"

#include <cmath>

namespace
{
template <typename Convert>
void readFour (const juce::var& value, Convert&& convert)
{
    const auto* array = value.getArray();
    if (array == nullptr)
        return;
    // Stops at the shorter of the array and four, so the outputs past a short array are never
    // touched.
    for (int i = 0; i < std::min (array->size(), 4); ++i)
        convert (i, array->getReference (i));
}

/** The var's int, read through a double so that out-of-range numbers saturate instead of wrapping. */
int limitedInt (const juce::var& element, int maxValue)
{
    double d = 0.0;
    if (element.isString())
        d = element.toString().getDoubleValue();
    else
        d = static_cast<double> (element);
    // Infinity and NaN are caught before the cast, which is undefined for values an int cannot
    // hold.
    if (! std::isfinite (d))
        return 1;
    // With maxValue 8, 3.9 becomes 3, -5 becomes 1 and 1e12 becomes 8. A maxValue below 1 is
    // raised to 1 so that the limits stay in order.
    return static_cast<int> (juce::jlimit (1.0, static_cast<double> (std::max (1, maxValue)), std::trunc (d)));
}
} // namespace

void readVarInts4 (const juce::var& value, int (&out)[4], int maxValue)
{
    readFour (value, [&] (int i, const juce::var& e)
              { out[i] = limitedInt (e, maxValue); });
}

void readVarBools4 (const juce::var& value, bool (&out)[4])
{
    readFour (value, [&] (int i, const juce::var& e)
              { out[i] = static_cast<bool> (e); });
}

void readVarStrings4 (const juce::var& value, juce::String (&out)[4])
{
    readFour (value, [&] (int i, const juce::var& e)
              { out[i] = e.toString(); });
}
