#pragma once

// media/ui (library zantu_media_ui): the media player's and recorder's views:
// the waveform colour the player's views paint with (this header) and the
// recorder's window content (RecorderContent.h). Views layer: media, the look
// and the controls. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace PlayerLib
{
/** The colour of the media player's waveform (setting "playerWaveColour"). */
juce::Colour& waveColour();
/** Stores a waveform colour the user chose. */
std::function<void (juce::Colour)>& waveColourHook();
} // namespace PlayerLib

/** "playerWaveColour" as stored: lower-case hexadecimal ARGB without leading zeros. */
juce::String waveColourText (juce::Colour colour);
