/*
 * Formats dates, numbers and frequencies for display and takes channel names apart.
 * formatFrequency leaves values below 1 kHz to formatCompactNumber. The interface language reaches
 * the results in two places, through uiLanguage in formatListDate and through tr in
 * formatFrequency; the other functions depend on their arguments alone.
 */
#include "ui/look/text/TextHelpers.h"

#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
double roundHalfAway (double v)
{
    return std::round (v); // std::round rounds halves away from zero
}

bool isAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}
} // namespace

juce::String formatListDate (juce::Time time, bool withTime)
{
    // Fixed tables, not the C library's locale: the interface language decides, whatever
    // locale the program was started in.
    static constexpr const char* english[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    static constexpr const char* indonesian[] = { "Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des" };
    // Keeps the index inside the twelve-entry tables whatever getMonth returns.
    const auto month = std::clamp (time.getMonth(), 0, 11);
    auto text = juce::String::formatted ("%02d ", time.getDayOfMonth()) + (uiLanguage.load() == 1 ? indonesian : english)[month] + " "
                + juce::String (time.getYear());
    if (withTime)
        text << "  " << juce::String::formatted ("%02d:%02d", time.getHours(), time.getMinutes());
    return text;
}

juce::String formatCompactNumber (double v)
{
    // Infinity and NaN leave here because the cast to int64 further down is undefined for them.
    if (! std::isfinite (v))
        return juce::String (v);

    // 12.35 rounds to 12.4, which is 0.05 off, so it keeps two decimals; 2.501 rounds to 2.5, only
    // 0.001 off, and reads "2.5".
    auto r = roundHalfAway (v * 10.0) / 10.0;
    if (std::abs (v - r) > 0.002)
        return juce::String (v, 2);

    if (std::abs (r) < 1.0e-9)
        r = 0.0;

    const auto whole = roundHalfAway (r);
    if (std::abs (r - whole) < 1.0e-9)
        return juce::String (static_cast<juce::int64> (whole));

    return juce::String (r, 1);
}

juce::String formatFrequency (double frequencyHz)
{
    if (! (frequencyHz >= 1000.0)) // below 1 kHz, and anything that is not a number
        return formatCompactNumber (frequencyHz) + " Hz";

    const auto kHz = frequencyHz / 1000.0;
    // The cap keeps the cast within int64 even for an infinite frequency, which passes the test
    // above.
    const auto number = kHz < 10.0 ? juce::String (kHz, 1) : juce::String (static_cast<juce::int64> (roundHalfAway (std::min (kHz, 1.0e15))));
    return number + tr (" kHz");
}

juce::String IoNames::key (int kind, int channelNumber)
{
    static const char* const prefixes[] = { "im", "ip", "om", "op" };
    if (kind < 0 || kind > 3)
        return {};

    return juce::String (prefixes[kind]) + ":" + juce::String (channelNumber);
}

bool splitNameNumber (const juce::String& name, juce::String& stem, int& number)
{
    // Only ASCII digits count: C's isdigit is undefined for characters above 255,
    // and other scripts' digits are not numbers in a channel name.
    const auto length = name.length();
    auto digits = 0;
    // Counts back from the end; the length test comes first so that a name of digits only stops at
    // its start, leaving an empty stem.
    while (digits < length && isAsciiDigit (name[length - 1 - digits]))
        ++digits;

    if (digits == 0 || digits >= 5)
        return false;

    // stem is assigned before number is read from name, so the caller must not pass the same
    // String as both.
    stem = name.substring (0, length - digits);
    number = name.substring (length - digits).getIntValue();
    return true;
}

juce::String stripSideSuffix (const juce::String& name, const juce::String& letter)
{
    // The empty separator must come last: tried first, it would match "Keys-R" and leave "Keys-".
    for (const auto* separator : { " ", "-", "_", "" })
    {
        const auto suffix = juce::String (separator) + letter;
        if (name.length() > suffix.length() && name.endsWithIgnoreCase (suffix))
            return name.dropLastCharacters (suffix.length()).trim();
    }
    return name;
}
