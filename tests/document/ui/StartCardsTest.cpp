/*
 * Checks the column of three start cards: which card a point hits, when a press calls back, how
 * hover moves, what the accessibility proxies offer and how the cards look. Mouse tests call the
 * handlers directly with made-up events, so no window or message loop is needed; the proxy test
 * does open a window. The fixture logs each onChange call in order, which makes repeated calls
 * visible. The paint tests draw into images and probe pixels, the last one once per built-in
 * theme, with shared look variables that it restores at the end.
 */
#include "document/ui/StartCards.h"

#include "document/ui/WizardFrame.h"
#include "tests/document/ui/WizardGlass.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

namespace
{
// Builds a single click without drag at a point in the component's own coordinates, with the
// component as both target and origin.
juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p ((float) x, (float) y);
    return { source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false };
}

struct CardsFixture : ::testing::Test
{
    CardsFixture()
    {
        // Three cards of 58 px at a pitch of 62 end at 182, which leaves 4 px of the 186 below the
        // last one.
        cards.setBounds (10, 44, 176, 186);
        cards.onChange = [this] (int k)
        { changes.push_back (k); };
    }
    StartCards cards;
    std::vector<int> changes;
};
} // namespace

TEST_F (CardsFixture, pressesInTheGapsDoNothingAndTheChosenCardCallsBackAgain)
{
    struct Case
    {
        // A card of -1 means that the point hits none.
        int x, y, card;
    };
    // Both edges of the cards: 57 is the last row of card 0, 58 to 61 are gap, 62 starts card 1,
    // and 181 is the last row of card 2. The x range is 0 to 175.
    for (auto c : { Case { 5, 0, 0 }, Case { 5, 57, 0 }, Case { 5, 58, -1 }, Case { 5, 60, -1 }, Case { 5, 62, 1 }, Case { 5, 124, 2 },
                    Case { 5, 181, 2 }, Case { 5, 182, -1 }, Case { -1, 10, -1 }, Case { 176, 10, -1 } })
        EXPECT_EQ (cards.cardAt ({ c.x, c.y }), c.card) << c.x << ", " << c.y;

    cards.mouseDown (mouseAt (cards, 20, 60));
    EXPECT_EQ (cards.getChosen(), 0);
    EXPECT_TRUE (changes.empty());

    // Both points lie on card 1. The second press changes nothing in the choice but must still
    // call back, so the log holds 1 twice.
    cards.mouseDown (mouseAt (cards, 20, 62));
    cards.mouseDown (mouseAt (cards, 20, 70));
    EXPECT_EQ (cards.getChosen(), 1);
    EXPECT_EQ (changes, (std::vector<int> { 1, 1 }));
}

TEST_F (CardsFixture, hoverFollowsTheMouseAndClearsInGapsAndOnExit)
{
    cards.mouseMove (mouseAt (cards, 20, 130));
    EXPECT_EQ (cards.getHovered(), 2);
    // Card 1 ends at 119 and card 2 starts at 124, so 120 is in the gap.
    cards.mouseMove (mouseAt (cards, 20, 120));
    EXPECT_EQ (cards.getHovered(), -1);
    // Hovers card 0 first, so that the exit has something to clear.
    cards.mouseMove (mouseAt (cards, 20, 10));
    cards.mouseExit (mouseAt (cards, 20, 300));
    EXPECT_EQ (cards.getHovered(), -1);
}

TEST_F (CardsFixture, proxiesAreCheckableRadioButtonsThatChooseTheirCard)
{
    // The framework gives accessibility handlers only to components on the desktop.
    juce::Component window;
    window.setBounds (0, 0, 200, 240);
    window.addToDesktop (0);
    window.setVisible (true);
    // The window does not own the cards; they stay a member of the fixture.
    window.addAndMakeVisible (cards);
    ASSERT_EQ (cards.getNumChildComponents(), 3);
    auto* second = cards.getChildComponent (1);
    // The proxy covers its card exactly: one pitch down, 58 high.
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 62, 176, 58));
    EXPECT_EQ (cards.getChildComponent (0)->getTitle(), "Empty, Fresh mixer");

    auto handler = second->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::radioButton);
    EXPECT_FALSE (handler->getCurrentState().isChecked());

    // Takes the path of a screen reader's press, which must choose and call back just as a mouse
    // press does.
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (cards.getChosen(), 1);
    EXPECT_EQ (changes, (std::vector<int> { 1 }));
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    // The state is asked for anew on each call, so the handler fetched before the press shows the
    // new choice.
    EXPECT_TRUE (handler->getCurrentState().isChecked());
}

TEST_F (CardsFixture, theChosenCardCarriesTheAccentBarAndANarrowColumnPaintsSafely)
{
    cards.mouseDown (mouseAt (cards, 20, 130));
    juce::Image image (juce::Image::ARGB, 176, 186, true);
    {
        juce::Graphics g (image);
        cards.paintEntireComponent (g, false);
    }
    // Half-way down card 2, at its left edge, where the bar is drawn.
    EXPECT_EQ (image.getPixelAt (1, 124 + 29).getARGB(), juce::Colour (accentBlue).getARGB());
    EXPECT_EQ (image.getPixelAt (1, 29).getAlpha(), 0) << "cards 0 and 1 are neither chosen nor hovered";

    // Far narrower than the 62 px at which the texts start. No pixel is checked: the painting only
    // has to finish.
    cards.setSize (20, 186);
    juce::Image narrow (juce::Image::ARGB, 20, 186, true);
    juce::Graphics g (narrow);
    cards.paintEntireComponent (g, false);
}

TEST_F (CardsFixture, titlesAndCaptionsReadOnTheGlassPanelInEveryTheme)
{
    // The cards lie on the wizard's left glass panel, whose top band is its lightest: the chosen
    // first card's caption stood at 3.7:1 in Plovi, the third card's at 3.9:1 in Classic. Each
    // card is drawn plain, chosen and under the mouse.
    wizardtest::WizardGlass wizard;
    wizard.addAndMakeVisible (cards);

    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        for (int k = 0; k < 3; ++k)
            for (const auto state : { "plain", "chosen", "hovered" })
            {
                // Any card but k. It takes the choice or the mouse whenever k must not have it, so
                // "plain" leaves k with neither.
                const int other = k == 0 ? 1 : 0;
                cards.choose (std::string (state) == "chosen" ? k : other);
                // 20 px into a card: hovering card 2 means y = 62 * 2 + 20 = 144.
                cards.mouseMove (mouseAt (cards, 20, std::string (state) == "hovered" ? StartCards::cardPitch * k + 20 : StartCards::cardPitch * other + 20));
                juce::Image image (juce::Image::ARGB, wizard.getWidth(), wizard.getHeight(), true);
                {
                    juce::Graphics g (image);
                    wizard.paintEntireComponent (g, true);
                }
                // The strongest pixel of each line against the card beside the text, at the
                // card's right end, which the short texts leave clear.
                const int top = cards.getY() + StartCards::cardPitch * k;
                // Each pair is a line's offset from the card's top and the contrast it must reach.
                // The 17 rows scanned from each, 12 to 28 and 31 to 47, do not overlap.
                for (const auto& line : { std::pair<int, double> { 12, 3.0 }, { 31, 4.5 } })
                {
                    // 1.0 is the contrast of two equal colours, the lowest there is.
                    double most = 1.0;
                    for (int y = top + line.first; y < top + line.first + 17; ++y)
                    {
                        // Sampled again for each row, as the glass changes in brightness from top
                        // to bottom.
                        const auto ground = image.getPixelAt (cards.getRight() - 4, y);
                        for (int x = cards.getX() + 62; x < cards.getX() + 150; ++x)
                            most = std::max (most, colourContrast (image.getPixelAt (x, y), ground));
                    }
                    EXPECT_GE (most, line.second) << theme.name << ", card " << k << " " << state << (line.first == 12 ? ", title" : ", caption");
                }
            }
    }
    // The themes were applied to shared variables. The checks above are EXPECTs, so a failed one
    // still reaches this line.
    themeDefaults.restore();
    wizard.removeChildComponent (&cards);
}
