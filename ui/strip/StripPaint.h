#pragma once

// ui/strip: the texts and colours a channel strip's painting draws (StripPaint):
// the sections' captions as the strip's width and type give them, the gain
// knob's bubble, a VCA master's member count and the latency readout's colour.
// Defined beside the paint (ChannelStripPaint.cpp; the readout's colour beside
// the readout, in ChannelStrip.cpp). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelStrip;
class SendLevelKnob;

namespace StripPaint
{
/** The caption of one of strip's sections, as wide as the strip has room for. */
juce::String sectionCaption (const ChannelStrip& strip, int section);
/** The text of the gain knob's bubble. */
juce::String gainBubbleText (const SendLevelKnob& knob);
/** "1 channel", "2 channels": the member count of a VCA master. */
juce::String vcaMemberText (int count);
/** The latency readout's text colour in the theme in use (set again when the theme changes). */
juce::Colour latencyTextColour (bool onSelectedStrip = false);
/** The plate the latency readout stands on: transparent where its ink reads on the strip's
    ground with room to spare, else that ground lightened (or darkened) until it does. */
juce::Colour latencyPlateColour (bool onSelectedStrip = false);
/** Gives the readout its text colour and plate for the theme in use and the strip's selection. */
void styleLatencyReadout (juce::Label& readout, bool onSelectedStrip);
} // namespace StripPaint
