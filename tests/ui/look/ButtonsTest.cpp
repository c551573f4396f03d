#include "ui/look/TextsOverVeil.h"
#include "ui/look/Themes.h"

#include "tests/ui/look/LookFixture.h"

#include <cmath>
#include <limits>

namespace
{
struct Buttons : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        lf = std::make_unique<ZantuMixLookAndFeel>();
    }
    void TearDown() override
    {
        lf.reset();
        LookFixture::TearDown();
    }

    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text, std::initializer_list<const char*> properties = {}, int w = 80, int h = 24)
    {
        auto b = std::make_unique<juce::TextButton> (text);
        b->setLookAndFeel (lf.get());
        for (const auto* p : properties)
            b->getProperties().set (p, true);
        b->setSize (w, h);
        return b;
    }

    juce::Image background (juce::TextButton& b, bool highlighted, bool down)
    {
        return paint (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g)
                      { lf->drawButtonBackground (g, b, juce::Colours::hotpink, highlighted, down); });
    }

    juce::Image text (juce::TextButton& b, bool down = false)
    {
        return paint (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g)
                      { lf->drawButtonText (g, b, false, down); });
    }

    std::unique_ptr<ZantuMixLookAndFeel> lf;
};

/** A text's colour: that of its most opaque pixel. */
juce::Colour inkOf (const juce::Image& image)
{
    juce::Colour ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > ink.getAlpha())
                ink = image.getPixelAt (x, y);
    return ink;
}

// The fill in the middle row of a button or box, away from text and outline.
juce::Colour middle (const juce::Image& image)
{
    return image.getPixelAt (3, image.getHeight() / 2);
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Half way down the fill gradient from brighter (0.06) to darker (0.08).
juce::Colour gradientMiddle (juce::Colour c)
{
    return c.brighter (0.06f).interpolatedWith (c.darker (0.08f), 0.5f);
}

// The pixels of an image drawn in a colour (close to it, any alpha above a quarter).
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 64 && near (p, colour, tolerance))
                ++n;
        }
    return n;
}

/** The contrast ratio of two opaque colours, 1 to 21, as screen-reading guidelines measure it. */
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (float v)
        { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The strongest contrast any pixel of an area has against a background colour. */
double mostContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    double most = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, contrastRatio (image.getPixelAt (x, y), background));
    return most;
}

/** The built-in theme of that name applied to the look variables; empty names the default look. */
void applyBuiltInTheme (const juce::String& name)
{
    themeDefaults.restore();
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
        if (theme.name == name)
            applyThemeLook (theme.values);
}

const char* const contrastThemes[] = { "", "Light", "Plovi" };
} // namespace

TEST_F (Buttons, tickBoxLabelsAndTicksStandOutOnTheDialogBackgroundsInEveryTheme)
{
    // The framework's white labels and ticks were all but invisible on the Light theme's panels.
    for (const auto* name : contrastThemes)
    {
        applyBuiltInTheme (name);
        lf->installColours();
        juce::ToggleButton box ("INSERT");
        box.setLookAndFeel (lf.get());
        box.setToggleState (true, juce::dontSendNotification);
        box.setSize (120, 24);
        for (const auto background : { juce::Colour (bodyBg), juce::Colour (sectionBg) })
        {
            const auto image = paint (
                box.getWidth(), box.getHeight(), [&] (juce::Graphics& g)
                { box.paintEntireComponent (g, false); },
                background);
            EXPECT_GT (mostContrast (image, { 30, 0, 90, 24 }, background), 4.5) << "label, theme \"" << name << "\"";
            EXPECT_GT (mostContrast (image, { 4, 4, 16, 16 }, background), 3.0) << "tick, theme \"" << name << "\"";
        }
        box.setLookAndFeel (nullptr);
    }
}

TEST_F (Buttons, fillsFollowStateAndAlertProperties)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> properties;
        bool on, highlighted, down;
        juce::Colour expected;
    };
    const juce::Colour bg (buttonBg);
    const auto pressed = bg.brighter (0.55f);
    const Case cases[] = {
        { "plain", {}, false, false, false, bg },
        { "hover", {}, false, true, false, juce::Colour (buttonHover) },
        { "down", {}, false, false, true, pressed },
        { "on", {}, true, false, false, pressed },
        { "on and hover", {}, true, true, false, pressed.brighter (0.08f) },
        { "keepColours on", { "keepColours" }, true, false, false, juce::Colour (0xFF123456u) },
        { "keepColours down", { "keepColours" }, false, false, true, juce::Colour (buttonDown) },
        { "keepColours off", { "keepColours" }, false, false, false, juce::Colour (0xFF654321u) },
        { "alertDefault", { "alertDefault" }, false, false, false, juce::Colour (0xFF196ECDu) },
        { "alertDefault hover", { "alertDefault" }, false, true, false, juce::Colour (0xFF196ECDu).brighter (0.12f) },
        { "alertRed beats alertDefault", { "alertDefault", "alertRed" }, false, false, false, juce::Colour (0xFFC8352Cu) },
        { "alertRed pressed", { "alertRed", "alertDefault" }, false, false, true, juce::Colour (0xFFC8352Cu).darker (0.2f) },
    };
    for (const auto& c : cases)
    {
        auto b = makeButton ("x");
        for (const auto* p : c.properties)
            b->getProperties().set (p, true);
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF123456u));
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF654321u)); // shows only with keepColours
        b->setToggleState (c.on, juce::dontSendNotification);
        const auto image = background (*b, c.highlighted, c.down);
        EXPECT_TRUE (near (middle (image), gradientMiddle (c.expected))) << c.name << ": " << middle (image).toString() << " vs " << gradientMiddle (c.expected).toString();
        // The outline is always the border colour; the framework's colour argument (hot pink) never shows.
        EXPECT_TRUE (near (image.getPixelAt (b->getWidth() / 2, 0), juce::Colour (buttonBorder), 40)) << c.name;
        EXPECT_EQ (countNear (image, juce::Colours::hotpink, 10), 0) << c.name;
    }

    // Too small for a background.
    auto thin = makeButton ("x", {}, 1, 24);
    const auto image = background (*thin, false, false);
    EXPECT_EQ (image.getPixelAt (0, 12).getAlpha(), 0);
}

TEST_F (Buttons, pressedTextFollowsTheBrightnessRuleAndDisabledTextIsDim)
{
    // An "on" or pressed key's text reads at 4.5:1 on both ends of its fill in every built-in
    // theme. White text on the mid-grey pressed fills stood at 3.4-4.4:1 in Classic and Plovi.
    auto b = makeButton ("MMMM");
    b->setToggleState (true, juce::dontSendNotification);
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        auto b2 = makeButton ("");
        b2->setToggleState (true, juce::dontSendNotification);
        const auto fill = middle (background (*b2, false, false));
        for (const bool down : { false, true })
        {
            b->setToggleState (! down, juce::dontSendNotification);
            const auto ink = inkOf (text (*b, down));
            ASSERT_GT (ink.getAlpha(), 200) << theme.name;
            const auto top = background (*b2, false, false).getPixelAt (3, 2), bottom = background (*b2, false, false).getPixelAt (3, b2->getHeight() - 3);
            for (const auto under : { top, fill, bottom })
                EXPECT_GE (colourContrast (ink, under), 4.5) << theme.name << (down ? " down " : " on ") << ink.toString() << " on " << under.toString();
        }
    }
    themeDefaults.restore();

    // Disabled (itself, or through a parent): textDim whatever the state and properties.
    textDim = 0xFF00FF00u;
    juce::Component parent;
    parent.addAndMakeVisible (*b);
    parent.setEnabled (false);
    b->getProperties().set ("keepColours", true);
    EXPECT_GT (countNear (text (*b), juce::Colour (textDim), 30), 10);
    parent.removeChildComponent (b.get());
}

TEST_F (Buttons, aKeyThatKeepsOnlyItsLitColoursReadsWhenOffInEveryTheme)
{
    // The effect editors' toggles keep their lit colours and leave the off text to the theme:
    // Titanium's off-white stood at 2.9:1 on its steel keys, and the alert keys' off-white at
    // 4.4:1 on their blue. A text colour the key names itself is its own choice.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
        for (const auto* property : { "keepColours", "alertDefault" })
        {
            applyThemeLook (theme.values);
            lf->installColours();
            auto b = makeButton ("MMMM", { property });
            b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF1A1A1Eu));
            b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFE0C040u));
            const auto ink = inkOf (text (*b));
            ASSERT_GT (ink.getAlpha(), 200) << theme.name;
            const auto back = background (*b, false, false);
            for (const auto under : { back.getPixelAt (3, 2), middle (back), back.getPixelAt (3, b->getHeight() - 3) })
                EXPECT_GE (colourContrast (ink.withAlpha (1.0f), under), 4.5) << theme.name << ", " << property << ": " << ink.toString() << " on " << under.toString();
        }

    themeDefaults.restore();
    lf->installColours();
    auto own = makeButton ("MMMM", { "keepColours" });
    own->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF00FF00u));
    EXPECT_GT (countNear (text (*own), juce::Colour (0xFF00FF00u), 30), 10);
}

TEST_F (Buttons, textFontsAndTheDropArrow)
{
    // With "dropArrow" the arrow is drawn at the right end in the text colour.
    auto arrow = makeButton ("", { "dropArrow" }, 60, 20);
    arrow->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF00FF00u));
    const auto image = text (*arrow);
    EXPECT_TRUE (near (image.getPixelAt (51, 9), juce::Colour (0xFF00FF00u), 60));
    EXPECT_EQ (image.getPixelAt (40, 9).getAlpha(), 0);

    // A narrow button keeps a text area of width 0 (nothing drawn but the arrow).
    auto narrow = makeButton ("WWWW", { "dropArrow" }, 10, 20);
    EXPECT_NO_THROW (text (*narrow));

    // "menuFont" false counts as absent; "keepColours" false still counts.
    auto plain = makeButton ("Wide text");
    auto big = makeButton ("Wide text", { "menuFont" });
    auto bigOff = makeButton ("Wide text");
    bigOff->getProperties().set ("menuFont", false);
    const auto inkHeight = [this] (juce::TextButton& b)
    {
        const auto image = text (b);
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 100)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        return bottom - top;
    };
    EXPECT_GT (inkHeight (*big), inkHeight (*plain));
    EXPECT_EQ (inkHeight (*bigOff), inkHeight (*plain));

    auto kept = makeButton ("MMMM");
    kept->getProperties().set ("keepColours", false);
    kept->setColour (juce::TextButton::textColourOnId, juce::Colour (0xFF00FF00u));
    kept->setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countNear (text (*kept), juce::Colour (0xFF00FF00u), 30), 10);
}

//==============================================================================
namespace
{
struct Combos : Buttons
{
    std::unique_ptr<juce::ComboBox> makeBox (std::initializer_list<std::pair<const char*, juce::var>> properties = {}, int w = 120, int h = 24)
    {
        auto box = std::make_unique<juce::ComboBox>();
        box->setLookAndFeel (lf.get());
        box->setSize (w, h);
        for (const auto& [name, value] : properties)
            box->getProperties().set (name, value);
        return box;
    }

    juce::Image draw (juce::ComboBox& box)
    {
        return paint (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g)
                      { lf->drawComboBox (g, box.getWidth(), box.getHeight(), false, 0, 0, 0, 0, box); });
    }
};
} // namespace

TEST_F (Combos, slotMarksStackInOrderAndTheCountShows)
{
    selection = 0xFF2050F0u;
    const juce::Colour sel (selection);
    const juce::Point<int> arrowPixel (111, 11); // inside the down arrow of a 120 x 24 box

    auto plain = makeBox();
    const auto plainImage = draw (*plain);
    EXPECT_TRUE (near (plainImage.getPixelAt (arrowPixel.x, arrowPixel.y), juce::Colour (textNormal), 30));

    // "fxOpen": the open overlay and a thicker outline; the arrow stays on top of it.
    auto open = makeBox ({ { "fxOpen", true } });
    const auto openImage = draw (*open);
    EXPECT_TRUE (near (openImage.getPixelAt (arrowPixel.x, arrowPixel.y), juce::Colour (textNormal), 30));
    EXPECT_TRUE (near (openImage.getPixelAt (60, 0), sel.brighter (0.2f), 50));

    // "fxOpen" + "slotSel": the selection fill and outline come over the box, and the arrow
    // over them (under the fill it stood at 1.3-2.5:1 in most themes): the arrow's pixel is
    // the arrow's colour, not tinted.
    auto both = makeBox ({ { "fxOpen", true }, { "slotSel", true } });
    const auto bothImage = draw (*both);
    const auto arrowOnTop = bothImage.getPixelAt (arrowPixel.x, arrowPixel.y);
    EXPECT_FALSE (near (arrowOnTop, juce::Colour (textNormal).overlaidWith (sel.withAlpha ((juce::uint8) 0x73)), 30));
    EXPECT_TRUE (near (arrowOnTop, ZantuLook::readableOnCombo (*both, juce::Colour (textNormal), 4.0), 30));
    EXPECT_TRUE (near (bothImage.getPixelAt (60, 0), sel.brighter (0.4f), 50));

    // "slotOff": a dark veil over the whole box.
    auto off = makeBox ({ { "slotOff", 1 } });
    EXPECT_TRUE (near (middle (draw (*off)), middle (plainImage).overlaidWith (juce::Colour (ZantuLook::slotOffVeil)), 4));
    auto offZero = makeBox ({ { "slotOff", 0 } });
    EXPECT_TRUE (near (middle (draw (*offZero)), middle (plainImage), 1));

    // "extraCount": "+12" right-aligned before the arrow, in the selection's light tint moved
    // until it reads as small text asks; 0 draws nothing. Probed where the count stands: the
    // arrow beside it may take a like colour.
    auto count = makeBox ({ { "extraCount", 12 } });
    auto none = makeBox ({ { "extraCount", 0 } });
    const auto countColour = ZantuLook::readableOnCombo (*count, sel.brighter (0.5f), bodyTextContrast);
    const juce::Rectangle<int> countArea (count->getWidth() - 34, 0, 22, count->getHeight());
    EXPECT_GT (countNear (draw (*count).getClippedImage (countArea), countColour, 40), 8);
    EXPECT_EQ (countNear (draw (*none).getClippedImage (countArea), countColour, 40), 0);
    auto notANumber = makeBox ({ { "extraCount", std::numeric_limits<double>::quiet_NaN() }, { "slotOff", std::numeric_limits<double>::quiet_NaN() } });
    const auto nanImage = draw (*notANumber);
    EXPECT_EQ (countNear (nanImage.getClippedImage (countArea), countColour, 40), 0);
    EXPECT_TRUE (near (middle (nanImage), middle (plainImage), 1));
}

// A panel veiled over (a bypassed effect) gets its choosers' arrows back over the veil, where
// each chooser lies among the panel's children (they stayed under it at about 2:1), and what is
// painted after it lands where it is asked to (the texts' pass moves the context's origin).
TEST_F (Combos, aVeiledPanelsChooserArrowsArePutBackWhereTheChoosersAre)
{
    juce::Component panel, holder;
    panel.setSize (200, 60);
    holder.setBounds (20, 10, 170, 40);
    panel.addAndMakeVisible (holder);
    auto box = makeBox();
    box->setTopLeftPosition (40, 0);
    holder.addAndMakeVisible (*box);
    const juce::Colour veil (0x9e000000);
    const auto image = paint (220, 80, [&] (juce::Graphics& g)
                              {
                                  {
                                      juce::Graphics::ScopedSaveState at (g);
                                      g.setOrigin ({ 10, 5 });
                                      panel.paintEntireComponent (g, true);
                                  }
                                  g.setColour (veil);
                                  g.fillRect (10, 5, 200, 60);
                                  paintTextsOverVeil (g, panel, { 10, 5 }, veil);
                                  g.setColour (juce::Colours::red);
                                  g.fillRect (0, 0, 2, 2); });
    // The box lies at (60, 10) in the panel, the panel at (10, 5): the arrow's middle at (181, 27).
    const auto arrow = image.getPixelAt (181, 27), ground = image.getPixelAt (150, 27);
    EXPECT_GT (colourContrast (arrow, ground), 3.0) << arrow.toDisplayString (true) << " on " << ground.toDisplayString (true);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);
}

TEST_F (Combos, recessedBoxesGoDarkOnlyOnANearlyBlackMixerArea)
{
    auto box = makeBox ({ { "recessed", true } });
    EXPECT_TRUE (near (middle (draw (*box)), gradientMiddle (juce::Colour (buttonBg)))); // default mixer area FF3F3F44

    stripAreaBg = 0xFF101010u;
    const auto dark = draw (*box);
    EXPECT_TRUE (near (middle (dark), juce::Colour (0xFF101114u), 1));
    EXPECT_TRUE (near (dark.getPixelAt (60, 0), juce::Colours::black, 12));

    box->setEnabled (false);
    textDim = 0xFF00FF00u;
    EXPECT_TRUE (near (draw (*box).getPixelAt (111, 11), juce::Colour (textDim), 40));
}

TEST_F (Combos, textLabelIsPlacedAndSizedByCentredBig)
{
    auto box = makeBox ({}, 200, 30);
    juce::Label label;
    lf->positionComboBoxText (*box, label);
    // The label's bounds keep clear of the edge and the arrow; its own border adds no more.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 1, 183, 28));
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (1, 0, 1, 0));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.0f);

    box->getProperties().set ("centredBig", true);
    lf->positionComboBoxText (*box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (16, 1, 168, 28));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
}

TEST_F (Combos, aPromptSitsInItsBoxWhereAChosenItemsTextDoes)
{
    // The prompt was drawn at the label's own origin in the box's picture: flush left and high
    // ("Record source" in the pad panel).
    const auto inkBounds = [] (const juce::Image& drawn, const juce::Image& bare)
    {
        juce::Rectangle<int> ink;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (colourContrast (drawn.getPixelAt (x, y), bare.getPixelAt (x, y)) > 1.3)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    };
    for (const int h : { 24, 30 })
    {
        auto bare = makeBox ({}, 140, h), prompting = makeBox ({}, 140, h), chosen = makeBox ({}, 140, h);
        prompting->setTextWhenNothingSelected ("Record source");
        chosen->addItem ("Record source", 1);
        chosen->setSelectedId (1, juce::dontSendNotification);
        const auto plain = render (*bare);
        const auto prompt = inkBounds (render (*prompting), plain), item = inkBounds (render (*chosen), plain);
        ASSERT_FALSE (item.isEmpty());
        EXPECT_LE (std::abs (prompt.getX() - item.getX()), 1) << h << ": " << prompt.toString() << " against " << item.toString();
        EXPECT_LE (std::abs (prompt.getCentreY() - item.getCentreY()), 1) << h << ": " << prompt.toString() << " against " << item.toString();
    }
}

TEST_F (Combos, aSwitchedOffSlotStandsApartFromAWorkingOneAndItsNameStaysReadableInEveryTheme)
{
    // The veil was too faint on the dark themes, and on the Light theme it swallowed the dark name.
    for (const auto* name : contrastThemes)
    {
        applyBuiltInTheme (name);
        lf->installColours();
        auto working = makeBox();
        auto off = makeBox ({ { "slotOff", 1 } });
        for (auto* box : { working.get(), off.get() })
        {
            box->addItem ("Reverb", 2);
            box->setSelectedId (2, juce::dontSendNotification);
        }
        const auto workingImage = render (*working);
        const auto offImage = render (*off);
        const auto veiled = middle (offImage);
        EXPECT_GT (contrastRatio (veiled, middle (workingImage)), 1.8) << "veil, theme \"" << name << "\"";
        EXPECT_GT (mostContrast (offImage, { 6, 4, 50, 16 }, veiled), 4.5) << "name, theme \"" << name << "\"";
    }
}

TEST_F (Buttons, aDisabledKeyLooksQuieterThanAnEnabledOneInEveryTheme)
{
    // A disabled key's text is exempt from the contrast rule, but it must still tell itself from
    // an enabled key beside it: on Titanium's steel keys the dim text is lighter than the normal
    // one, which is moved to a dark colour there, so the disabled key must not stand out more.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        lf->installColours();
        juce::Component parent;
        auto enabled = makeButton ("MMMM"), disabled = makeButton ("MMMM");
        parent.addAndMakeVisible (*disabled);
        disabled->setEnabled (false);
        const auto fill = middle (background (*enabled, false, false));
        const auto enabledRatio = colourContrast (inkOf (text (*enabled)).withAlpha (1.0f), fill);
        const auto disabledInk = inkOf (text (*disabled));
        const auto disabledRatio = colourContrast (fill.overlaidWith (disabledInk), fill);
        EXPECT_GE (enabledRatio, 4.5) << theme.name;
        // Quieter, yet still there to be seen.
        EXPECT_LT (disabledRatio, enabledRatio) << theme.name << ": " << disabledRatio << " beside " << enabledRatio;
        EXPECT_GE (disabledRatio, 1.5) << theme.name;
        parent.removeChildComponent (disabled.get());
    }
}

TEST_F (Combos, theNameAndTheCountOfAnOpenOrChosenSlotReadOnItsTintInEveryTheme)
{
    // The selection's tint was left out when the name's colour was chosen: an open effect's or
    // a chosen slot's name stood at 2.2-3.5:1 on Studio Teal, Classic and Midnight Blue, and the
    // "+12" count in the light selection colour at 1.4:1 on Light's boxes.
    const std::pair<const char*, std::vector<const char*>> marks[] = {
        { "fxOpen", { "fxOpen" } }, { "slotSel", { "slotSel" } }, { "fxOpen + slotSel", { "fxOpen", "slotSel" } }
    };
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyBuiltInTheme (theme.name);
        lf->installColours();
        for (const auto& [caption, flags] : marks)
        {
            auto box = makeBox ({}, 120, 24);
            for (const auto* flag : flags)
                box->getProperties().set (flag, true);
            box->addItem ("Limiter", 1);
            box->setSelectedId (1, juce::dontSendNotification);
            const auto image = render (*box);
            // The ground beside the name, on the rows it covers.
            const auto ground = image.getPixelAt (80, 12);
            EXPECT_GE (mostContrast (image, { 6, 6, 44, 12 }, ground), 4.5) << caption << ", theme \"" << theme.name << "\"";
        }

        auto counted = makeBox ({ { "extraCount", 12 }, { "slotSel", true } }, 120, 24);
        const auto image = render (*counted);
        EXPECT_GE (mostContrast (image, { 86, 6, 22, 12 }, image.getPixelAt (60, 12)), 3.0) << "count, theme \"" << theme.name << "\"";
    }
}
