// Painting of a strip: the background and selection frame, one glass panel
// with a caption per section (the input, filter and output bands' are their
// own views', InputSection, FilterSection and OutputSection), icon, the fader
// section's scale and meter slot (FaderSection paints them), name bar (paint);
// and on top of the children the lifted section, sidechain marks, group
// brackets, the fader section's VCA marks (FaderSection's too), value bubbles
// and drag highlights (paintOverChildren). Both only read state. Also the
// texts the paint draws (StripPaint: the sections' captions, the gain bubble,
// a VCA master's member count) and the input band's caption as drawn, which
// the strip's hosts answer its input band (SectionHosts::shownInputCaption).

#include "ui/strip/ChannelStrip.h"

#include "platform/JuceCompat.h"

#include "ui/look/ChannelIconDrawables.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/sections/SectionPaint.h"

#include <cmath>
#include <initializer_list>
#include <optional>

namespace
{
using Rect = juce::Rectangle<int>;

using SectionPaint::boldFont;
using SectionPaint::drawSectionHeader;
using SectionPaint::fittingFont;
using SectionPaint::plainFont;
using SectionPaint::present;
using SectionPaint::sectionPanel;
using SectionPaint::strokeOutline;

// Redraws a section's caption in the accent colour with arrows beside it. The state is a pair of
// bits from scrollState: 1 for content hidden above, 2 for content hidden below, 3 for both. At 0
// it draws nothing and the panel's own caption stays.
void drawSectionScrollHint (juce::Graphics& g, Rect area, const juce::String& caption, int state)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || state == 0)
        return;
    const auto title = readableTitle (caption);
    const auto font = boldFont (9.0f);
    g.setFont (font);
    // The box is the rounded-up text width plus 4 px on both sides. A text 38.2 px wide gives 39 +
    // 8 = 47, which in a 100 px area starts 26 px from its left edge.
    const auto boxW = (int) std::ceil (textWidth (font, title)) + 8;
    const auto boxX = area.getX() + (area.getWidth() - boxW) / 2;
    const auto boxH = std::min (area.getHeight(), 14);
    g.setColour (juce::Colour (sectionBg));
    // Covers the caption sectionPanel has drawn at this place; without it the two captions would
    // show through each other.
    g.fillRect (boxX, area.getY(), boxW, boxH);
    // A small bold caption reads as any small text does.
    const auto hint = readableOn (juce::Colour (accentBlue), juce::Colour (sectionBg), bodyTextContrast + 0.3);
    g.setColour (hint);
    g.drawText (title, Rect (area.getX(), area.getY(), area.getWidth(), boxH), juce::Justification::centred, true);
    auto ax = (float) (boxX + boxW + 2);
    const auto ay = (float) (area.getY() + boxH / 2);
    g.setColour (juce::Colour (sectionBg));
    // The ground under the arrows: 11 px for one triangle, 20 px for two, as the second starts 9
    // px after the first.
    g.fillRect (ax - 1.0f, ay - 5.0f, state == 3 ? 20.0f : 11.0f, 10.0f);
    g.setColour (hint);
    if ((state & 1) != 0)
    {
        juce::Path up;
        up.addTriangle (ax, ay + 2.5f, ax + 8.0f, ay + 2.5f, ax + 4.0f, ay - 2.5f);
        g.fillPath (up);
        // Moves on past the up arrow, so that in state 3 the down arrow lands beside it. With
        // state 2 alone the down arrow takes the first place.
        ax += 9.0f;
    }
    if ((state & 2) != 0)
    {
        juce::Path down;
        down.addTriangle (ax, ay - 2.5f, ax + 8.0f, ay - 2.5f, ax + 4.0f, ay + 2.5f);
        g.fillPath (down);
    }
}

// Tells which way a viewport can still scroll vertically. For content 120 px high in a 60 px view,
// offset 0 gives 2, offset 30 gives 3 and offset 60 gives 1. Content that is missing or fits gives
// 0.
int scrollState (const juce::Viewport& v)
{
    const auto* content = v.getViewedComponent();
    if (content == nullptr || content->getHeight() <= v.getHeight())
        return 0;
    const auto offset = v.getViewPositionY();
    // The last pixel is forgiven: at offset 59 in that example, 60 + 59 is not below 119, so a
    // single hidden row at the bottom raises no arrow.
    return (offset > 0 ? 1 : 0) | (v.getHeight() + offset < content->getHeight() - 1 ? 2 : 0);
}

// Scales the three channels to 62.5 %, cutting fractions, so 200 becomes 125 and 255 becomes 159.
// The result is opaque whatever alpha came in.
juce::Colour darkened (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() * 0.625f), (juce::uint8) (c.getGreen() * 0.625f), (juce::uint8) (c.getBlue() * 0.625f),
                         (juce::uint8) 0xff);
}
} // namespace

//==================================================================================================
juce::String SectionHosts::shownInputCaption() const
{
    // Between the APP and INV keys of a strip just wide enough for "INPUT" the word has no room:
    // the caption then reads as a narrower strip's does.
    const auto caption = StripPaint::sectionCaption (strip, 0);
    // Measured with the caption's drawing font and the title as it is drawn, against the room left
    // between the keys. The comparison lets only the plain "INPUT" be shortened; the MIDI, group
    // and master captions pass through unchanged.
    if (caption == "INPUT" && textWidth (boldFont (9.0f), readableTitle (caption)) > (float) strip.bands.headingTitleRoom (0).getWidth())
        return "IN";
    return caption;
}

// The caption depends on the strip's width, so the paint, the caption boxes and the group lines
// all ask here and agree. A strip 60 px wide reads "PRESET", whose limit is 58, but "FLT", whose
// limit is 72. Sections without a case, such as 5, give an empty text, which callers take as "no
// caption".
juce::String StripPaint::sectionCaption (const ChannelStrip& strip, int section)
{
    const auto w = strip.getWidth();
    switch (section)
    {
        case 1:
            return tr (w >= 58 ? "PRESET" : "PRE");
        case 0:
            if (strip.channel().identity().type == ChannelStrip::Instrument)
                return tr ("MIDI IN");
            if (strip.channel().identity().type == ChannelStrip::Group)
                return tr ("GROUP");
            // The number appears from index 2 on: index 2 reads "MASTER 2", while 0 and 1 both
            // read plain "MASTER".
            if (strip.channel().identity().type == ChannelStrip::Master)
                return strip.channel().identity().index >= 2 ? tr ("MASTER ") + juce::String (strip.channel().identity().index) : tr ("MASTER");
            // Returned untranslated, and SectionHosts::shownInputCaption compares against exactly
            // this word; changing it here alone would stop the shortening there.
            return w >= 72 ? "INPUT" : "IN";
        case 2:
            return w >= 72 ? "FILTER" : "FLT";
        case 3:
            return w >= 72 ? "INSERT" : "INS";
        case 4:
            return w >= 72 ? "SENDS" : "SND";
        case 6:
            return w >= 72 ? "OUTPUT" : "OUT";
        case 7:
            return tr ("PAN");
        case 10:
            return w >= 72 ? tr ("Control") : juce::String ("M / S");
        case 9:
            // A VCA head that is also a folder reads "METER". The same pair of flags goes to
            // paintScaleAndMeterWell and paintVcaMarks, so caption and content must change
            // together.
            return strip.channel().links().vcaHead && strip.channel().links().vcaFolder ? "METER" : "FADER";
        default:
            return {};
    }
}

// The leading space belongs to the translated key, so a translation has to keep it or the number
// sticks to the word. 1 gives "1 channel"; 0 and 2 take the plural.
juce::String StripPaint::vcaMemberText (int count)
{
    return juce::String (count) + (count == 1 ? tr (" channel") : tr (" channels"));
}

// The plus marks the top of the knob's range, not positive values in general. The 0.05 margin is
// half of the last shown digit: with a maximum of 10, 9.96 rounds to and reads "+10.0 dB", while
// 9.9 reads "9.9 dB".
juce::String StripPaint::gainBubbleText (const SendLevelKnob& knob)
{
    const auto v = knob.getLevel();
    return (v >= knob.getMaximum() - 0.05f ? "+" : "") + juce::String (v, 1) + " dB";
}

//==================================================================================================
void ChannelStrip::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // Background, separator, selection frame.
    auto bg = juce::Colour (stripAreaBg);
    // A very dark background is mixed 45 % towards the selection colour, a lighter one is
    // brightened instead, so a selected strip differs from its neighbours in both kinds of theme.
    if (selected)
        bg = perceivedBrightness (bg) < 0.07f ? bg.interpolatedWith (juce::Colour (::selection), 0.45f) : bg.brighter (0.4f);
    g.fillAll (bg);
    g.setColour (juce::Colour (separator));
    // The separator takes the last pixel column. It is drawn before the selection frame, which
    // covers it on a selected strip.
    g.fillRect (w - 1, 0, 1, h);
    if (selected)
    {
        g.setColour (juce::Colour (::selection));
        g.drawRect (0, 0, w, h, 2);
    }

    // VCA master panel.
    if (channel().links().vcaHead)
    {
        // The panel fills the space above the first band that is shown, tried in the order icon,
        // fader, control, or nearly the whole strip when none is. With the icon at y = 40 it runs
        // from 4 to 37, leaving 3 px of gap.
        const auto y0 = present (iconArea)            ? iconArea.getY()
                        : present (bands.faderArea)   ? bands.faderArea.getY()
                        : present (bands.controlArea) ? bands.controlArea.getY()
                                                      : std::max (0, h - 8) + 4;
        // Below 12 the panel would be under 5 px high, so it is left out.
        if (y0 >= 12)
            fillGlassPanel (g, Rect (4, 4, std::max (0, w - 8), y0 - 7), 3.0f);
    }

    // Icon.
    if (present (iconArea))
    {
        fillGlassPanel (g, iconArea, 3.0f);
        g.setColour (juce::Colour (sectionBorder));
        strokeOutline (g, iconArea, 3.0f, 1.0f);
        // A preview id of 0 or more stands in for the strip's own icon; a negative one means no
        // preview. A preview of 0 leaves the glass empty, without the "+", because the branch for
        // the empty slot excludes it.
        const auto id = iconPreviewId >= 0 ? iconPreviewId : iconId();
        // Ids above 234 meet neither branch and draw nothing on the panel.
        if (id >= 1 && id <= 234)
        {
            const auto fit = iconOpticalFit (id);
            if (auto* d = svgIcon (id, iconGlyph))
            {
                const auto inner = iconArea.reduced (3).toFloat();
                const auto s = std::min (inner.getWidth(), inner.getHeight()) * fit.scale;
                const auto c = inner.getCentre();
                // The square the icon is fitted into, shifted by the icon's optical offset, a
                // fraction of its side. In a 40 by 30 area with scale 1 the side is 30, and an
                // offsetX of 0.1 moves the square 3 px left.
                const juce::Rectangle<float> q (c.x - fit.offsetX * s - s / 2, c.y - fit.offsetY * s - s / 2, s, s);
                // Measured with the drawable's own transform applied, because draw applies that
                // transform too before the one passed in.
                const auto b = d->getDrawableBounds().transformedBy (d->getTransform());
                if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
                {
                    // A drawing without extent is drawn as it is; the fit below would divide by
                    // zero.
                    d->draw (g, 1.0f);
                }
                else
                {
                    // The smaller ratio keeps the proportions. A 60 by 40 drawing in a 30 px
                    // square gets min (0.5, 0.75) = 0.5 and becomes 30 by 20.
                    const auto k = std::min (s / b.getWidth(), s / b.getHeight());
                    // The order matters: the drawing moves to the origin first, so that scaling
                    // does not shift it, and is then centred in the square. The 30 by 20 drawing
                    // gets 5 px above and below.
                    const auto t = juce::AffineTransform::translation (-b.getX(), -b.getY())
                                       .scaled (k)
                                       .translated (q.getX() + (s - b.getWidth() * k) / 2, q.getY() + (s - b.getHeight() * k) / 2);
                    d->draw (g, 1.0f, t);
                }
            }
        }
        else if (id <= 0 && iconPreviewId != 0)
        {
            // The empty slot's "+" in the border colour, lifted where that does not read on the glass.
            g.setColour (readableOnGlassIn (juce::Colour (sectionBorder), bodyTextContrast, iconArea, iconArea));
            g.setFont (plainFont (16.0f));
            g.drawText ("+", iconArea, juce::Justification::centred, false);
        }
    }

    // Preset and input.
    sectionPanel (g, bands.presetArea, StripPaint::sectionCaption (*this, 1), bands.headingTitleRoom (1));
    // The pointer is shared by the strips, so at most one of them wears this outline. It comes
    // after the panel, whose glass would cover it.
    if (StripView::presetModeStrip == this && present (bands.presetArea))
    {
        g.setColour (juce::Colour (::selection).brighter (0.6f));
        strokeOutline (g, bands.presetArea, 3.0f, 2.0f);
    }
    // Filter, insert and sends, with the scroll hints.
    sectionPanel (g, bands.insertArea, StripPaint::sectionCaption (*this, 3));
    sectionPanel (g, bands.sendsArea, StripPaint::sectionCaption (*this, 4));
    // Has to follow the panels above, since the hint paints over their captions. The viewport
    // positions are read on each paint, so scrolling must repaint the strip for the arrows to
    // follow.
    drawSectionScrollHint (g, bands.insertArea, tr (StripPaint::sectionCaption (*this, 3)), scrollState (insertsSection.insertViewport));
    drawSectionScrollHint (g, bands.sendsArea, tr (StripPaint::sectionCaption (*this, 4)), scrollState (sends.sendViewport));

    // Pan and control.
    sectionPanel (g, bands.panArea, StripPaint::sectionCaption (*this, 7));
    sectionPanel (g, bands.controlArea, StripPaint::sectionCaption (*this, 10));

    // Fader section.
    if (present (bands.faderArea))
    {
        const auto x = bands.faderArea.getX(), y = bands.faderArea.getY(), fw = bands.faderArea.getWidth(), fh = bands.faderArea.getHeight();
        fillGlassPanel (g, bands.faderArea, 2.0f);
        // The content keeps 4 px from the edges, and the heading gets 12 px or what is left: a
        // section 100 px high gives a heading of 12, one 14 px high gives 6. The clamps keep a
        // tiny section from producing negative sizes.
        const auto innerW = std::max (0, fw - 8), innerH = std::max (0, fh - 8), headH = std::min (innerH, 12);
        drawSectionHeader (g, Rect (x + 4, y + 4, innerW, headH), StripPaint::sectionCaption (*this, 9));
        // Follows the glass and heading, as it draws on top of them within the same area.
        faderSection.paintScaleAndMeterWell (g, bands.faderArea, StripView::fadersAsKnobs, channel().links().vcaHead && channel().links().vcaFolder);
    }

    // Name bar.
    if (! present (bands.nameArea))
        return;
    {
        const auto x = bands.nameArea.getX(), y = bands.nameArea.getY(), nw = bands.nameArea.getWidth(), nh = bands.nameArea.getHeight();
        const auto c = juce::Colour (channel().identity().colour);
        // A vertical gradient from a lighter to a darker form of the channel colour. The name's
        // colour further down is chosen against these same two ends, so the amounts 0.22 and 0.3
        // must match there.
        g.setGradientFill (juce::ColourGradient (c.brighter (0.22f), 0.0f, (float) y, c.darker (0.3f), 0.0f, (float) (y + nh), false));
        g.fillRoundedRectangle (bands.nameArea.toFloat(), 3.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
        // A faint light line at the top and a dark one at the bottom give the bar its relief. They
        // stop 3 px short of the sides to stay clear of the rounded corners.
        g.fillRect (x + 3, y + 1, std::max (0, nw - 6), 1);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        g.fillRect (x + 3, y + nh - 1, std::max (0, nw - 6), 1);
        g.setColour (juce::Colour (sectionBorder));
        strokeOutline (g, bands.nameArea, 3.0f, 1.0f);
        // While the name is being edited the bar keeps its ground, but the text stays away so it
        // does not show behind the editor. The badge below is skipped with it.
        if (editors.nameEditor != nullptr)
            return;
        // The theme's bright text, moved until it reads on both ends of the strip colour's bar
        // (a dark theme text on a dark colour, a light one on a pale colour) as small text: the
        // name is bold, but small.
        const juce::Colour barEnds[] = { c.brighter (0.22f), c.darker (0.3f) };
        g.setColour (readableOnAll (juce::Colour (textBright), barEnds, bodyTextContrast));
        g.setFont (boldFont (12.0f));
        g.drawFittedText (channel().identity().name, Rect (x + 4, y + 2, std::max (0, nw - 8), std::max (0, nh - 4)), juce::Justification::centred, 1);

        // Instrument-output badge.
        if (channel().identity().type == Aux && ((juce::uint32) inputSection.inputBox.getSelectedId() >> 16) == 0x6000)
        {
            // The badge straddles the top of the name bar: it starts 7 px above, reaches 5 px into
            // it and ends 2 px before its right edge. It must therefore be drawn after the
            // sections above the bar.
            const Rect r (x + nw - 31, y - 7, 29, 12);
            g.setColour (juce::Colour (accentBlue));
            g.fillRoundedRectangle (r.toFloat(), 3.0f);
            g.setColour (readableOn (juce::Colour (textBright), juce::Colour (accentBlue), bodyTextContrast + 0.2));
            g.setFont (boldFont (9.0f));
            g.drawText (tr ("VSTi"), r, juce::Justification::centred, false);
        }
    }
}

//==================================================================================================
juce::Rectangle<int> ChannelStrip::captionBoxOf (int section) const
{
    // Works out where a caption lies without drawing it, for paintStackVeil to leave that place
    // free. An empty rectangle means there is no caption, no band or no room for the title.
    const auto caption = StripPaint::sectionCaption (*this, section);
    const auto area = bands.sectionArea (section);
    if (caption.isEmpty() || ! present (area))
        return {};
    // The fader section's heading band lies inside its 4 px margin; the others' at the band's top.
    const auto band = section == 9 ? Rect (area.getX() + 4, area.getY() + 4, std::max (0, area.getWidth() - 8), std::min (std::max (0, area.getHeight() - 8), 12))
                                   : Rect (area.getX(), area.getY(), area.getWidth(), std::min (area.getHeight(), 14));
    // The fader heading has no keys beside it to allow for here, so its whole band is the room;
    // the other sections ask for the space their headings leave.
    const auto room = section == 9 ? band : bands.headingTitleRoom (section);
    if (room.isEmpty())
        return {};
    // Uses the font and the title form of the drawn caption, and caps the width at the room, as a
    // longer title cannot spread further.
    const auto tw = std::min ((int) std::ceil (textWidth (boldFont (9.0f), readableTitle (caption))), room.getWidth());
    // Adds 4 px on both sides of the text and cuts the box to the band. With the centre at 50 and
    // a text of 31 px the box is 39 wide and starts at 50 - 19 = 31.
    return Rect (room.getCentreX() - (tw + 8) / 2, band.getY(), tw + 8, band.getHeight()).getIntersection (band);
}

namespace
{
/** What the strip's group marks are drawn with over its children: the group lines passing the
    captions by, the opening and closing brackets, the fold chevron and the member count. */
struct GroupMarks
{
    // References into the running paint call, so a GroupMarks must not outlive it.
    juce::Graphics& g;
    const ChannelStrip& strip;
    const StripBands& bands;
    // W is the strip's width and yb the lower edge the marks hang from, taken in paintOverChildren
    // as 4 px below the mute button.
    int W, yb;
    juce::Colour light;

    // Draws the top and bottom line of a group, moved inwards by d px at both ends. It uses the
    // colour already set on g, as the brackets do, so the caller sets the group's colour first.
    void lines (int d) const
    {
        // The top line passes a section's caption by, as the caption's own rules do: an inner
        // stack's line lies at the height of the top section's caption.
        const auto top = d + 5;
        constexpr int captionInkTop = 3, captionInkBottom = 11; // the caption's figures in its 14-px band
        int gapStart = 0, gapEnd = 0;
        // The first section whose caption the line would cross decides the gap and ends the
        // search.
        for (const int section : { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10 })
        {
            const auto area = bands.sectionArea (section);
            const auto caption = StripPaint::sectionCaption (strip, section);
            // The 1 px on either side stands for half of the 2 px line. With d = 0 the line is at
            // 5: a section starting at 0 has its letters from 3 to 11 and is crossed, one starting
            // at 20 is not.
            if (! present (area) || caption.isEmpty() || top + 1 < area.getY() + captionInkTop || top - 1 > area.getY() + captionInkBottom)
                continue;
            const auto room = bands.headingTitleRoom (section);
            const auto tw = std::min ((int) std::ceil (textWidth (boldFont (9.0f), readableTitle (caption))), room.getWidth());
            // The same 4 px margin as in captionBoxOf. A centre of 50 and a text of 31 px leave a
            // gap from 31 to 69.
            gapStart = room.getCentreX() - (tw + 8) / 2;
            gapEnd = room.getCentreX() + (tw + 8) / 2;
            break;
        }
        // Without a caption in the way both values are still 0 and the line runs through unbroken.
        if (gapEnd > gapStart)
        {
            g.drawLine (0.0f, (float) top, (float) std::max (gapStart, 0), (float) top, 2.0f);
            g.drawLine ((float) std::min (gapEnd, W - 1), (float) top, (float) (W - 1), (float) top, 2.0f);
        }
        else
            g.drawLine (0.0f, (float) top, (float) (W - 1), (float) top, 2.0f);
        // The bottom line needs no gap search and crosses the strip in one piece.
        g.drawLine (0.0f, (float) (yb - d - 1), (float) (W - 1), (float) (yb - d - 1), 2.0f);
    }
    // The left edge of a group, with rounded corners that meet the two lines. For yb = 300 and d =
    // 4 it runs from y = 9 to 295, the same heights lines (4) uses; a change to one offset must be
    // made in both.
    void openBracket (int d) const
    {
        const auto ybd = (float) (yb - d);
        juce::Path p;
        p.startNewSubPath (8.0f, (float) d + 5.0f);
        p.quadraticTo (1.0f, (float) d + 5.0f, 1.0f, (float) d + 12.0f);
        p.lineTo (1.0f, ybd - 8.0f);
        p.quadraticTo (1.0f, ybd - 1.0f, 8.0f, ybd - 1.0f);
        g.strokePath (p, bracketStroke());
    }
    // The mirror image of openBracket at the right edge, its spine at W - 2 so that it stays
    // within the strip.
    void closeBracket (int d) const
    {
        const auto ybd = (float) (yb - d);
        const auto xr = (float) (W - 2);
        juce::Path p;
        p.startNewSubPath ((float) (W - 9), (float) d + 5.0f);
        p.quadraticTo (xr, (float) d + 5.0f, xr, (float) d + 12.0f);
        p.lineTo (xr, ybd - 8.0f);
        p.quadraticTo (xr, ybd - 1.0f, (float) (W - 9), ybd - 1.0f);
        g.strokePath (p, bracketStroke());
    }
    // Points up for a collapsed group and right for an open one. It leaves g set to the light
    // colour, so whatever needs the group's colour has to be drawn before it.
    void chevron (bool collapsed) const
    {
        const auto glyph = bands.foldGlyphArea().toFloat();
        const auto cx = glyph.getX() + 5.0f, cy = glyph.getY() + 5.0f;
        juce::Path p;
        if (collapsed)
        {
            p.startNewSubPath (cx - 4.5f, cy + 2.0f);
            p.lineTo (cx, cy - 2.5f);
            p.lineTo (cx + 4.5f, cy + 2.0f);
        }
        else
        {
            p.startNewSubPath (cx - 2.0f, cy - 4.5f);
            p.lineTo (cx + 2.5f, cy);
            p.lineTo (cx - 2.0f, cy + 4.5f);
        }
        g.setColour (light);
        g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // Takes the group's colour as an argument because chevron has replaced the one on g by then.
    // It leaves g white.
    void countBadge (juce::Colour groupColour, int count) const
    {
        const auto r = bands.countBadgeArea().toFloat();
        g.setColour (darkened (groupColour));
        g.fillRoundedRectangle (r, 7.0f);
        g.setColour (juce::Colours::white);
        g.setFont (plainFont (10.0f));
        g.drawText ("+" + juce::String (count), r, juce::Justification::centred, true);
    }
    static juce::PathStrokeType bracketStroke() { return { 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt }; }
};

/** The section lifted by a press, its drop line and its image under the pointer. */
void paintLiftedSection (juce::Graphics& g, ChannelStrip& strip, juce::Colour orange)
{
    const auto parts = StripInternals::of (strip);
    const auto& bands = parts.bands;
    const auto& presses = parts.presses;
    const auto W = strip.getWidth(), H = strip.getHeight();
    // Both are needed: a section can be pressed without being lifted yet, and sectionArea is asked
    // for a real section alone.
    if (presses.sectionLifted && presses.pressedSection >= 0)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRoundedRectangle (bands.sectionArea (presses.pressedSection).toFloat(), 4.0f);
        // -2 means no drop place. From 0 up the line goes above that section, and -1 puts it above
        // the name bar, at the end of the sections.
        if (presses.dropBeforeSection != -2)
        {
            const auto ty = presses.dropBeforeSection >= 0 ? bands.sectionArea (presses.dropBeforeSection).getY() : bands.nameArea.getY();
            g.setColour (orange);
            g.fillRoundedRectangle (2.0f, (float) (ty - 4), (float) (W - 4), 3.0f, 1.5f);
        }
        if (presses.liftImage.isValid())
        {
            // The image was taken in scaled pixels, so its size is divided back to the strip's
            // units: 200 px at a scale of 2 is drawn 100 wide.
            const auto liftW = juce::roundToInt ((float) presses.liftImage.getWidth() / presses.liftScale);
            const auto liftH = juce::roundToInt ((float) presses.liftImage.getHeight() / presses.liftScale);
            const auto x = bands.sectionArea (presses.pressedSection).getX();
            // Keeps the image under the pointer at the point it was grabbed, yet inside the strip.
            // With H = 600, a height of 100, the pointer at 580 and a grab offset of 20, 560 is
            // held to 500. The inner max matters when the image is taller than the strip, as
            // std::clamp needs an upper bound not below the lower.
            const auto y = std::clamp (presses.liftMouseY - presses.liftGrabOffset, 0, std::max (H - liftH, 0));
            juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x99), 10, { 0, 4 }).drawForRectangle (g, Rect (x, y, liftW, liftH));
            g.setOpacity (0.85f);
            g.drawImage (presses.liftImage, Rect (x, y, liftW, liftH).toFloat());
            // The opacity would otherwise carry over into what is drawn next.
            g.setOpacity (1.0f);
            g.setColour (orange);
            g.drawRoundedRectangle ((float) x + 1.0f, (float) y + 1.0f, (float) std::max (liftW - 2, 0), (float) std::max (liftH - 2, 0), 4.0f, 1.5f);
        }
    }
}

/** A dot on a filter knob whose sidechain chip is hidden while the filter follows a key. */
void paintSidechainMarks (juce::Graphics& g, ChannelStrip& strip, juce::Colour orange)
{
    const auto& filterSection = StripInternals::of (strip).filterSection;
    for (int f = 0; f < 2; ++f)
    {
        // Index 0 goes with the high-pass controls and 1 with the low-pass ones; chip and knob
        // below are picked by the same index.
        const auto& sc = strip.channel().filterSc (f);
        const auto& chip = f == 0 ? filterSection.hpfScChip : filterSection.lpfScChip;
        const auto& knob = f == 0 ? filterSection.hpfKnob : filterSection.lpfKnob;
        // The dot stands in for the chip, so it appears only with a source set and the chip out of
        // sight, and needs a visible knob with a size to sit on.
        if (sc.src > 0 && ! chip.isVisible() && knob.isVisible() && knob.getWidth() > 0 && knob.getHeight() > 0)
        {
            g.setColour (orange);
            // The knob's bounds count from the filter section, so the section's position is added
            // to reach the strip's coordinates.
            const auto k = knob.getBounds() + filterSection.getPosition();
            g.fillEllipse ((float) (k.getRight() - 6), (float) k.getY(), 6.0f, 6.0f);
        }
    }
}

/** A stack head's light veil, with holes where its captions, round keys and badges lie (none
    on other strips). */
void paintStackVeil (juce::Graphics& g, ChannelStrip& strip)
{
    const auto parts = StripInternals::of (strip);
    const auto& bands = parts.bands;
    const auto& faderSection = parts.faderSection;
    const auto& inputSection = parts.inputSection;
    const auto& outputSection = parts.outputSection;
    const auto W = strip.getWidth(), H = strip.getHeight();
    if (strip.channel().links().stackHead)
    {
        juce::Path veil;
        // With the even-odd rule a shape inside the rectangle becomes a hole. Two overlapping
        // holes would be filled again where they meet, so the shapes added below have to stay
        // apart.
        veil.setUsingNonZeroWinding (false);
        // Ends one column short of the right edge and so leaves the separator unlit.
        veil.addRectangle (0.0f, 0.0f, (float) (std::max (W, 1) - 1), (float) H);
        for (const int section : { 0, 1, 2, 3, 4, 6, 7, 9, 10 })
            if (const auto box = strip.captionBoxOf (section); present (box))
                veil.addRoundedRectangle (box.toFloat(), 2.0f);
        // The holes are 1 px smaller than the keys on every side, which is why a key has to be
        // more than 2 px in both directions.
        for (const auto* key : { &faderSection.muteButton, &faderSection.soloButton, &faderSection.safeButton, &faderSection.armButton })
            if (key->isVisible() && key->getWidth() > 2 && key->getHeight() > 2)
                veil.addEllipse (strip.getLocalArea (key->getParentComponent(), key->getBounds()).toFloat().reduced (1.0f));
        // Each badge with its corner radius. A badge that is not shown gives an empty area and is
        // skipped below; the mono/stereo area exists without a badge too, so inputBadge is asked
        // first.
        const std::pair<Rect, float> plates[] = { { inputSection.groupBusBadgeArea(), 4.0f },
                                                  { inputSection.inputBadge() != 0 ? bands.monoStereoArea : Rect(), 3.0f },
                                                  { outputSection.outputBadgeArea(), 2.0f } };
        for (const auto& [plate, corner] : plates)
            if (present (plate))
                veil.addRoundedRectangle (plate.toFloat(), corner);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
        g.fillPath (veil);
    }
}

/** The value bubbles of the send knobs and the gain knob while they show one. */
void paintValueBubbles (juce::Graphics& g, ChannelStrip& strip)
{
    const auto parts = StripInternals::of (strip);
    const auto& inputSection = parts.inputSection;
    const auto& sends = parts.sends;
    // Empty rectangles are dropped here, so the callers may pass the result of an intersection
    // without testing it.
    auto bubble = [&] (Rect r, const juce::String& text)
    {
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            return;
        g.setColour (juce::Colour (buttonBg));
        g.fillRoundedRectangle (r.toFloat(), 3.0f);
        g.setColour (juce::Colour (buttonBorder));
        strokeOutline (g, r, 3.0f, 1.0f);
        g.setColour (readableOn (juce::Colour (textNormal), juce::Colour (buttonBg), bodyTextContrast + 0.2));
        g.setFont (boldFont (11.0f));
        g.drawText (text, r, juce::Justification::centred, true);
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto& knob = sends.sendKnobs[(size_t) i];
        if (! knob.isVisible() || ! StripHost::current().knobShowsBubble (knob))
            continue;
        // The send boxes lie in the scrolled content, so their bounds are converted to the strip,
        // 1 px wider on both sides. Cutting them to the viewport keeps the bubble of a
        // half-scrolled row inside the section and drops that of a row scrolled out.
        const auto b = sends.sendBoxes[(size_t) i].getBounds();
        const auto r = strip.getLocalArea (&sends.sendContent, Rect (b.getX() - 1, b.getY(), std::max (b.getWidth() + 2, 0), std::max (b.getHeight(), 0)))
                           .getIntersection (sends.sendViewport.getBounds());
        bubble (r, SendsSection::sendBubbleText (knob));
    }
    // The gain bubble lies over the input box, which is placed relative to the input section,
    // hence the added position.
    if (inputSection.gainKnob.isVisible() && StripHost::current().knobShowsBubble (inputSection.gainKnob))
        bubble ((inputSection.inputBox.getBounds() + inputSection.getPosition()).expanded (1, 0), StripPaint::gainBubbleText (inputSection.gainKnob));
}

/** The icon's press-drag and drop highlights and the insert slot drag's source and target. */
void paintDragHighlights (juce::Graphics& g, ChannelStrip& strip)
{
    const auto parts = StripInternals::of (strip);
    const auto& presses = parts.presses;
    const auto& insertsSection = parts.insertsSection;
    if (presses.iconPressDragging && present (strip.iconArea))
    {
        g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x40));
        g.fillRect (strip.iconArea);
    }
    // The drop target is shared by the strips and marks one of them. A strip that is also the one
    // being dragged gets both fills.
    if (StripSelection::iconDropTarget == &strip)
    {
        g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x26));
        g.fillRect (strip.iconArea);
        g.setColour (juce::Colour (accentBlue));
        g.drawRect (strip.iconArea, 2);
    }
    // The drag is shared state that each strip paints its own part of: source and target may be
    // two strips, or two slots of one.
    if (StripSlots::slotDrag.active && StripSlots::slotDrag.source != nullptr)
    {
        // The slot number is checked against 0 to 3 before it indexes the areas, as no slot lies
        // outside that range.
        if (StripSlots::slotDrag.source == &strip && StripSlots::slotDrag.sourceSlot >= 0 && StripSlots::slotDrag.sourceSlot <= 3)
        {
            g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x40));
            g.fillRect (insertsSection.insertSlotAreas[(size_t) StripSlots::slotDrag.sourceSlot]);
        }
        if (StripSlots::slotDrag.target == &strip && StripSlots::slotDrag.targetSlot >= 0 && StripSlots::slotDrag.targetSlot <= 3
            && present (insertsSection.insertSlotAreas[(size_t) StripSlots::slotDrag.targetSlot]))
        {
            const auto& r = insertsSection.insertSlotAreas[(size_t) StripSlots::slotDrag.targetSlot];
            g.setColour (juce::Colour (accentBlue).withAlpha ((juce::uint8) 0x26));
            g.fillRect (r);
            g.setColour (juce::Colour (accentBlue));
            // A 2 px bar along the slot's top edge, drawn over the lighter fill.
            g.fillRect (r.getX(), r.getY(), r.getWidth(), 2);
        }
    }
}
} // namespace

// Later steps cover earlier ones: the veil comes before the group lines so it does not lighten
// them, and the bubbles and drag highlights come last to stay on top. The group marks depend on
// the colour set on g just before them.
void ChannelStrip::paintOverChildren (juce::Graphics& g)
{
    const auto W = getWidth();
    // The light text of the marks on the strip itself (chevrons, the member count) would vanish on a
    // light theme's background; there it takes the theme's text colour.
    const juce::Colour orange (0xffe8963a), markBg (0xff1a1a1e), onMark (0xffe6e6ea);
    const auto light = isLightTheme() ? juce::Colour (textNormal) : onMark;
    const auto yb = faderSection.muteButton.getY() + faderSection.muteButton.getHeight() + 4;

    const GroupMarks marks { g, *this, bands, W, yb, light };
    // Asked for on demand, since a strip that supplies the group's colour itself does not need its
    // neighbours.
    auto siblings = [this]
    { return place.stripsInRow(); };

    paintLiftedSection (g, *this, orange);
    paintSidechainMarks (g, *this, orange);

    // Stacks: the head is lit by a light veil with holes where its captions, round keys and badges
    // lie, so their small bold letters keep the grounds their colours were chosen to read on.
    paintStackVeil (g, *this);
    for (size_t i = 0; i < place.stackLevels.size(); ++i)
    {
        const auto& level = place.stackLevels[i];
        // Nested stacks step inwards by 4 px a level: 0, 4, 8, 12. From the fourth level on they
        // share 12, so deep nesting does not eat up the strip.
        const auto d = 4 * std::min ((int) i, 3);
        // This grey stays if no strip in the row turns out to be the stack's head.
        juce::Colour c (0xff7a7a80);
        // A head takes its own colour for its own stack; for an outer stack it belongs to, it
        // searches the row like a member does.
        if (channel().links().stackHead && channel().links().stackOf == level.stackId)
            c = juce::Colour (channel().identity().colour).withAlpha ((juce::uint8) 0xff);
        else
            for (auto* s : siblings())
                if (s->channel().links().stackHead && s->channel().links().stackOf == level.stackId)
                {
                    c = juce::Colour (s->channel().identity().colour).withAlpha ((juce::uint8) 0xff);
                    break;
                }
        g.setColour (c);
        marks.lines (d);
        if (level.opens)
            marks.openBracket (d);
        if (level.closes)
            marks.closeBracket (d);
    }
    // Drawn after the loop, because the chevron changes the colour the lines and brackets rely on.
    if (channel().links().stackHead)
        marks.chevron (channel().links().stackCollapsed);

    // Instrument outputs.
    if (place.outsGroupRole > 0 && channel().links().stackOf <= 0)
    {
        // Role 1 opens the group and role 3 closes it; a role of 2 or more borrows the colour of
        // the instrument whose index is outsGroupOwner. If that strip is not in the row, the
        // strip's own colour stays. Strips inside a stack skip this block, so the two sets of
        // lines do not overlap.
        auto c = juce::Colour (channel().identity().colour);
        if (place.outsGroupRole >= 2)
            for (auto* s : siblings())
                if (s->place.outsGroupRole == 1 && s->channel().identity().type == Instrument && s->channel().identity().index == place.outsGroupOwner)
                {
                    c = juce::Colour (s->channel().identity().colour);
                    break;
                }
        c = c.withAlpha ((juce::uint8) 0xff);
        g.setColour (c);
        marks.lines (0);
        if (place.outsGroupRole == 1)
            marks.openBracket (0);
        // The instrument closes its own bracket when it stands alone, either collapsed or without
        // extra outputs. With three outputs unfolded it only opens, and the strip with role 3
        // closes.
        if (place.outsGroupRole == 3 || (place.outsGroupRole == 1 && (channel().links().vstiCollapsed || place.extraOutAuxCount == 0)))
            marks.closeBracket (0);
        if (place.outsGroupRole == 1 && place.extraOutAuxCount > 0)
        {
            marks.chevron (channel().links().vstiCollapsed);
            // The badge counts the strips folded away, such as "+3", so it is shown only while
            // collapsed.
            if (channel().links().vstiCollapsed)
                marks.countBadge (c, place.extraOutAuxCount);
        }
    }

    // VCA marks.
    faderSection.paintVcaMarks (g, bands.faderArea, channel().links().vcaOf > 0 && place.vcaLevelDb < 999.0 ? std::optional<double> (place.vcaLevelDb) : std::nullopt,
                                channel().links().vcaHead && channel().links().vcaFolder, markBg, onMark);

    // VCA group.
    if (place.vcaGroupRole > 0)
    {
        auto c = juce::Colour (channel().identity().colour);
        // A strip that is not the group's head takes the colour of the last master collected, and
        // keeps its own when the list is empty.
        if (place.vcaGroupRole != 1)
            if (const auto masters = place.collectVcaMasters(); ! masters.empty())
                c = juce::Colour (masters.back()->channel().identity().colour);
        c = c.withAlpha ((juce::uint8) 0xff);
        g.setColour (c);
        marks.lines (0);
        if (place.vcaGroupRole == 1)
            marks.openBracket (0);
        // The same rule as for instrument outputs: a head that is collapsed or has no members
        // closes the bracket it has just opened.
        if (place.vcaGroupRole == 3 || (place.vcaGroupRole == 1 && (channel().links().vcaCollapsed || place.vcaMemberCount == 0)))
            marks.closeBracket (0);
        if (channel().links().vcaHead)
        {
            marks.chevron (channel().links().vcaCollapsed);
            g.setColour (light);
            // The count runs up to the chevron, a size smaller where the strip is narrow.
            const auto text = StripPaint::vcaMemberText (place.vcaMemberCount);
            const auto area = bands.vcaMemberTextArea();
            // Chooses among 10, 9 and 8 by the width available; a text too long even then is cut
            // with an ellipsis by drawText.
            g.setFont (fittingFont (text, (float) area.getWidth(), { 10.0f, 9.0f, 8.0f }, plainFont));
            g.drawText (text, area, juce::Justification::centredLeft, true);
            if (channel().links().vcaCollapsed)
                marks.countBadge (c, place.vcaMemberCount);
        }
    }

    paintValueBubbles (g, *this);
    paintDragHighlights (g, *this);
}
