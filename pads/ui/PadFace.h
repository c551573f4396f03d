#pragma once

// PadFace: the face of a loaded pad as PadCell paints it (the body's gradient
// in the pad's colour, a gloss, a shade along the bottom edge), the colour that
// face shows at any point, and the paint of a text laid on it: a near-white or
// near-black colour, over a plate of the pad's own hue where the face's shading
// leaves neither reading at the small-text contrast. Any thread.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <span>
#include <vector>

/** The colour taken towards white, keeping the share keep (0..1) of its distance from white. */
juce::Colour padLightened (juce::Colour colour, float keep);

struct PadFace
{
    /** The face of a pad of colour in a tile of width x height; a sounding pad is lit (its
        colour taken a fifth of the way to white) and pressed down by 1.5 pixels. */
    PadFace (juce::Colour colour, bool sounding, float width, float height);

    /** The lit or resting colour of the body. */
    juce::Colour body;
    /** Where the body lies in the tile. */
    juce::Rectangle<float> rect;
    /** The body's gradient, lighter at the top, deeper at the bottom. */
    juce::Colour top, bottom;
    /** The white gloss's alpha at its centre, and the black shade's at the bottom edge. */
    float glossAlpha, shadeAlpha;
    /** How far above the bottom edge the shade starts. */
    static constexpr float shadeHeight = 9.0f;

    juce::Point<float> glossCentre() const;
    juce::Point<float> glossEdge() const;

    /** The colour the face shows at point (of the tile), the corners aside. */
    juce::Colour colourAt (juce::Point<float> point) const;
    /** The mean of what the face shows over area (sampled on a grid). */
    juce::Colour meanOver (juce::Rectangle<float> area) const;
};

/** The colour of a text on a pad and the plate painted under it, if it needs one. */
struct PadTextPaint
{
    juce::Colour text;
    std::optional<juce::Colour> plate;
};

/** How a text whose lines lie over lines (their glyphs' boxes) is painted on face: the
    candidate reading best on the worst of its lines' grounds, where that reaches
    bodyTextContrast with a little to spare (a line's ground is an estimate of its mean); where
    no candidate does, the one whose plate changes the ground's colour least, with that plate:
    the ground's own hue moved the least step towards black or white that lets the text read. */
PadTextPaint padTextPaint (const PadFace& face, std::span<const juce::Rectangle<float>> lines, std::span<const juce::Colour> candidates);

/** The plate under a text over lines: their union, with room for the glyphs' ink around the
    boxes and for a shadow drawn a pixel below. */
juce::Rectangle<float> padTextPlateArea (std::span<const juce::Rectangle<float>> lines);

/** The boxes of each line of glyphs (grouped by baseline), each the union of its glyphs'
    advance boxes, ascent to descent. */
std::vector<juce::Rectangle<float>> padTextLines (juce::GlyphArrangement& glyphs);
