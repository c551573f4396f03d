// The round toggles, the send buttons, the sidechain chips and the glyph buttons, by the colours they paint.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "tests/ui/look/LookFixture.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/Themes.h"

namespace
{
juce::Colour centre (juce::Component& c)
{
    return StripFixture::render (c).getPixelAt (c.getWidth() / 2, 3);
}

juce::Colour divided (juce::uint32 argb, float f)
{
    const juce::Colour c (argb);
    return juce::Colour ((juce::uint8) (c.getRed() / f), (juce::uint8) (c.getGreen() / f), (juce::uint8) (c.getBlue() / f));
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

using Buttons = StripFixture;

TEST_F (Buttons, roundTogglesLightInTheirOwnColour)
{
    auto& s = make();
    auto& mute = StripControls::muteButton (s);
    mute.setSize (26, 26);
    EXPECT_EQ (centre (mute), divided (buttonBg, 1.15f)); // off: buttonBg darkened
    mute.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre (mute).getARGB(), muteRed);
    StripControls::armButton (s).setSize (26, 26);
    StripControls::armButton (s).setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centre (StripControls::armButton (s)).getARGB(), 0xffe5352bu);

    // A safe channel's mute button carries a blue ring.
    mute.getProperties().set ("safeMark", true);
    const auto ringed = StripFixture::render (mute);
    EXPECT_TRUE (near (ringed.getPixelAt (13, 1), juce::Colour (safeBlue), 40));
}

TEST_F (Buttons, roundToggleLettersReadAsSmallTextOnTheirKeysInEveryTheme)
{
    // Their letters are bold but small: 4.5:1 on the key, off and lit (the steel theme's off
    // keys stood at 3.6:1).
    auto& s = make();
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        for (auto* key : { &StripControls::muteButton (s), &StripControls::soloButton (s), &StripControls::armButton (s) })
            for (const bool lit : { false, true })
            {
                key->setSize (26, 26);
                key->setToggleState (lit, juce::dontSendNotification);
                const auto with = StripFixture::render (*key);
                const auto letter = key->getButtonText();
                key->setButtonText ({});
                const auto without = StripFixture::render (*key);
                key->setButtonText (letter);
                EXPECT_GE (LookFixture::weakestUnderText (with, without), bodyTextContrast) << theme.name << ", " << letter << (lit ? " lit" : " off");
            }
    }
    themeDefaults.restore();
}

TEST_F (Buttons, sendButtonsShowMuteAndPrePost)
{
    auto& s = make();
    auto& mute = StripControls::sendMuteButton (s, 0);
    mute.setSize (18, 18);
    mute.setToggleState (true, juce::dontSendNotification);
    // Top of the gradient: muteRed / 1.2, lightened by 1.06.
    EXPECT_TRUE (near (StripFixture::render (mute).getPixelAt (3, 3), divided (muteRed, 1.2f), 12));
    auto& prePost = StripControls::sendPrePostButton (s, 0);
    prePost.setSize (30, 18);
    EXPECT_TRUE (near (StripFixture::render (prePost).getPixelAt (3, 3), juce::Colour (buttonBg), 12));
}

TEST_F (Buttons, aPlainClickAnnouncesTheNewState)
{
    auto& s = make();
    StripControls::muteButton (s).setToggleState (false, juce::dontSendNotification);
    StripControls::muteButton (s).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_FALSE (announced().empty());
    EXPECT_EQ (announced().back(), "Mute Audio 1 on"); // the title names the channel
}

TEST_F (Buttons, sectionMenusOpenAtTheKeyboardPointWhileTheMouseStaysPut)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    keyboardMenuPoint = { { 300.0f, 200.0f }, mouse, true };
    EXPECT_EQ (StripView::elementMenuPoint(), juce::Point<int> (300, 200));
    keyboardMenuPoint.mousePosition = mouse + juce::Point<float> (3.0f, 0.0f);
    EXPECT_EQ (StripView::elementMenuPoint(), mouse.roundToInt());
    keyboardMenuPoint = {};
}

namespace
{
/** The button's own painting in a state, on a transparent image. */
template <typename ButtonType>
juce::Image paintedIn (ButtonType& b, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    juce::Graphics g (image);
    b.paintButton (g, highlighted, down);
    return image;
}

/** Whether some pixel of the area is opaque and within the tolerance of the colour. */
bool holdsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255 && near (p, colour, tolerance))
                return true;
    return false;
}

/** The lightest opaque pixel of the area (its text's ink where the text is the light one). */
juce::Colour lightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour lightest (0xff000000);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255 && perceivedBrightness (p) > perceivedBrightness (lightest))
                lightest = p;
    return lightest;
}
} // namespace

TEST_F (Buttons, theSidechainChipLightsOrangeWithASourceAndStaysFaintWithout)
{
    auto& s = make();
    auto& chip = StripControls::hpfScChip (s);
    chip.setSize (24, 14);
    const juce::Colour orange (0xffe8963a);
    const juce::Rectangle<int> text (6, 2, 12, 10);

    {
        auto sc = s.channel().filterSc (0);
        sc.src = 3;
        s.setFilterScSettings (0, sc);
    }
    for (const auto& [down, fillAlpha] : { std::pair { false, 0xd9 }, std::pair { true, 0xf2 } })
    {
        const auto lit = paintedIn (chip, false, down);
        EXPECT_EQ (lit.getPixelAt (2, 7).getAlpha(), fillAlpha) << "down " << down;
        EXPECT_TRUE (near (lit.getPixelAt (2, 7), orange, 3));
        EXPECT_EQ (lit.getPixelAt (0, 7).getARGB(), orange.getARGB()); // the outline
        EXPECT_TRUE (holdsColour (lit, text, juce::Colour (0xff201408), 6));
    }

    // No key source: white at 0x12 (0x24 under the pointer, 0x33 pressed), a grey rim and light
    // grey text on the dark panel, as readable as small text on the chip over the panel's top.
    {
        auto sc = s.channel().filterSc (0);
        sc.src = 0;
        s.setFilterScSettings (0, sc);
    }
    struct Case
    {
        bool highlighted, down;
        int alpha;
    };
    for (const auto& c : { Case { false, false, 0x12 }, Case { true, false, 0x24 }, Case { false, true, 0x33 } })
    {
        const auto dim = paintedIn (chip, c.highlighted, c.down);
        EXPECT_EQ (dim.getPixelAt (2, 7).getAlpha(), c.alpha) << c.highlighted << c.down;
        EXPECT_EQ (dim.getPixelAt (0, 7).getARGB(), 0xff5a5a64u);
        const auto ink = lightestIn (dim, text);
        const auto ground = glassPanelTopColour().overlaidWith (juce::Colour (textBright).withAlpha ((juce::uint8) c.alpha));
        EXPECT_GT (perceivedBrightness (ink), 0.6f) << c.highlighted << c.down;
        EXPECT_LT (std::abs (ink.getRed() - ink.getBlue()), 24) << c.highlighted << c.down; // a grey, not the lit orange
        EXPECT_GE (colourContrast (ink, ground), bodyTextContrast) << c.highlighted << c.down;
        EXPECT_FALSE (holdsColour (dim, text, juce::Colour (0xff201408), 30));
    }

    // On a light panel the dim text takes the theme's secondary text colour.
    sectionBg = 0xffe4e4e8;
    textDim = 0xff505058;
    EXPECT_TRUE (holdsColour (paintedIn (chip, false, false), text, juce::Colour (textDim), 6));

    // The lower filter's chip reads its own settings.
    StripControls::lpfScChip (s).setSize (24, 14);
    {
        auto sc = s.channel().filterSc (1);
        sc.src = 0;
        s.setFilterScSettings (1, sc);
    }
    {
        auto sc = s.channel().filterSc (0);
        sc.src = 2;
        s.setFilterScSettings (0, sc);
    }
    EXPECT_EQ (paintedIn (StripControls::lpfScChip (s), false, false).getPixelAt (0, 7).getARGB(), 0xff5a5a64u);
}

TEST_F (Buttons, theNudgeGlyphsShowAtSeventyNinetyFiveAndFullOpacityWithoutABackground)
{
    auto& s = make();
    for (auto* button : { &StripControls::faderDownButton (s), &StripControls::faderUpButton (s) })
    {
        button->setSize (20, 20);
        struct Case
        {
            bool highlighted, down;
            int alpha; // 255 x 0.7, x 0.95, x 1, rounded
        };
        for (const auto& c : { Case { false, false, 179 }, Case { true, false, 242 }, Case { false, true, 255 } })
        {
            const auto image = paintedIn (*button, c.highlighted, c.down);
            auto strongest = juce::Colour();
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    if (const auto p = image.getPixelAt (x, y); p.getAlpha() > strongest.getAlpha())
                        strongest = p;
            EXPECT_EQ (strongest.getAlpha(), c.alpha) << button->getName() << " " << c.highlighted << c.down;
            EXPECT_TRUE (near (strongest, juce::Colour (textBright), 2));
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // no background, no border
            EXPECT_EQ (image.getPixelAt (19, 19).getAlpha(), 0);
        }
    }
    EXPECT_EQ (StripControls::faderDownButton (s).getName(), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")));
}
