#include "ui/controls/ValueEntry.h"

#include <cmath>

bool ValueEntry::parseNumber (juce::String& text, double& value)
{
    text = text.trim().replace (",", ".");

    const auto kept = text.retainCharacters ("+-0123456789.");
    if (kept.isEmpty() || kept == "-" || kept == "+")
        return false;

    auto result = kept.getDoubleValue();
    if (text.substring (kept.length()).trim().startsWithIgnoreCase ("k"))
        result *= 1000.0;

    if (! std::isfinite (result))
        return false;

    value = result;
    return true;
}

std::optional<double> DbEntryParsing::parseLevel (const juce::String& typed, double floorDb)
{
    auto s = typed.trim().toLowerCase();
    if (s.endsWith ("db"))
        s = (s.length() < 3 ? juce::String() : s.dropLastCharacters (2)).trim();

    auto value = floorDb;
    if (s == "-inf" || s == "inf" || s == "off" || s == "-oo")
    {
        // silence: the floor
    }
    else if (s.isNotEmpty() && s.containsOnly ("+-0123456789.,"))
    {
        value = s.replace (",", ".").getDoubleValue();
        if (! std::isfinite (value))
            return std::nullopt;
    }
    else
    {
        return std::nullopt;
    }

    return juce::jlimit (floorDb, 12.0, value);
}
