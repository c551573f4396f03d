#include "document/ui/TypeCards.h"

#include "document/ui/NewTrackModel.h"
#include "document/ui/WizardFrame.h"
#include "platform/A11y.h"
#include "tests/document/ui/WizardGlass.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"

#include <gtest/gtest.h>

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p ((float) x, (float) y);
    return { source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false };
}

/** The column as the wizard sets it up: one Master already there, 12 Audio chosen. */
struct TypeCardsFixture : ::testing::Test
{
    TypeCardsFixture()
    {
        cards.limitOf = [] (int type)
        { return type == TrackType::master ? 0 : 16; };
        cards.countOf = [this] (int type)
        { return counts[(size_t) type]; };
        cards.onSelect = [this] (int card)
        { selections.push_back (card); };
        cards.setBounds (10, 44, 176, 310);
    }
    ~TypeCardsFixture() override { A11y::setSink (nullptr); }

    std::array<int, 5> counts { 12, 0, 0, 0, 0 };
    TypeCards cards;
    std::vector<int> selections;
};
} // namespace

TEST_F (TypeCardsFixture, clicksSelectAvailableCardsOnly)
{
    struct Case
    {
        int y, card;
    };
    for (auto c : { Case { 0, 0 }, Case { 60, -1 }, Case { 62, 1 }, Case { 306, -1 }, Case { 248, 4 } })
        EXPECT_EQ (cards.cardAt ({ 20, c.y }), c.card) << c.y;

    cards.mouseDown (mouseAt (cards, 20, 60));
    cards.mouseDown (mouseAt (cards, 20, 250)); // Master: unavailable
    EXPECT_TRUE (selections.empty());
    EXPECT_EQ (cards.getSelected(), 0);

    cards.mouseDown (mouseAt (cards, 20, 62));
    cards.mouseDown (mouseAt (cards, 20, 62));
    EXPECT_EQ (selections, (std::vector<int> { 1, 1 }));

    cards.setSelected (3);
    EXPECT_EQ (selections.size(), 2u) << "a selection from outside calls nothing";
}

TEST_F (TypeCardsFixture, descriptionsFollowCountsAndAnUnavailableMasterExplainsItself)
{
    A11y::RecordingSink sink;
    A11y::setSink (&sink);

    cards.updateDescriptions();
    EXPECT_EQ (cards.getProxy (0)->getDescription(), "12 to create");
    EXPECT_EQ (cards.getProxy (1)->getDescription(), "");
    EXPECT_EQ (cards.getProxy (4)->getDescription(), "Unavailable: already exists");
    EXPECT_EQ (cards.getProxy (4)->getTitle(), "Master");

    counts[0] = 0;
    cards.updateDescriptions();
    EXPECT_EQ (cards.getProxy (0)->getDescription(), "");

    // A press on the Master proxy announces why and selects nothing.
    cards.getProxy (4)->getSpec().onPress();
    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "Master: already exists");
    EXPECT_EQ (cards.getSelected(), 0);
    EXPECT_TRUE (selections.empty());

    cards.getProxy (2)->getSpec().onPress();
    EXPECT_EQ (selections, (std::vector<int> { 2 }));
    EXPECT_TRUE (cards.getProxy (2)->getSpec().isOn());
}

TEST_F (TypeCardsFixture, badgesDimmingAndNarrowColumnsPaintAsTheyShould)
{
    auto render = [this]
    {
        juce::Image image (juce::Image::ARGB, cards.getWidth(), 310, true);
        juce::Graphics g (image);
        cards.paintEntireComponent (g, false);
        return image;
    };
    auto hasColour = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() == colour.getARGB())
                    return true;
        return false;
    };

    // The badge is drawn in accentBlue at the card's right (a bright one here, which reads as it
    // is on the panel); the selected card's bar too, so the probe leaves the left edge out.
    const auto accent = accentBlue;
    accentBlue = 0xFFFFF0A0u;
    const auto withBadge = render();
    EXPECT_TRUE (hasColour (withBadge, { 120, 9, 44, 40 }, juce::Colour (accentBlue)));
    counts[0] = 0;
    EXPECT_FALSE (hasColour (render(), { 120, 9, 44, 40 }, juce::Colour (accentBlue)));
    accentBlue = accent;

    cards.setSize (20, 310);
    render(); // only the backgrounds have room; nothing may fail
}

TEST_F (TypeCardsFixture, theCountBadgeReadsOnTheGlassPanelInEveryTheme)
{
    // The badge is the accent on the wizard's left glass panel: Light's blue stood at 2.6-2.9:1
    // on its pale glass, chosen or not.
    wizardtest::WizardGlass wizard;
    wizard.addAndMakeVisible (cards);
    counts = { 12, 6, 0, 0, 0 };

    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        applyThemeLook (theme.values);
        cards.setSelected (0);
        juce::Image image (juce::Image::ARGB, wizard.getWidth(), wizard.getHeight(), true);
        {
            juce::Graphics g (image);
            wizard.paintEntireComponent (g, true);
        }
        // Cards 0 (chosen) and 1 (plain): the badge's strongest pixel against the card just left
        // of it.
        for (const int card : { 0, 1 })
        {
            double most = 1.0;
            const int top = cards.getY() + TypeCards::cardPitch * card;
            for (int y = top + 20; y < top + 38; ++y)
            {
                const auto ground = image.getPixelAt (cards.getX() + 130, y);
                for (int x = cards.getX() + 140; x < cards.getRight() - 8; ++x)
                    most = std::max (most, colourContrast (image.getPixelAt (x, y), ground));
            }
            // A small bold text: 4.5:1, as any small text asks.
            EXPECT_GE (most, bodyTextContrast) << theme.name << ", card " << card;
        }
    }
    themeDefaults.restore();
    wizard.removeChildComponent (&cards);
}
