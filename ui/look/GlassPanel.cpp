/*
 * Paints panels with a vertical gradient, an optional tiled texture and edge lines, and finds text
 * colours that stay readable on them. The painting in fillGlassPanel and the shade arithmetic in
 * glassPanelColourAt use the same factors, so a change to one must be made in the other or text is
 * judged against a shade that is not painted. Text placed in a panel becomes a band of height
 * shares, the band a set of shades, and the colour is tested against those. The look variables are
 * read afresh on each call, while the textures are built once and band answers are kept per
 * thread.
 */
#include "ui/look/GlassPanel.h"

#include "ui/look/LookVariables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// A 48-bit linear congruential generator with a fixed seed, so the brushed
// texture is the same in every run and on every machine.
struct TextureRandom
{
    // The whole texture follows from this start value and from the order of the draws, so an added
    // or dropped call to next() changes every pixel after it.
    juce::uint64 state = 1953;

    double next()
    {
        // The product may overflow 64 bits harmlessly: unsigned arithmetic wraps, and the low 48
        // bits kept by the mask are still exact.
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        const auto bits = (juce::uint32) (state >> 16);
        // Dropping the low 16 of 48 bits leaves 32, so dividing by 2^32 gives a value from 0 to
        // just under 1, capped at 0.9999999.
        return std::min ((double) bits / 4294967296.0, 0.9999999);
    }
};

juce::Image buildBrushed()
{
    juce::Image image (juce::Image::ARGB, 256, 64, true);
    TextureRandom random;
    for (int y = 0; y < 64; ++y)
    {
        // One draw for the whole row, between -1 and 1, outweighs the draw for each pixel, which
        // makes the streaks horizontal.
        const auto row = (random.next() - 0.5) * 2.0;
        for (int x = 0; x < 256; ++x)
        {
            // The sign picks white or black and the size gives the opacity, at most about 0.1. A
            // row value of 0.5 and a pixel draw of 0.75 give 0.4 + 0.1 = 0.5, so white at 0.05.
            const auto c = 0.8 * row + 0.4 * (random.next() - 0.5);
            const auto base = c > 0.0 ? juce::Colours::white : juce::Colours::black;
            image.setPixelAt (x, y, base.withAlpha (alphaByte (std::abs (c) * 0.1)));
        }
    }
    return image;
}

juce::Image buildWeave()
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            // Top-left and bottom-right blocks rise to the right, the other two downwards.
            const bool risesRight = (x < 4) == (y < 4);
            // Each 4 x 4 block is a ramp over levels 0 to 3, with opacities of about 0.02, 0.043,
            // 0.067 and 0.09.
            const auto level = risesRight ? x % 4 : y % 4;
            image.setPixelAt (x, y, juce::Colours::white.withAlpha (alphaByte (level / 3.0 * 0.07 + 0.02)));
        }
    }
    return image;
}

} // namespace

const juce::Image& makeBrushedTexture()
{
    // Built on the first call and kept for the whole run. That works because the image holds only
    // white and black at fixed opacities and so depends on no look variable; the weave is kept in
    // the same way.
    static const juce::Image image = buildBrushed();
    return image;
}

const juce::Image& makeWeaveTexture()
{
    static const juce::Image image = buildWeave();
    return image;
}

// Gives the same colour as glassPanelColourAt (0), sheen included. A gradient setting above 100
// counts as 100, and zero or less leaves the plain section colour.
juce::Colour glassPanelTopColour()
{
    const juce::Colour section (sectionBg);
    const auto t = std::min (panelGradient, 100) / 100.0;
    auto top = t > 0.0 ? section.brighter ((float) (0.3 * t)) : section;
    if (panelTexture == 1)
        top = top.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 26));
    return top;
}

// Needs no sheen, which has faded out well above the bottom edge.
juce::Colour glassPanelBottomColour()
{
    const juce::Colour section (sectionBg);
    const auto t = std::min (panelGradient, 100) / 100.0;
    return t > 0.0 ? section.darker ((float) (0.36 * t)) : section;
}

// Tests against the top, plain and bottom colours of a whole panel, for text whose height is not
// known. The streaks of a texture are not counted here, as they are in readableOnGlassBand.
juce::Colour readableOnGlass (juce::Colour colour, double minRatio)
{
    // Each step only moves the colour away from its background; a second pass settles a panel
    // whose ends lie on either side of the middle grey.
    const juce::Colour backgrounds[] = { glassPanelTopColour(), juce::Colour (sectionBg), glassPanelBottomColour() };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto background : backgrounds)
            colour = readableOn (colour, background, minRatio);
    return colour;
}

juce::Colour glassPanelColourAt (float share)
{
    // A share that is NaN or infinite is taken as the top; others are clamped to the panel.
    const auto s = std::isfinite (share) ? juce::jlimit (0.0f, 1.0f, share) : 0.0f;
    const juce::Colour section (sectionBg);
    const auto t = std::min (panelGradient, 100) / 100.0;
    auto colour = t > 0.0 ? section.brighter ((float) (0.3 * t)).interpolatedWith (section.darker ((float) (0.36 * t)), s) : section;
    // The brushed texture's sheen: white at 26 fading out by 45 % of the height.
    if (panelTexture == 1 && s < 0.45f)
        colour = colour.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (26.0f * (1.0f - s / 0.45f))));
    return colour;
}

namespace
{
// What readableOnGlassBand last answered, by everything the answer is made from: meters and
// strips ask the same question on every repaint, 30 times a second.
struct BandAnswer
{
    juce::uint32 colour = 0, section = 0;
    double minRatio = 0.0;
    float top = 0.0f, bottom = 0.0f;
    int gradient = 0, texture = 0;
    juce::uint32 answer = 0;
    bool used = false;

    bool answers (juce::uint32 c, double ratio, float t, float b) const noexcept
    {
        // Comparing the look variables as well makes a kept answer lapse by itself when the look
        // changes, with no clearing needed. Any further variable that bandShades comes to use must
        // be added here; panelDepth is absent because the shades do not depend on it.
        return used && colour == c && minRatio == ratio && top == t && bottom == b && section == sectionBg && gradient == panelGradient
               && texture == panelTexture;
    }
};

constexpr size_t bandAnswerSlots = 64;

// Leaves out the look variables: after a change of look the same question lands in the same slot
// and overwrites the outdated answer. Equal slots prove nothing, so BandAnswer::answers still
// compares the full values.
size_t bandAnswerSlot (juce::uint32 colour, double minRatio, float top, float bottom) noexcept
{
    auto h = (std::uint64_t) colour * 0x9e3779b97f4a7c15ull;
    h ^= std::bit_cast<std::uint64_t> (minRatio);
    h = (h ^ std::bit_cast<std::uint32_t> (top)) * 0xff51afd7ed558ccdull;
    h = (h ^ ((std::uint64_t) std::bit_cast<std::uint32_t> (bottom) << 32)) * 0xc4ceb9fe1a85ec53ull;
    // The shift leaves the top 6 bits, 0 to 63, which just covers the 64 slots; a larger table
    // would have slots that are never reached.
    return (size_t) (h >> 58) % bandAnswerSlots;
}

std::vector<juce::Colour> bandShades (float top, float bottom)
{
    std::vector<juce::Colour> backgrounds;
    // Samples both ends and the middle: a band from 0.2 to 0.6 is tested at 0.2, 0.4 and 0.6. That
    // makes three shades, or nine with a texture.
    for (const auto share : { top, (top + bottom) / 2.0f, bottom })
    {
        const auto shade = glassPanelColourAt (share);
        backgrounds.push_back (shade);
        // A texture's streaks lighten and darken the shading a little, row by row.
        if (panelTexture == 1 || panelTexture == 2)
            for (const auto streak : { juce::Colours::white, juce::Colours::black })
                backgrounds.push_back (shade.overlaidWith (streak.withAlpha ((juce::uint8) 12)));
    }
    return backgrounds;
}

juce::Colour workOutReadableOnGlassBand (juce::Colour colour, double minRatio, float top, float bottom)
{
    // The band's own shading may hold no colour at the ratio: then the one that comes nearest.
    return readableOnAll (colour, bandShades (top, bottom), minRatio);
}

std::pair<float, float> sharesOf (juce::Rectangle<int> panelArea, juce::Rectangle<int> textArea)
{
    // The minimum of 1 avoids a division by zero for an empty panel. In a panel at y 100 with
    // height 50, text from 110 to 130 gives the shares 0.2 and 0.6.
    const auto height = (float) std::max (1, panelArea.getHeight());
    return { (float) (textArea.getY() - panelArea.getY()) / height, (float) (textArea.getBottom() - panelArea.getY()) / height };
}
} // namespace

juce::Colour readableOnGlassBand (juce::Colour colour, double minRatio, float topShare, float bottomShare)
{
    // Sorted, so that shares given in either order find the same kept answer.
    const auto top = std::min (topShare, bottomShare), bottom = std::max (topShare, bottomShare);
    // NaN shares and ratios are never kept: they compare unequal to themselves.
    thread_local std::array<BandAnswer, bandAnswerSlots> answers;
    const auto argb = colour.getARGB();
    // Each slot holds one answer, so two questions that share a slot replace each other, which
    // costs time but not correctness. Being thread_local, the table needs no lock.
    auto& kept = answers[bandAnswerSlot (argb, minRatio, top, bottom)];
    if (kept.answers (argb, minRatio, top, bottom))
        return juce::Colour (kept.answer);
    const auto answer = workOutReadableOnGlassBand (colour, minRatio, top, bottom);
    // The values follow the field order of BandAnswer; swapping two of the same type would still
    // compile and store a wrong key.
    kept = { argb, sectionBg, minRatio, top, bottom, panelGradient, panelTexture, answer.getARGB(), true };
    return answer;
}

juce::Colour readableOnGlassIn (juce::Colour colour, double minRatio, juce::Rectangle<int> panelArea, juce::Rectangle<int> textArea)
{
    const auto [top, bottom] = sharesOf (panelArea, textArea);
    return readableOnGlassBand (colour, minRatio, top, bottom);
}

double leastContrastOnGlassIn (juce::Colour colour, juce::Rectangle<int> panelArea, juce::Rectangle<int> textArea)
{
    const auto [top, bottom] = sharesOf (panelArea, textArea);
    // Also the upper limit of the answer; each shade of the band can only lower it. Nothing is
    // kept between calls here.
    auto least = 21.0;
    for (const auto shade : bandShades (std::min (top, bottom), std::max (top, bottom)))
        least = std::min (least, colourContrast (colour, shade));
    return least;
}

void fillGlassPanel (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize)
{
    const auto bounds = area.toFloat();
    const auto depth = std::min (panelDepth, 100);
    const auto gradient = std::min (panelGradient, 100);

    juce::Path outline;
    // Over a strip area darker than 0.07 the corners are square and cornerSize is ignored.
    if (perceivedBrightness (juce::Colour (stripAreaBg)) >= 0.07f)
        outline.addRoundedRectangle (bounds, cornerSize);
    else
        outline.addRectangle (bounds);

    const juce::Colour section (sectionBg);
    const auto t = gradient / 100.0;
    if (t > 0.0)
        g.setGradientFill (juce::ColourGradient (section.brighter ((float) (0.3 * t)), bounds.getX(), bounds.getY(), section.darker ((float) (0.36 * t)), bounds.getX(), bounds.getBottom(), false));
    else
        g.setColour (section);
    g.fillPath (outline);

    if (panelTexture == 1 || panelTexture == 2)
    {
        const auto& texture = panelTexture == 1 ? makeBrushedTexture() : makeWeaveTexture();
        // Restores the clip at the end of the block, so the edge lines below set their own.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        // Tiles start at the panel's own corner, so the pattern moves with the panel.
        g.setTiledImageFill (texture, area.getX(), area.getY(), 1.0f);
        g.fillPath (outline);
        if (panelTexture == 1)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 26), bounds.getX(), bounds.getY(), juce::Colours::white.withAlpha ((juce::uint8) 0), bounds.getX(), bounds.getY() + bounds.getHeight() * 0.45f, false));
            g.fillPath (outline);
        }
    }

    const auto d = depth / 100.0;
    if (d > 0.0)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Without this clip the straight edge lines would stick out past rounded corners.
        g.reduceClipRegion (outline);
        g.setColour (juce::Colours::white.withAlpha (alphaByte (d * 0.11)));
        g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getY(), bounds.getWidth(), 1.0f));
        g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getY(), 1.0f, bounds.getHeight()));
        // Light lines on the top and left, then dark ones on the bottom and right. At a depth of
        // 50 the opacities are 0.055 and 0.2.
        g.setColour (juce::Colours::black.withAlpha (alphaByte (d * 0.4)));
        g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f));
        g.fillRect (juce::Rectangle<float> (bounds.getRight() - 1.0f, bounds.getY(), 1.0f, bounds.getHeight()));
    }
}
