#pragma once

// The drawing every section of a strip shares: its glass panel with a captioned heading band,
// the rounded outlines and the caption fonts, and the measures of a band the section views lay
// out with. The strip and its section views draw with these, so a section looks the same
// whichever of them paints it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace SectionPaint
{
/** Whether a band has room at all. */
inline bool present (const juce::Rectangle<int>& a)
{
    return a.getWidth() > 0 && a.getHeight() > 0;
}

/** A band's width inside its 4 px margins. */
inline int innerWidth (const juce::Rectangle<int>& a)
{
    return std::max (a.getWidth() - 8, 0);
}

/** The height of a band's caption line (at most 14 px, less on a shorter band). */
inline int captionOf (const juce::Rectangle<int>& a)
{
    return std::min (std::max (a.getHeight() - 4, 0), 14);
}

/** A box at x, y with a negative size taken as none. */
inline juce::Rectangle<int> box (int x, int y, int w, int h)
{
    return { x, y, std::max (w, 0), std::max (h, 0) };
}

juce::Font boldFont (float height);
juce::Font plainFont (float height);

/** Each colour channel c becomes 255 - (255 - c) / f (towards white); alpha kept. */
juce::Colour lightenBy (juce::Colour c, float f);
/** Each colour channel divided by f; alpha kept. */
juce::Colour darkenBy (juce::Colour c, float f);

/** The first of the heights (largest first) at which the text fits the width whole, else the
    last: a narrow strip sets its own labels a size smaller rather than cut them. */
juce::Font fittingFont (const juce::String& text, float width, std::initializer_list<float> heights, juce::Font (*make) (float));

/** A rounded outline inside r, on the pixel centres of its edge. */
void strokeOutline (juce::Graphics& g, const juce::Rectangle<int>& r, float corner, float thickness);

/** A section's heading band: its caption in title case between two rules. The title is centred
    in `titleRoom` (the band less what shares it), cut with an ellipsis when it does not fit. */
void drawSectionHeader (juce::Graphics& g, juce::Rectangle<int> band, const juce::String& caption,
                        std::optional<juce::Rectangle<int>> titleRoom = {});

/** A section's glass panel over area with its heading band at the top; nothing for an empty area. */
void sectionPanel (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& caption,
                   std::optional<juce::Rectangle<int>> titleRoom = {});
} // namespace SectionPaint
