/*
 * Serves one shared colour table and turns any int pad index, negative ones too, into a valid
 * palette index or label.
 */
#include "pads/PadPalette.h"

#include <algorithm>

const std::array<PadColour, 8>& padPalette()
{
    static const std::array<PadColour, 8> palette { {
        { "Red", 0xffc0392b },
        { "Orange", 0xffe67e22 },
        { "Yellow", 0xffd4ac0d },
        { "Green", 0xff27ae60 },
        { "Teal", 0xff16a085 },
        { "Blue", 0xff2980b9 },
        { "Purple", 0xff8e44ad },
        { "Pink", 0xffc2185b },
    } };
    return palette;
}

int padColourIndex (int padIndex, int colour) noexcept
{
    if (colour >= 0 && colour <= 7)
        return colour;
    static constexpr std::array<int, 16> byPlace { 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6, 1, 3, 5, 7 };
    // Adding 16 before the second remainder keeps negatives in range: -1 becomes 15, the last
    // place.
    return byPlace[(size_t) (((padIndex % 16) + 16) % 16)];
}

juce::String padLabel (int padIndex)
{
    // Only the letter is clamped; pad 100 gives D5.
    const int bank = std::clamp (padIndex / 16, 0, 3);
    const int place = ((padIndex % 16) + 16) % 16;
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + juce::String (place + 1);
}
