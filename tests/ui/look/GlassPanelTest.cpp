#include "ui/look/GlassPanel.h"
#include "ui/look/Themes.h"

#include "tests/ui/look/LookFixture.h"

#include <thread>

namespace
{
// FNV-1a over the texture's pixels (ARGB, unpremultiplied), row by row.
juce::uint64 pixelHash (const juce::Image& image)
{
    juce::uint64 h = 1469598103934665603ull;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto argb = image.getPixelAt (x, y).getARGB();
            for (int i = 0; i < 4; ++i, argb >>= 8)
                h = (h ^ (argb & 0xFFu)) * 1099511628211ull;
        }
    return h;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

juce::Image panel (juce::Rectangle<int> area, float corner = 7.0f, int w = 80, int h = 40)
{
    return LookFixture::paint (w, h, [&] (juce::Graphics& g)
                               { fillGlassPanel (g, area, corner); });
}

/** The mean colour of a row of a picture between two columns (a texture's streaks average out). */
juce::Colour rowMean (const juce::Image& image, int y, int x0, int x1)
{
    double r = 0, g = 0, b = 0;
    for (int x = x0; x < x1; ++x)
    {
        const auto p = image.getPixelAt (x, y);
        r += p.getFloatRed();
        g += p.getFloatGreen();
        b += p.getFloatBlue();
    }
    const auto n = (double) std::max (1, x1 - x0);
    return juce::Colour::fromFloatRGBA ((float) (r / n), (float) (g / n), (float) (b / n), 1.0f);
}
} // namespace

TEST_F (LookFixture, flatPanelIsPlainSectionColourAndCornersFollowTheMixerArea)
{
    panelGradient = 0;
    panelDepth = 0;
    panelTexture = 0;
    sectionBg = 0xFF336699u;

    struct Case
    {
        juce::uint32 stripArea;
        bool rounded;
    };
    for (const auto& c : { Case { 0xFF101010u, false }, Case { 0xFF121A30u, true }, Case { 0xFF3F3F44u, true } })
    {
        stripAreaBg = c.stripArea;
        const auto image = panel ({ 0, 0, 80, 40 }, 9.0f);
        EXPECT_EQ (argb (image, 40, 20), 0xFF336699u);
        // The far corner: covered by a square panel (edge antialiasing aside), empty on a rounded one.
        EXPECT_EQ (image.getPixelAt (79, 39).getAlpha() > 0xF0, ! c.rounded) << std::hex << c.stripArea;
        if (c.rounded)
        {
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        }
    }
}

TEST_F (LookFixture, gradientRunsFromBrighterToDarkerSection)
{
    panelGradient = 100;
    panelDepth = 0;
    stripAreaBg = 0xFF101010u; // square corners, so edge pixels are the gradient itself
    sectionBg = 0xFF505050u;
    const auto image = panel ({ 0, 0, 40, 100 }, 7.0f, 40, 100);
    const juce::Colour section (sectionBg);
    EXPECT_TRUE (near (image.getPixelAt (20, 0), section.brighter (0.3f), 3));
    EXPECT_TRUE (near (image.getPixelAt (20, 99), section.darker (0.36f), 3));
}

TEST_F (LookFixture, depthLightsTheTopAndLeftAndShadesTheBottomAndRight)
{
    panelGradient = 0;
    panelDepth = 100;
    stripAreaBg = 0xFF101010u;
    sectionBg = 0xFF404040u;
    const auto image = panel ({ 0, 0, 60, 30 });
    const juce::Colour section (sectionBg);
    const auto light = section.overlaidWith (juce::Colours::white.withAlpha (alphaByte (0.11)));
    const auto shade = section.overlaidWith (juce::Colours::black.withAlpha (alphaByte (0.4)));
    EXPECT_TRUE (near (image.getPixelAt (30, 0), light));
    EXPECT_TRUE (near (image.getPixelAt (0, 15), light));
    EXPECT_TRUE (near (image.getPixelAt (30, 29), shade));
    EXPECT_TRUE (near (image.getPixelAt (59, 15), shade));
    EXPECT_EQ (argb (image, 30, 15), 0xFF404040u);
}

TEST (GlassTextures, brushedMatchesItsGoldenHashAndWeaveItsTable)
{
    const auto& brushed = makeBrushedTexture();
    ASSERT_EQ (brushed.getWidth(), 256);
    ASSERT_EQ (brushed.getHeight(), 64);
    EXPECT_EQ (&brushed, &makeBrushedTexture()); // built once
    // The generator is fixed (seed 1953), so the texture is the same everywhere; regenerate this
    // value only when the texture is meant to change.
    EXPECT_EQ (pixelHash (brushed), 8166643462211778504ull);

    // The first pixel by hand: one draw for row 0, then one for pixel (0, 0).
    juce::uint64 state = 1953;
    const auto draw = [&state]
    {
        state = (state * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        return (double) (juce::uint32) (state >> 16) / 4294967296.0;
    };
    const auto row = (draw() - 0.5) * 2.0;
    const auto c = 0.8 * row + 0.4 * (draw() - 0.5);
    EXPECT_EQ (brushed.getPixelAt (0, 0).getAlpha(), alphaByte (std::abs (c) * 0.1));
    EXPECT_EQ (brushed.getPixelAt (0, 0).getRed(), c > 0.0 ? 255 : 0);

    const int levels[8][8] = {
        { 0, 1, 2, 3, 0, 0, 0, 0 },
        { 0, 1, 2, 3, 1, 1, 1, 1 },
        { 0, 1, 2, 3, 2, 2, 2, 2 },
        { 0, 1, 2, 3, 3, 3, 3, 3 },
        { 0, 0, 0, 0, 0, 1, 2, 3 },
        { 1, 1, 1, 1, 0, 1, 2, 3 },
        { 2, 2, 2, 2, 0, 1, 2, 3 },
        { 3, 3, 3, 3, 0, 1, 2, 3 },
    };
    const auto& weave = makeWeaveTexture();
    ASSERT_EQ (weave.getWidth(), 8);
    ASSERT_EQ (weave.getHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const auto p = weave.getPixelAt (x, y);
            EXPECT_EQ (p.getAlpha(), alphaByte (levels[y][x] / 3.0 * 0.07 + 0.02)) << x << "," << y;
            EXPECT_EQ (p.getRed(), 255);
        }
}

TEST_F (LookFixture, textureTilesFromTheAreasTopLeftCorner)
{
    panelGradient = 0;
    panelDepth = 0;
    panelTexture = 2;
    stripAreaBg = 0xFF101010u;
    sectionBg = 0xFF202020u;
    const juce::Colour section (sectionBg);
    const auto image = panel ({ 3, 5, 40, 30 });
    const auto& weave = makeWeaveTexture();
    for (const auto& [tx, ty] : { std::pair { 0, 0 }, std::pair { 3, 1 }, std::pair { 9, 2 }, std::pair { 14, 13 } })
        EXPECT_TRUE (near (image.getPixelAt (3 + tx, 5 + ty), section.overlaidWith (weave.getPixelAt (tx % 8, ty % 8)))) << tx << "," << ty;

    // The brushed texture adds the top sheen: the top row is brighter than the texture alone.
    panelTexture = 1;
    const auto brushed = panel ({ 0, 0, 40, 30 });
    const auto alone = section.overlaidWith (makeBrushedTexture().getPixelAt (10, 0));
    EXPECT_GT (brushed.getPixelAt (10, 0).getBrightness(), alone.getBrightness());
}

TEST_F (LookFixture, aTextKeptReadableOnItsBandOfThePanelReadsOnWhatIsPaintedThere)
{
    // On a mid-grey panel (Titanium's sections) no colour reads at 4.5:1 on both the top and the
    // bottom, so the texts kept readable on the whole panel came out a grey that read nowhere
    // (2.6-2.9:1). The shading the helpers see is the one the panel paints, sheen included,
    // and a text kept readable on its band reads on the pixels of that band.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    constexpr int w = 120, h = 200;
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        const auto image = panel ({ 0, 0, w, h }, 0.0f, w, h);
        for (const float share : { 0.05f, 0.25f, 0.5f, 0.75f, 0.95f })
        {
            const auto painted = rowMean (image, (int) (share * (float) h), 4, w - 4), model = glassPanelColourAt (share);
            // A texture's streaks move a row's mean a few levels either way.
            EXPECT_TRUE (near (painted, model, panelTexture == 0 ? 3 : 8)) << theme.name << " at " << share << ": " << painted.toString() << " painted, " << model.toString();
        }
        // Bands of a text line's height: the top, the middle and the bottom of a card.
        for (const float top : { 0.02f, 0.45f, 0.9f })
        {
            const float bottom = top + 0.08f;
            const auto worstOnPainted = [&] (juce::Colour c)
            {
                auto least = 21.0;
                for (int y = (int) (top * (float) h); y <= (int) (bottom * (float) h); ++y)
                    least = std::min (least, colourContrast (c, rowMean (image, y, 4, w - 4)));
                return least;
            };
            // Where no colour reaches the ratio on those pixels, as near as black or white come.
            const auto reachable = std::min (bodyTextContrast, std::max (worstOnPainted (juce::Colours::white), worstOnPainted (juce::Colours::black)));
            for (const auto colour : { textNormal, textDim, textBright })
            {
                const auto text = readableOnGlassBand (juce::Colour (colour), bodyTextContrast, top, bottom);
                EXPECT_GE (worstOnPainted (text), reachable - 0.1) << theme.name << ", band at " << top << ": " << text.toString();
            }
        }
    }
}

TEST_F (LookFixture, aBandsReadableColourFollowsTheLookItIsAskedIn)
{
    // The answers are kept between repaints; a theme switched in between must not get the last
    // theme's answer. Each is compared with the one a thread that never asked before works out.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    const auto fresh = [] (juce::Colour colour, float top, float bottom)
    {
        juce::Colour answer;
        std::thread ([&]
                     { answer = readableOnGlassBand (colour, bodyTextContrast, top, bottom); })
            .join();
        return answer;
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& theme : themes)
        {
            applyThemeLook (theme.values);
            for (const auto colour : { textNormal, textDim, juce::uint32 (0xffff2a2a) })
                for (const float top : { -0.1f, 0.0f, 0.45f })
                {
                    const auto kept = readableOnGlassBand (juce::Colour (colour), bodyTextContrast, top, top + 0.1f);
                    EXPECT_EQ (kept, fresh (juce::Colour (colour), top, top + 0.1f)) << theme.name << " round " << round << " at " << top;
                }
        }
}
