/*
 * Keeps one wave colour for the whole program and tells registered listeners when a new one is
 * chosen.
 */
#include "media/ui/PlayerLib.h"

// Writing through this reference changes the colour without telling the listeners.
juce::Colour& PlayerLib::waveColour()
{
    static juce::Colour colour (0xff5b8fe0);
    return colour;
}

namespace
{
juce::ListenerList<PlayerLib::WaveColourListener>& waveColourListeners()
{
    static juce::ListenerList<PlayerLib::WaveColourListener> listeners;
    return listeners;
}
} // namespace

void PlayerLib::addWaveColourListener (WaveColourListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    waveColourListeners().add (listener);
}

void PlayerLib::removeWaveColourListener (WaveColourListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    waveColourListeners().remove (listener);
}

void PlayerLib::chooseWaveColour (juce::Colour colour)
{
    JUCE_ASSERT_MESSAGE_THREAD
    waveColour() = colour;
    // Called after the colour is stored, so a listener reading waveColour() gets the new one.
    waveColourListeners().call ([colour] (WaveColourListener& l)
                                { l.waveColourChanged (colour); });
}

juce::String waveColourText (juce::Colour colour)
{
    // 0xff5b8fe0 gives "ff5b8fe0"; leading zeros are not padded.
    return juce::String::toHexString ((juce::int64) colour.getARGB()).toLowerCase();
}
