// The strip sections bar beside a real strip: keys level with the strip's
// section areas, hidden sections as small dimmed keys, the bottom margin, and
// the collapse key.

#include "ui/meters/SideDocks.h"

#include "tests/ui/meters/SideDocksFixture.h"

#include <gtest/gtest.h>

using namespace sidedockstest;
using SideDocks::ArrowButton;
using SideDocks::StripRail;

namespace
{
// Places the bar and the strip under one parent, with the strip 20 pixels lower, so a key is level
// with a section only if the bar adds that offset.
struct Bar : Announcing
{
    void SetUp() override
    {
        Announcing::SetUp();
        parent.setSize (400, 700);
        parent.addAndMakeVisible (rail);
        parent.addAndMakeVisible (strip);
        strip.setBounds (30, 20, 100, 640);
        // The bar asks for its strip through this callback, so a test can take the strip away by
        // clearing withStrip and rebuilding. It is set before the bar gets its bounds, because a
        // resize alone lays out the keys.
        rail.referenceStrip = [this]() -> ChannelStrip*
        { return withStrip ? &strip : nullptr; };
        rail.setBounds (0, 0, StripRail::openWidth, 700);
    }
    void TearDown() override
    {
        parent.removeAllChildren();
        Announcing::TearDown();
    }

    /** The strip's area of section s in the bar's coordinates. */
    juce::Rectangle<int> areaInBar (int s) const { return strip.sectionArea (s).translated (0, strip.getY()); }

    juce::Component parent;
    StripRail rail;
    ChannelStrip strip { ChannelStrip::Audio, 1 };
    bool withStrip = true;
};
} // namespace

TEST_F (Bar, keysSitLevelWithTheSectionsAndNeverOverlap)
{
    rail.rebuild (true);
    // Far enough above the bar that the first key passes the gap check wherever it starts.
    int lastBottom = -1000;
    int levelled = 0;
    for (const int s : StripView::sectionOrder())
    {
        // The order may name sections that have no key; using such a number as an index would read
        // outside the keys.
        if (s < 0 || s >= StripRail::numKeys)
            continue;
        const auto& key = *rail.keys[s];
        const auto& r = rail.lastRects[(size_t) s];
        EXPECT_GE (r.getY(), lastBottom + 2) << s;
        EXPECT_GE (r.getHeight(), 10) << s;
        lastBottom = r.getBottom();
        // A key can be pushed below its section's top to keep the gap of 2 and the height of 10,
        // so exact matches are counted rather than demanded.
        const auto area = areaInBar (s);
        if (! area.isEmpty() && r.getY() == area.getY())
            ++levelled;
        // 700 - 28 = 672: a key that ends at 672 is still shown, one that ends at 673 is hidden.
        // This keeps the keys clear of the toggle, which starts at 676.
        EXPECT_EQ (key.isVisible(), r.getBottom() <= 700 - 28) << s;
        EXPECT_EQ (key.direction, ArrowButton::down);
    }
    EXPECT_GE (levelled, 5) << "most keys start at their section's top";
    EXPECT_EQ (rail.toggle.getBounds(), juce::Rectangle<int> (0, 676, 24, 22));
    EXPECT_EQ (rail.toggle.direction, ArrowButton::left);
}

TEST_F (Bar, aHiddenSectionGetsASmallDimmedLeftKeyAndAClickShowsIt)
{
    StripView::setSectionShown (3, false);
    rail.rebuild (true);
    auto& key = *rail.keys[3];
    EXPECT_EQ (key.getHeight(), 14);
    EXPECT_TRUE (key.dim);
    EXPECT_EQ (key.direction, ArrowButton::left);
    EXPECT_TRUE (key.getTooltip().endsWith (": hidden. Click to show."));
    // No rebuild follows in the test, so the click itself must show the section and refresh the
    // key's look and place.
    rail.keys[3]->onClick();
    EXPECT_TRUE (StripView::sectionShown[3]);
    EXPECT_FALSE (rail.keys[3]->dim);
    EXPECT_EQ (rail.keys[3]->getY(), areaInBar (3).getY());
}

// Pins the tick's skip of unchanged texts: a tick sets the keys' and the toggle's texts again
// only after a section, the fold or the language changed (they were rebuilt on every tick).
TEST_F (Bar, aTickRenewsTheTextsOnlyAfterASectionTheFoldOrTheLanguageChanged)
{
    rail.rebuild (true);
    // Overwrites the tooltips with a marker: a text that still reads "kept" was not set again by
    // the rebuild.
    const auto mark = [this]
    {
        for (auto* key : rail.keys)
            key->setTooltip ("kept");
        rail.toggle.setTooltip ("kept");
    };
    mark();
    rail.rebuild (false);
    EXPECT_EQ (rail.keys[2]->getTooltip(), "kept") << "an unchanged tick";
    EXPECT_EQ (rail.toggle.getTooltip(), "kept");

    StripView::setSectionShown (2, false);
    rail.rebuild (false);
    EXPECT_TRUE (rail.keys[2]->getTooltip().endsWith (": hidden. Click to show."));
    // The toggle's wording does not depend on the section, yet its text is renewed along with the
    // keys'.
    EXPECT_EQ (rail.toggle.getTooltip(), "Hide the strip sections bar");
    StripView::setSectionShown (2, true);

    mark();
    const int language = uiLanguage.load();
    uiLanguage.store (language == 0 ? 1 : 0);
    rail.rebuild (false);
    // Compared with the marker, not a translation, so the test does not depend on the other
    // language's wording. EXPECT lets the test run on after a failure, so the shared language is
    // still put back below.
    EXPECT_NE (rail.keys[0]->getTooltip(), "kept") << "a language switch";
    uiLanguage.store (language);
}

TEST_F (Bar, keysBelowTheBottomMarginAndWithoutAStripAreHidden)
{
    // Moves the limit up to 260 - 28 = 232, so some keys no longer fit.
    rail.setBounds (0, 0, StripRail::openWidth, 260);
    int shown = 0;
    for (int s = 0; s < StripRail::numKeys; ++s)
    {
        EXPECT_EQ (rail.keys[s]->isVisible(), ! rail.lastRects[(size_t) s].isEmpty() && rail.lastRects[(size_t) s].getBottom() <= 260 - 28) << s;
        shown += rail.keys[s]->isVisible() ? 1 : 0;
    }
    // Both bounds are needed: if all keys fitted, or none did, the loop above would not exercise
    // both sides of the limit.
    EXPECT_GT (shown, 0);
    EXPECT_LT (shown, StripRail::numKeys);

    withStrip = false;
    rail.rebuild (false);
    for (auto* key : rail.keys)
        EXPECT_FALSE (key->isVisible());
    // The toggle does not depend on a strip, so the bar can still be collapsed without one.
    EXPECT_TRUE (rail.toggle.isVisible());
}

TEST_F (Bar, collapsingCallsAndAnnouncesOnlyOnAChange)
{
    int calls = 0;
    rail.onCollapsedChanged = [&]
    { ++calls; };
    // The bar starts open, so this asks for the state it already has: no callback and no
    // announcement.
    rail.setCollapsed (false);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (announcements(), 0u);
    rail.toggle.onClick();
    EXPECT_TRUE (rail.collapsed);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (lastAnnouncement(), "Strip sections bar hidden");
    EXPECT_EQ (rail.toggle.direction, ArrowButton::right);
    EXPECT_EQ (rail.toggle.getTooltip(), "Show the strip sections bar");
    for (auto* key : rail.keys)
        EXPECT_FALSE (key->isVisible());
    // The toggle has already collapsed the bar, so both counts stay at 1.
    rail.setCollapsed (true);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (announcements(), 1u);
}
