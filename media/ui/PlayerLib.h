#pragma once

// media/ui (library zantu_media_ui): the media player's and recorder's views:
// the waveform colour the player's views paint with (this header) and the
// recorder's window content (RecorderContent.h). Views layer: media, the look
// and the controls. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace PlayerLib
{
/** The colour of the media player's waveform (setting "playerWaveColour"). */
juce::Colour& waveColour();

/** Hears the waveform colour the user chose (the main window stores it in its settings). */
struct WaveColourListener
{
    virtual ~WaveColourListener() = default;
    virtual void waveColourChanged (juce::Colour colour) = 0;
};
/** A listener is added once however often it is added, and removes itself before it goes. */
void addWaveColourListener (WaveColourListener* listener);
void removeWaveColourListener (WaveColourListener* listener);

/** Makes colour the waveform colour, as the user chose it, and tells every listener. */
void chooseWaveColour (juce::Colour colour);
} // namespace PlayerLib

/** "playerWaveColour" as stored: lower-case hexadecimal ARGB without leading zeros. */
juce::String waveColourText (juce::Colour colour);
