#pragma once

// RecorderUi::TransportLcd: the Media window's transport display: the large
// time, the length and time left, what plays (or "Recording"), the source
// the retrospective buffer holds and the take format, over a progress bar. It holds only what the window's
// timer hands it through show(), which stores and repaints only on a change.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace RecorderUi
{
/** Seconds rounded to whole seconds as minutes ":" two-digit seconds (225.4 gives "3:45"); a minus
    sign for times of minus one minute or less. */
juce::String formatMinSec (double seconds);

/** What the display shows. */
struct LcdState
{
    juce::String timeText, detailText, titleText, recText;
    bool recording = false;
    /** 0..1 through the song or the recording limit. */
    double progress = 0.0;
};

/** How the display's second line, lineWidth pixels wide, is shared: the recording text takes the
    width it needs in the display's 10-pixel font (up to three fifths of the line), so its source,
    format and channels read whole; the song's title takes the rest and ends in an ellipsis when
    it is longer. A narrow display leaves out the leading "RETRO: " and "NOW PLAYING: " before it
    cuts the rest, so the source, the format and the song's own name come first. */
struct LcdLineSplit
{
    int titleWidth = 0, recWidth = 0;
    juce::String titleShown, recShown;
};
LcdLineSplit lcdLineSplit (int lineWidth, const juce::String& titleText, const juce::String& recText);

/** The state of a song at positionSeconds of lengthSeconds, titled with nowPlaying. */
LcdState songLcdState (double positionSeconds, double lengthSeconds, const juce::String& nowPlaying);
/** The state of a take recording for elapsedSeconds of at most limitSeconds (0: no limit). */
LcdState recordingLcdState (double elapsedSeconds, double limitSeconds);

class TransportLcd : public juce::Component, public juce::SettableTooltipClient
{
public:
    TransportLcd();
    ~TransportLcd() override;

    /** Stores state and repaints, unless the texts and the flag are the same and the progress
        moved by less than 0.002. True when it stored. */
    bool show (const LcdState& state);

    void paint (juce::Graphics& g) override;

    juce::String timeText, detailText, titleText, recText;
    bool recording = false;
    double progress = 0.0;
};
} // namespace RecorderUi
