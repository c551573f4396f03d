#include "media/ui/PlayerLib.h"

juce::Colour& PlayerLib::waveColour()
{
    static juce::Colour colour (0xff5b8fe0);
    return colour;
}

std::function<void (juce::Colour)>& PlayerLib::waveColourHook()
{
    static std::function<void (juce::Colour)> hook;
    return hook;
}

juce::String waveColourText (juce::Colour colour)
{
    return juce::String::toHexString ((juce::int64) colour.getARGB()).toLowerCase();
}
