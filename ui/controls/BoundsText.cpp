/*
 * Turns stored bounds text into a rectangle and back, and fits a rectangle onto a display. Parsing
 * does not fail: odd text yields zeros, so callers that restore a window can pass the result
 * through keepOnDisplay.
 */
#include "ui/controls/BoundsText.h"

#include <cstdlib>

namespace
{
/** A C-style integer of one token: leading white space, an optional sign, digits (saturated). */
int tokenInteger (const juce::String& token)
{
    const auto value = std::strtoll (token.toRawUTF8(), nullptr, 10);
    // Saturates instead of wrapping: "3000000000" becomes 2147483647. A token without leading
    // digits reads as 0.
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}
} // namespace

juce::Rectangle<int> WindowSets::parseBounds (const juce::String& text)
{
    // Every separator ends a token, so two in a row give an empty token (read as 0).
    juce::StringArray tokens;
    // "10,,30 40" gives the tokens "10", "", "30" and "40", so the rectangle is 10, 0, 30, 40.
    juce::String current;
    const auto trimmed = text.trimStart();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            tokens.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    tokens.add (current);
    const auto at = [&tokens] (int i)
    { return i < tokens.size() ? tokenInteger (tokens[i]) : 0; };
    return { at (0), at (1), at (2), at (3) };
}

juce::String WindowSets::boundsText (juce::Rectangle<int> r)
{
    return r.toString();
}

juce::Rectangle<int> WindowSets::keepOnDisplay (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (bounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    // With no display at all, the bounds come back unchanged.
    if (display == nullptr)
        return bounds;
    const auto area = display->userArea;
    const auto size = juce::Rectangle<int> (juce::jmin (bounds.getWidth(), area.getWidth()), juce::jmin (bounds.getHeight(), area.getHeight()));
    // On a user area of 1920 x 1040 at the origin, a 400 x 300 window at 1800, 100 moves to 1520,
    // 100.
    return size.withPosition (bounds.getPosition()).constrainedWithin (area);
}
