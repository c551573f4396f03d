/*
 * Builds the fonts, shaded colours, outlines and headed glass panels that strip sections are
 * painted with. A panel is painted from the back forwards: the glass fill first, then the heading
 * band over its top, where the rules go down before the title. The functions keep no state between
 * calls, but each drawing one leaves its own font or colour set in the graphics context.
 */
#include "ui/strip/sections/SectionPaint.h"

#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>
#include <cmath>

namespace SectionPaint
{
using Rect = juce::Rectangle<int>;
using ZantuLook::textWidth;

juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}

juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

juce::Colour lightenBy (juce::Colour c, float f)
{
    // The distance to 255 is what gets divided, so with f = 2 a channel of 55 becomes 255 - 200 /
    // 2 = 155. An f below 1 would overshoot, hence the clamp before the narrowing cast.
    auto ch = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) / f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour darkenBy (juce::Colour c, float f)
{
    // The cast truncates: 155 with f = 2 gives 77.
    auto ch = [f] (juce::uint8 v)
    { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v / f)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Font fittingFont (const juce::String& text, float width, std::initializer_list<float> heights, juce::Font (*make) (float))
{
    // The list must hold at least one height, since its first is read before the loop.
    auto font = make (*heights.begin());
    for (const auto height : heights)
    {
        font = make (height);
        if (ZantuLook::textWidth (font, text) <= width)
            break;
    }
    return font;
}

void strokeOutline (juce::Graphics& g, const Rect& r, float corner, float thickness)
{
    // Half a pixel in and one pixel smaller: a 20 px wide r at x = 0 is stroked from 0.5 to 19.5,
    // so a 1 px line fills whole pixels.
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (0, r.getWidth() - 1),
                            (float) std::max (0, r.getHeight() - 1), corner, thickness);
}

void drawSectionHeader (juce::Graphics& g, Rect band, const juce::String& caption, std::optional<Rect> titleRoom)
{
    const auto room = titleRoom.value_or (band);
    const auto title = readableTitle (caption);
    const auto font = boldFont (9.0f);
    g.setFont (font);
    if (perceivedBrightness (juce::Colour (stripAreaBg)) >= 0.07f)
    {
        // Capped at the room, as a longer title is cut there. In a band 100 px wide, a 40 px title
        // gives halfGap 24 and rules from 6 to 26 and 74 to 94.
        const auto tw = std::min ((int) std::ceil (textWidth (font, title)), room.getWidth());
        const auto halfGap = (tw + 8) / 2;
        const auto cx = room.getX() + room.getWidth() / 2, cy = band.getY() + band.getHeight() / 2;
        g.setColour (juce::Colour (sectionBorder).brighter (0.15f));
        // -px rules on whole pixels, so they stay crisp.
        if (cx - halfGap > band.getX() + 6)
            g.fillRect (band.getX() + 6, cy, cx - halfGap - band.getX() - 6, 1);
        if (cx + halfGap < band.getRight() - 6)
            g.fillRect (cx + halfGap, cy, band.getRight() - 6 - cx - halfGap, 1);
    }
    // Readable on the panel's light top edge and on its middle alike, as any small text (its
    // letters are bold, but small).
    g.setColour (readableOn (readableOn (juce::Colour (textDim), glassPanelTopColour(), bodyTextContrast + 0.2), juce::Colour (sectionBg),
                             bodyTextContrast + 0.2));
    if (! room.isEmpty())
        g.drawText (title, room, juce::Justification::centred, true);
}

void sectionPanel (juce::Graphics& g, const Rect& area, const juce::String& caption, std::optional<Rect> titleRoom)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    fillGlassPanel (g, area, 3.0f);
    drawSectionHeader (g, Rect (area.getX(), area.getY(), area.getWidth(), std::min (area.getHeight(), 14)), caption, titleRoom);
}
} // namespace SectionPaint
