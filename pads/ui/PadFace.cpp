#include "pads/ui/PadFace.h"

#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

juce::Colour padLightened (juce::Colour c, float keep)
{
    const auto channel = [keep] (juce::uint8 v)
    { return (juce::uint8) (int) (255.0f - keep * (255.0f - (float) v)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

PadFace::PadFace (juce::Colour colour, bool sounding, float width, float height)
    : body (sounding ? padLightened (colour, 0.8f) : colour),
      rect (1.5f, sounding ? 3.0f : 1.5f, std::max (width - 3.0f, 0.0f), std::max (height - 3.0f, 0.0f)),
      top (body.interpolatedWith (juce::Colours::white, 0.06f)),
      bottom (body.interpolatedWith (juce::Colours::black, 0.30f)),
      glossAlpha ((float) (sounding ? 0x29 : 0x38) / 255.0f),
      shadeAlpha ((float) (sounding ? 0x33 : 0x59) / 255.0f)
{
}

juce::Point<float> PadFace::glossCentre() const
{
    return { rect.getX() + 0.5f * rect.getWidth(), rect.getY() + 0.28f * rect.getHeight() };
}

juce::Point<float> PadFace::glossEdge() const
{
    return { rect.getX() + 0.5f * rect.getWidth(), rect.getY() + 0.95f * rect.getHeight() };
}

juce::Colour PadFace::colourAt (juce::Point<float> point) const
{
    // The layers in the order PadCell paints them: the body's vertical gradient, the radial
    // gloss (its alpha falling linearly to nothing at the edge), the shade along the bottom.
    const float down = rect.getHeight() > 0.0f ? std::clamp ((point.y - rect.getY()) / rect.getHeight(), 0.0f, 1.0f) : 0.0f;
    auto colour = top.interpolatedWith (bottom, down);
    const float radius = glossCentre().getDistanceFrom (glossEdge());
    if (radius > 0.0f)
        colour = colour.interpolatedWith (juce::Colours::white, glossAlpha * (1.0f - std::min (point.getDistanceFrom (glossCentre()) / radius, 1.0f)));
    const float intoShade = std::clamp ((point.y - (rect.getBottom() - shadeHeight)) / shadeHeight, 0.0f, 1.0f);
    return colour.interpolatedWith (juce::Colours::black, shadeAlpha * intoShade);
}

juce::Colour PadFace::meanOver (juce::Rectangle<float> area) const
{
    // A sample about every two pixels, at the centres of the cells of a grid over the area.
    const int columns = std::clamp ((int) std::ceil (area.getWidth() / 2.0f), 1, 64);
    const int rows = std::clamp ((int) std::ceil (area.getHeight() / 2.0f), 1, 64);
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const auto c = colourAt ({ area.getX() + area.getWidth() * ((float) x + 0.5f) / (float) columns,
                                       area.getY() + area.getHeight() * ((float) y + 0.5f) / (float) rows });
            r += c.getFloatRed();
            g += c.getFloatGreen();
            b += c.getFloatBlue();
        }
    const auto n = (float) (columns * rows);
    return juce::Colour::fromFloatRGBA (r / n, g / n, b / n, 1.0f);
}

PadTextPaint padTextPaint (const PadFace& face, std::span<const juce::Rectangle<float>> lines, std::span<const juce::Colour> candidates)
{
    jassert (! candidates.empty());
    // The face is modelled, not read (its model stands within about 1 % of the painted face
    // where texts lie): a text is left on the face a little above the ratio, and a plate aims a
    // little further, the plate's edge being soft.
    const double enough = bodyTextContrast + 0.1, aim = bodyTextContrast + 0.2;
    std::vector<juce::Colour> grounds;
    juce::Rectangle<float> all;
    for (const auto& line : lines)
    {
        grounds.push_back (face.meanOver (line));
        all = all.isEmpty() ? line : all.getUnion (line);
    }
    const auto worst = [&grounds] (juce::Colour text)
    {
        auto least = 21.0;
        for (const auto ground : grounds)
            least = std::min (least, colourContrast (text, ground));
        return least;
    };
    const auto best = *std::max_element (candidates.begin(), candidates.end(), [&] (juce::Colour a, juce::Colour b)
                                         { return worst (a) < worst (b); });
    if (worst (best) >= enough)
        return { best, std::nullopt };

    const auto ground = face.meanOver (all);
    PadTextPaint chosen { candidates.front(), std::nullopt };
    double leastChange = 0.0;
    for (const auto text : candidates)
    {
        const auto plate = readableOn (ground, text, aim).withAlpha ((juce::uint8) 0xff);
        const auto change = colourContrast (plate, ground);
        if (! chosen.plate.has_value() || change < leastChange)
        {
            chosen = { text, plate };
            leastChange = change;
        }
    }
    return chosen;
}

juce::Rectangle<float> padTextPlateArea (std::span<const juce::Rectangle<float>> lines)
{
    juce::Rectangle<float> all;
    for (const auto& line : lines)
        all = all.isEmpty() ? line : all.getUnion (line);
    // Past the glyphs' boxes, so that their ink's soft edges, and a shadow drawn a pixel lower,
    // lie wholly on the plate.
    return all.withTrimmedTop (-3.0f).withTrimmedBottom (-4.0f).expanded (4.0f, 0.0f);
}

std::vector<juce::Rectangle<float>> padTextLines (juce::GlyphArrangement& glyphs)
{
    std::vector<juce::Rectangle<float>> lines;
    float baseline = 0.0f;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const auto box = glyph.getBounds();
        if (lines.empty() || std::abs (glyph.getBaselineY() - baseline) > 0.5f)
        {
            lines.push_back (box);
            baseline = glyph.getBaselineY();
        }
        else
            lines.back() = lines.back().getUnion (box);
    }
    return lines;
}
