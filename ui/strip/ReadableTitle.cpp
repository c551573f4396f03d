// readableTitle: captions are written in capitals; shown, each word of two or
// more plain letters becomes title case unless it is a kept abbreviation.

#include "ui/strip/ChannelStrip.h"

#include <array>

namespace
{
constexpr std::array<const char*, 49> keptAbbreviations {
    "MIDI", "PDC", "LUFS", "REC", "M", "S", "EQ", "FX", "BPM", "CPU", "RTT", "USB", "DAW", "VCA", "LFO", "RMS", "PCM",
    "UI", "VU", "DB", "HPF", "LPF", "INV", "SC", "GR", "MS", "ASIO", "XR", "CC", "MTC", "MMC", "SPP", "LRN", "PAD",
    "VSTI", "VST", "VST3", "AU", "OSC", "QR", "PIN", "RTA", "THD", "LTC", "SMPTE", "ADSR", "I", "II", "III"
};

bool isKept (const juce::String& token)
{
    for (const auto* kept : keptAbbreviations)
        if (token == kept)
            return true;
    return false;
}

bool isPlainCapitals (const juce::String& token)
{
    for (auto c : token)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}
} // namespace

juce::String readableTitle (const juce::String& text)
{
    if (text.isEmpty() || text != text.toUpperCase() || text == text.toLowerCase())
        return text;

    juce::StringArray tokens;
    tokens.addTokens (text, " ", "");
    for (auto& token : tokens)
        if (token.length() >= 2 && isPlainCapitals (token) && ! isKept (token))
            token = token.substring (0, 1) + token.substring (1).toLowerCase();
    return tokens.joinIntoString (" ");
}
