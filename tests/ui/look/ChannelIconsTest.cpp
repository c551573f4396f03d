/*
 * Checks the channel icon tables, the SVG drawings behind them, the drawable cache and the optical
 * fit. The table tests call plain lookup functions by id, while the LookFixture tests turn ids
 * into drawables through svgIcon and judge the rendered pixels. Pixel checks go through inkBox,
 * which reports the drawn area in quarter units of the 24-unit icon grid, so the full grid is 96 x
 * 96. Ids run from 1 to numChannelIcons, and ids outside that range must give neutral results
 * instead of failing.
 */
#include "ui/look/ChannelIcons.h"
#include "ui/look/ChannelIconDrawables.h"

#include "tests/ui/look/LookFixture.h"

#include <set>

namespace
{
// Wraps a shape in the same 24-unit grid with a white 1.5-wide stroke and no fill, so a test can
// measure a shape whose size it knows. The result is null when the body makes the XML malformed,
// so callers check it before use.
std::unique_ptr<juce::Drawable> drawableFromSvg (const juce::String& body)
{
    auto xml = juce::XmlDocument::parse ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                         "<g fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"1.5\">"
                                         + body + "</g></svg>");
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

/** The box of pixels with alpha above zero, of the icon drawn 4x with a 12 px margin around the
    24 x 24 grid; an empty rectangle when nothing is drawn. */
juce::Rectangle<int> inkBox (const juce::Drawable& drawable)
{
    // The 12 px margin equals 3 grid units on each side, which lets ink that spills over the grid
    // show up instead of being cut off at the image edge.
    constexpr int scale = 4, margin = 12;
    juce::Image image (juce::Image::ARGB, 24 * scale + 2 * margin, 24 * scale + 2 * margin, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so the drawing is finished
        // by then.
        juce::Graphics g (image);
        drawable.draw (g, 1.0f, juce::AffineTransform::scale ((float) scale).translated ((float) margin, (float) margin));
    }
    // The limits start inverted, so the first inked pixel sets all four. They change together,
    // which is why testing right alone is enough to detect an empty image. Faint pixels with alpha
    // 8 or less do not count as ink.
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 8)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    if (right < 0)
        return {};
    // Coordinates are relative to the grid corner, so ink left of or above the grid gives a
    // negative position. The limits are inclusive, hence the + 1: a single pixel at (12, 12) gives
    // { 0, 0, 1, 1 }.
    return { left - margin, top - margin, right - left + 1, bottom - top + 1 };
}
} // namespace

TEST (ChannelIconTables, categoriesHoldTheirIconsAndEveryIconHasOne)
{
    // One count per category, in table order. They add up to 234, so adding an icon or moving one
    // to another category means changing this row too.
    const int expected[numIconCategories] = { 8, 4, 9, 20, 4, 10, 8, 14, 5, 6, 4, 13, 11, 9, 8, 8, 10, 10, 0, 73 };
    int counts[numIconCategories] = {};
    for (int id = 1; id <= numChannelIcons; ++id)
    {
        const auto category = iconSearchTable[(size_t) id].category;
        // This must be an ASSERT, because the category indexes counts on the next line and a bad
        // value would write outside the array.
        ASSERT_TRUE (category >= 0 && category < numIconCategories) << id;
        ++counts[category];
        EXPECT_FALSE (channelIconName (id).isEmpty()) << id;
    }
    for (int c = 0; c < numIconCategories; ++c)
        EXPECT_EQ (counts[c], expected[c]) << iconCategoryNames[(size_t) c];

    EXPECT_STREQ (iconCategoryNames.front(), "Vocal - solo");
    EXPECT_STREQ (iconCategoryNames[otherIconCategory], "Other");
    EXPECT_STREQ (iconCategoryNames.back(), "Line icons");
    EXPECT_EQ (iconSearchTable[0].category, -1);
    EXPECT_STREQ (iconSearchTable[0].keywords, "");
}

TEST (ChannelIconTables, namesCategoriesAndKeywordsOfSampleIcons)
{
    struct Case
    {
        int id;
        const char* name;
        int category;
        const char* keyword;
    };
    // Ids 0, -1 and 235 lie just outside the set and fall back to "None". Names are not unique: 5
    // and 88 are both "Kick" but sit in categories 19 and 2, so an icon has to be identified by
    // its id.
    const Case cases[] = {
        { 0, "None", otherIconCategory, "" },
        { -1, "None", otherIconCategory, "" },
        { 235, "None", otherIconCategory, "" },
        { 234, "EQ", 17, "equalizer" },
        { 219, "Screen", 16, "monitor" },
        { 71, "Monitor", 19, "foldback" },
        { 8, "Speaker", 16, "loudspeaker" },
        { 9, "Headphones", 16, "cans" },
        { 75, "Harp", 8, "harp" },
        { 76, "Podium Mic", 0, "announcer" },
        { 77, "Wireless Mic", 0, "handheld" },
        { 5, "Kick", 19, "kick" },
        { 88, "Kick", 2, "kick" },
        { 174, "Delay 1/4", 11, "quarter" },
        { 86, "Choir 2", 1, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (channelIconName (c.id), c.name) << c.id;
        EXPECT_EQ (channelIconCategory (c.id), c.category) << c.id;
        EXPECT_TRUE (channelIconSearchText (c.id).contains (c.keyword)) << c.id;
    }
    // The search text is name, keywords and category name joined by spaces. Icon 86 has no
    // keywords, so both separators remain and leave a double space.
    EXPECT_EQ (channelIconSearchText (219), "Screen monitor screen display Devices");
    EXPECT_EQ (channelIconSearchText (86), "Choir 2  Vocal - group and choir");
    EXPECT_EQ (channelIconSearchText (0), "");
    EXPECT_STREQ (channelIconDrawing (0), "");
    EXPECT_STREQ (channelIconDrawing (-5), "");
    EXPECT_STREQ (channelIconDrawing (300), "");
}

TEST_F (LookFixture, everyDrawingIsItsOwnAndDrawsInsideTheGrid)
{
    std::set<std::string> texts;
    for (int id = 1; id <= numChannelIcons; ++id)
    {
        // insert reports false when the same text is already in the set, which catches two ids
        // that were given one drawing.
        EXPECT_TRUE (texts.insert (channelIconDrawing (id)).second) << "drawing of " << id << " is shared";
        auto* drawable = svgIcon (id, 0xFFFFFFFFu);
        ASSERT_NE (drawable, nullptr) << id;
        const auto ink = inkBox (*drawable);
        EXPECT_FALSE (ink.isEmpty()) << id << " " << channelIconName (id);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 96, 96).contains (ink)) << id << " " << channelIconName (id) << " ink " << ink.toString();
    }
}

TEST_F (LookFixture, mirroredTwinsAreTheirLeftDrawingFlipped)
{
    // Each pair is { right, left }, where the right one is derived from the left one's drawing.
    const std::pair<int, int> twins[] = { { 73, 64 }, { 74, 38 }, { 138, 137 } };
    for (const auto& [right, left] : twins)
    {
        // The wrapper maps x to 24 - x, so a point at 10 lands on 14 and the grid maps onto
        // itself.
        EXPECT_EQ (juce::String (channelIconDrawing (right)),
                   "<g transform=\"translate(24 0) scale(-1 1)\">" + juce::String (channelIconDrawing (left)) + "</g>");
        const auto a = inkBox (*svgIcon (right, 0xFFFFFFFFu));
        const auto b = inkBox (*svgIcon (left, 0xFFFFFFFFu));
        // Mirrored centres add up to 96: ink over columns 8 to 39 has its centre at 24, and its
        // mirror over 56 to 87 has it at 72. The tolerance absorbs integer halving and edge
        // smoothing.
        EXPECT_NEAR (a.getCentreX(), 96 - b.getCentreX(), 2) << right;
        EXPECT_NEAR (a.getCentreY(), b.getCentreY(), 1) << right;
    }
}

TEST_F (LookFixture, svgIconIsCachedPerIndexAndColour)
{
    auto* red = svgIcon (201, 0xFFFF0000u);
    ASSERT_NE (red, nullptr);
    EXPECT_EQ (svgIcon (201, 0xFFFF0000u), red);
    // blue is drawn further down, after another lookup, so adding a cache entry must leave earlier
    // drawables alive.
    auto* blue = svgIcon (201, 0xFF0000FFu);
    EXPECT_NE (blue, red);
    // Alpha is left out of the drawing but still keys the cache.
    EXPECT_NE (svgIcon (201, 0x80FF0000u), red);

    // The outline is stroked and the solid details filled in the asked colour.
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    {
        juce::Graphics g (image);
        blue->draw (g, 1.0f, juce::AffineTransform::scale (4.0f));
    }
    int blueInk = 0, otherInk = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Smoothed edge pixels are partly transparent, so just the fully opaque ones are
            // judged for colour.
            if (p.getAlpha() == 255)
                (p.getBlue() == 255 && p.getRed() == 0 && p.getGreen() == 0 ? blueInk : otherInk)++;
        }
    EXPECT_GT (blueInk, 200);
    EXPECT_EQ (otherInk, 0);

    // An index outside the set gets the empty drawing, cached under its own value.
    auto* outside = svgIcon (300, 0xFFFFFFFFu);
    ASSERT_NE (outside, nullptr);
    EXPECT_EQ (svgIcon (300, 0xFFFFFFFFu), outside);
    EXPECT_TRUE (inkBox (*outside).isEmpty());
}

TEST_F (LookFixture, opticalFitEvensOutTheIcons)
{
    const auto none = iconOpticalFit (0);
    EXPECT_EQ (none.scale, 1.0f);
    EXPECT_EQ (none.offsetX, 0.0f);
    EXPECT_EQ (none.offsetY, 0.0f);
    EXPECT_EQ (iconOpticalFit (235).scale, 1.0f);

    for (int id = 1; id <= numChannelIcons; ++id)
    {
        const auto fit = iconOpticalFit (id);
        EXPECT_TRUE (fit.scale >= 0.7f && fit.scale <= 1.5f) << id << " " << fit.scale;
        EXPECT_LT (std::abs (fit.offsetX), 0.25f) << id;
        EXPECT_LT (std::abs (fit.offsetY), 0.25f) << id;
    }

    // With its stroke this square reaches from 0 to 24 on both axes, filling the grid, so the fit
    // has to shrink it.
    const auto full = drawableFromSvg ("<rect x=\"0.75\" y=\"0.75\" width=\"22.5\" height=\"22.5\"/>");
    // The centre (16, 8) is 4 units right of and 4 above the grid centre (12, 12). Offsets are
    // fractions of the grid, so about 0.167 and -0.167 are expected, negative y meaning up.
    const auto tiny = drawableFromSvg ("<circle cx=\"16\" cy=\"8\" r=\"2\"/>");
    ASSERT_TRUE (full != nullptr && tiny != nullptr);
    EXPECT_LT (measureIconFit (full.get()).scale, 1.0f);
    const auto small = measureIconFit (tiny.get());
    EXPECT_GT (small.scale, 1.0f);
    EXPECT_LE (small.scale, 1.5f);
    // Its ink sits right of and above the centre.
    EXPECT_NEAR (small.offsetX, 4.0f / 24.0f, 0.02f);
    EXPECT_NEAR (small.offsetY, -4.0f / 24.0f, 0.02f);
}
