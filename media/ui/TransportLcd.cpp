/*
 * Turns playback or recording times into texts and draws them as two rows over a progress bar.
 * songLcdState and recordingLcdState build a plain LcdState, show() copies it into the component
 * when it differs enough, and paint() draws from those stored copies alone. lcdLineSplit shares
 * out the second row without drawing anything, so paint() only has to place its result. Both state
 * builders leave recText empty; it stays so unless the caller fills it before show().
 */
#include "media/ui/TransportLcd.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace RecorderUi
{
namespace
{
constexpr double minProgressStep = 0.002;
constexpr float recFontHeight = 10.0f, titleFontHeight = 11.5f;
constexpr int lineGap = 8;
} // namespace

LcdLineSplit lcdLineSplit (int lineWidth, const juce::String& titleText, const juce::String& recText)
{
    const int width = std::max (lineWidth, 0);
    // Rounded up with two spare pixels, so a text given exactly this width is not shortened over a
    // fraction of a pixel.
    const auto needs = [] (const juce::Font& font, const juce::String& text)
    { return (int) std::ceil (font.getStringWidthFloat (text)) + 2; };
    // A text that is nothing but the prefix is kept whole, since cutting it would leave an empty
    // row.
    const auto withoutPrefix = [] (const juce::String& text, const juce::String& prefix, bool fits)
    { return ! fits && text.startsWith (prefix) && text.length() > prefix.length() ? text.substring (prefix.length()) : text; };

    LcdLineSplit split;
    const juce::Font recFont (recFontHeight);
    // With a width of 300 the recording text may take 180. If it needs 120, the title gets 300 -
    // 120 - 8 = 172; if it still needs 190 without its prefix, it is held at 180 and the title
    // gets 112.
    const int most = width * 3 / 5;
    // The prefix is looked up through tr(), so it is found only when recText was built with the
    // same translated "RETRO: ".
    split.recShown = withoutPrefix (recText, tr ("RETRO: "), needs (recFont, recText) <= most);
    split.recWidth = recText.isEmpty() ? 0 : std::min (needs (recFont, split.recShown), most);
    split.titleWidth = std::max (width - split.recWidth - (split.recWidth > 0 ? lineGap : 0), 0);
    // Measured in the bold font paint() draws the title with; the two must stay the same or the
    // prefix goes at the wrong width.
    split.titleShown = withoutPrefix (titleText, tr ("NOW PLAYING: "), needs (juce::Font (titleFontHeight, juce::Font::bold), titleText) <= split.titleWidth);
    return split;
}

juce::String formatMinSec (double seconds)
{
    // llround has no defined result for NaN or infinity, so these show as 0:00.
    if (! std::isfinite (seconds))
        seconds = 0.0;
    // Rounding comes before the split into minutes and seconds, so 59.6 gives "1:00" and not
    // "0:60".
    const auto total = (juce::int64) std::llround (seconds);
    const auto magnitude = total < 0 ? -total : total;
    const auto text = juce::String (magnitude / 60) + ":" + juce::String (magnitude % 60).paddedLeft ('0', 2);
    // The sign depends on the rounded total: -75 gives "-1:15", while -59 gives "0:59".
    return total <= -60 ? "-" + text : text;
}

LcdState songLcdState (double position, double length, const juce::String& nowPlaying)
{
    LcdState s;
    s.timeText = formatMinSec (position);
    s.detailText = tr ("of ") + formatMinSec (length) + "   " + tr ("left ") + formatMinSec (std::max (length - position, 0.0));
    s.titleText = tr ("NOW PLAYING: ") + nowPlaying;
    // The ratio is not clamped here: a position past the end gives more than 1, which paint()
    // limits when it draws the bar.
    s.progress = length > 0.0 && std::isfinite (position / length) ? position / length : 0.0;
    return s;
}

LcdState recordingLcdState (double elapsed, double limit)
{
    LcdState s;
    s.timeText = formatMinSec (elapsed);
    s.titleText = tr ("Recording");
    s.recording = true;
    s.progress = limit > 0.0 && std::isfinite (elapsed / limit) ? elapsed / limit : 0.0;
    return s;
}

TransportLcd::TransportLcd()
{
    setTitle (tr ("Transport display"));
    setTooltip (tr ("The time of the song or of the recording, the song, the source Retrospective Record keeps (RETRO) and the format of takes."));
    setInterceptsMouseClicks (false, false);
}

TransportLcd::~TransportLcd() = default;

bool TransportLcd::show (const LcdState& s)
{
    // Progress is compared with the last stored value, not the last one passed in, so steps too
    // small to count add up until they reach minProgressStep and are drawn.
    if (s.timeText == timeText && s.detailText == detailText && s.titleText == titleText && s.recText == recText
        && s.recording == recording && std::abs (s.progress - progress) < minProgressStep)
        return false;
    timeText = s.timeText;
    detailText = s.detailText;
    titleText = s.titleText;
    recText = s.recText;
    recording = s.recording;
    progress = s.progress;
    setDescription (timeText + " " + detailText + " " + titleText);
    repaint();
    return true;
}

void TransportLcd::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // One pixel less than the component, because the body starts at half a pixel and its one-pixel
    // outline must stay inside the bounds.
    const float w1 = (float) std::max (w - 1, 0), h1 = (float) std::max (h - 1, 0);

    // A text's colour stays apart from the display's gradient over the rows it spans, whatever
    // the theme, the glint over the upper part of the display included.
    const auto glint = juce::Colours::white.withAlpha ((juce::uint8) 0x12);
    // The lower edge of the glint rectangle filled further down (top 1.5, 45 percent of h1).
    // Change both together, or the text colours are fitted to the wrong background.
    const auto glintBottom = 1.5f + h1 * 0.45f;
    // Rebuilds the background's colour at the top and bottom of a row, then fits the text colour
    // to both.
    const auto onDisplay = [h1, glint, glintBottom] (juce::uint32 colour, double minRatio, int top, int height)
    {
        const auto at = [h1, glint, glintBottom] (int y)
        {
            const auto shade = juce::Colour (meterDark).interpolatedWith (juce::Colour (meterBg), h1 > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) y / h1) : 0.0f);
            return (float) y < glintBottom ? shade.overlaidWith (glint) : shade;
        };
        // A little above the ratio: the rows between the two ends, and the glint's soft edge,
        // shade a little apart from them.
        const auto aim = minRatio + 0.2;
        auto c = juce::Colour (colour);
        // Fitting the colour to the bottom of the row can cost contrast at the top, so the pair is
        // run a second time.
        for (int pass = 0; pass < 2; ++pass)
            c = readableOn (readableOn (c, at (top), aim), at (top + height), aim);
        return c;
    };

    const juce::Rectangle<float> body (0.5f, 0.5f, w1, h1);
    g.setGradientFill (juce::ColourGradient (juce::Colour (meterDark), 0.0f, 0.5f, juce::Colour (meterBg), 0.0f, h1 + 0.5f, false));
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (body, 5.0f, 1.0f);
    g.setColour (glint);
    g.fillRoundedRectangle (juce::Rectangle<float> (2.5f, 1.5f, std::max (w1 - 4.0f, 0.0f), h1 * 0.45f), 4.0f);

    const int a = std::max (w - 20, 0), b = std::max (h - 10, 0);
    // The time row takes 55 percent of the inner height but at least 24 pixels, and the second row
    // gets up to 16 of the rest. A height of 60 gives b = 50, t = 27 and line2 = 16; a height of
    // 40 gives 30, 24 and 6.
    const int t = std::min (b, std::max (24, b * 11 / 20));
    const int line2 = std::min (b - t, 16);

    const int n = timeText.length();
    // Fifteen pixels a character plus 12, for four characters at least: "3:45" gets 72 and "12:34"
    // gets 87, both limited to half the row.
    const int wt = std::min (a / 2, std::max (n, 4) * 15 + 12);
    const juce::Font timeFont (juce::Font::getDefaultSansSerifFontName(), (float) juce::jlimit (16, 26, t - 2), juce::Font::bold);
    g.setFont (timeFont);
    g.setColour (onDisplay (textBright, textContrastFor (timeFont), 5, t));
    g.drawText (timeText, 10, 5, wt, t, juce::Justification::centredLeft, false);

    // The red REC mark takes the last third of the row only while a take records.
    const int wd = recording ? (a - wt) * 2 / 3 : a - wt;
    g.setFont (juce::Font (11.0f));
    g.setColour (onDisplay (textDim, bodyTextContrast, 5, t));
    g.drawText (detailText, 10 + wt, 5, wd, t, juce::Justification::centredLeft, true);

    if (recording)
    {
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.setColour (onDisplay (muteRed, bodyTextContrast, 5, t));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f")) + " REC", 10 + wt + wd, 5, a - wt - wd, t,
                    juce::Justification::centredRight, false);
    }

    const auto split = lcdLineSplit (a, titleText, recText);
    const juce::Font titleFont (titleFontHeight, juce::Font::bold);
    g.setFont (titleFont);
    g.setColour (onDisplay (accentBlue, textContrastFor (titleFont), t + 5, line2));
    g.drawText (split.titleShown, 10, t + 5, split.titleWidth, line2, juce::Justification::centredLeft, true);
    g.setFont (juce::Font (recFontHeight));
    g.setColour (onDisplay (textDim, bodyTextContrast, t + 5, line2));
    g.drawText (split.recShown, 10 + a - split.recWidth, t + 5, split.recWidth, line2, juce::Justification::centredRight, true);

    const juce::Rectangle<float> track (10.0f, (float) std::max (h - 9, 0), (float) a, (float) std::min (h, 4));
    g.setColour (juce::Colour (knobTrack));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (accentBlue));
    // The limit keeps the fill inside the track when the stored progress lies outside 0 to 1.
    g.fillRoundedRectangle (track.withWidth ((float) (a * juce::jlimit (0.0, 1.0, progress))), 2.0f);
}
} // namespace RecorderUi
