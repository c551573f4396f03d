// The right column, headless: panel availability, tabs and arrows, the
// bottom video and Visualiser area, meter placement, the share splitter, the
// Link badge; and the meter panels it keeps for the pinned Meter Suites.

#include "ui/meters/SideDocks.h"

#include "effects/metering/MeteringEffects.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Signals.h"
#include "tests/ui/meters/SideDocksFixture.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/meters/MeterPaint.h"
#include "ui/meters/MeterSuiteMenus.h"
#include "ui/strip/StripHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sidedockstest;
using SideDocks::MeterPanel;
using SideDocks::RightBar;

namespace
{
// Holds a bar with plain components in place of the real panels. The helpers only set fields and
// parameters; the bar takes them up at the next setSize, resized or pollMeterPanels, so the tests
// call one of these before they check a layout.
struct Rail : Announcing
{
    void TearDown() override
    {
        // These components are declared after the bar and so are destroyed before it. Removing one
        // that a test never docked does nothing.
        for (auto* c : { &pads, &link, &video, &visualiser })
            bar.removeChildComponent (c);
        // The meter panels go before the effects they were made for.
        bar.meterPanels.clear();
        suites.clear();
        Announcing::TearDown();
    }

    // The bar needs the child, the pointer and the docked flag together; no layout runs here
    // beyond what adding the child causes.
    void dockPads()
    {
        bar.addAndMakeVisible (pads);
        bar.padsPanel = &pads;
        bar.padsDocked = true;
    }
    void dockLink()
    {
        bar.addAndMakeVisible (link);
        bar.linkPanel = &link;
    }
    // Pinning is only a parameter of the effect, so no panel exists until the bar polls. The
    // second parameter holds the place: 1 is under the player, 0 under the pads. Each suite lives
    // on the heap, so the returned reference stays good when more are pinned.
    MeterSuiteEffect& pinSuite (bool underPlayer = false)
    {
        auto& suite = *suites.emplace_back (meterstest::preparedSuite());
        suite.setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
        suite.setParamClamped (MeterSuiteMenus::sidebarPanel, underPlayer ? 1.0f : 0.0f);
        return suite;
    }
    /** A bar whose content area is cw x ch when it shows no tabs. */
    void sizeForContent (int cw, int ch) { bar.setSize (cw + 10, ch + 10); }

    RightBar bar;
    juce::Component pads, link, video, visualiser;
    std::vector<std::unique_ptr<MeterSuiteEffect>> suites;
};
} // namespace

TEST_F (Rail, onlyThePlayerShowsNoTabsAndStartsTheContentFivePixelsDown)
{
    // Set before the size, because setSize runs the layout that reads it.
    bar.playerPinned = true;
    bar.setSize (300, 700);
    EXPECT_FALSE (bar.tabsVisible);
    EXPECT_FALSE (bar.prevArrow.isVisible() || bar.mediaTab.isVisible());
    // 5 px are kept free on each side: 300 - 10 = 290 wide and 700 - 10 = 690 high.
    EXPECT_EQ (bar.contentArea, juce::Rectangle<int> (5, 5, 290, 690));
    EXPECT_EQ (bar.player.getBounds(), bar.contentArea);
}

TEST_F (Rail, playerAndPadsGiveTwoCentredTabsWithArrowsDimmedAtTheEnds)
{
    bar.playerPinned = true;
    dockPads();
    bar.setSize (300, 700);
    ASSERT_TRUE (bar.tabsVisible);
    // Inner width 292, arrows 24 each, 150 px of tabs centred in the 244 between them.
    EXPECT_EQ (bar.mediaTab.getBounds(), juce::Rectangle<int> (77, 3, 71, 22));
    // Each tab has a 75 px cell with 2 px free at either side: the cells start at 75 and 150, so
    // the tabs start at 77 and 152 and are 71 wide.
    EXPECT_EQ (bar.padsTab.getBounds(), juce::Rectangle<int> (152, 3, 71, 22));
    EXPECT_FALSE (bar.linkTab.isVisible());
    EXPECT_EQ (bar.contentArea.getY(), 33);
    EXPECT_EQ (bar.dotsArea, juce::Rectangle<int> (0, 688, 300, 12));
    EXPECT_TRUE (bar.prevArrow.dim);
    EXPECT_FALSE (bar.nextArrow.dim);
    // Calling the handler directly does what a click does, without a mouse event. With two panels
    // one step reaches the end, so the dimming swaps sides.
    bar.nextArrow.onClick();
    EXPECT_EQ (bar.shownPanel, 1);
    EXPECT_FALSE (bar.prevArrow.dim);
    EXPECT_TRUE (bar.nextArrow.dim);
    EXPECT_TRUE (pads.isVisible());
    EXPECT_FALSE (bar.player.isVisible());
}

// The requested and the shown panel are separate values: the request is clamped to 0..2 and kept,
// while the layout shows the nearest thing it can offer.
TEST_F (Rail, showPanelClampsAnnouncesOnceAndARequestWaitsForItsPanel)
{
    std::vector<int> told;
    bar.onPanelChanged = [&] (int i)
    { told.push_back (i); };
    bar.playerPinned = true;
    dockPads();
    bar.setSize (300, 700);
    bar.showPanel (5);
    EXPECT_EQ (bar.requestedPanel, 2);
    EXPECT_EQ (lastAnnouncement(), "Orvix Link panel");
    EXPECT_EQ (bar.shownPanel, 0) << "no Link panel: the first available";
    // Asking again for the panel already requested stays silent, even though another one is on
    // show.
    const auto before = announcements();
    bar.showPanel (2);
    EXPECT_EQ (announcements(), before);
    // Without the player, panel 0 is no longer available and the pads at 1 take its place; the
    // request for 2 still stands.
    bar.playerPinned = false;
    bar.resized();
    EXPECT_EQ (bar.shownPanel, 1);
    dockLink();
    bar.resized();
    EXPECT_EQ (bar.shownPanel, 2) << "the request comes back";
    bar.showPanel (-1);
    EXPECT_EQ (bar.requestedPanel, 0);
    EXPECT_EQ (lastAnnouncement(), "Media panel");
    // The callback reports clamped requests only. The shown panel also went from 0 to 1 to 2
    // through plain layouts, and none of those steps appear here.
    EXPECT_EQ (told, (std::vector<int> { 2, 0 }));
}

TEST_F (Rail, bottomAreaHeightsForVideoVisualiserAndFolded)
{
    bar.addAndMakeVisible (video);
    bar.addAndMakeVisible (visualiser);
    const auto areaHeight = [this] (juce::Component& shown)
    {
        // The shown component sits under a 24 px tab row and a 2 px gap, down to the content bottom.
        EXPECT_EQ (shown.getBottom(), bar.contentArea.getBottom());
        // The result is the height of the whole bottom area, 24 + 2 px more than the component:
        // 202 means a video 176 px high.
        return shown.getHeight() + 26;
    };
    bar.video = &video;
    sizeForContent (250, 600);
    EXPECT_EQ (areaHeight (video), 202);
    EXPECT_FALSE (bar.visualiserFold.isVisible());
    EXPECT_TRUE (bar.videoTab.getToggleState());

    // The tab is a plain field, so the layout has to be run by hand after the change.
    bar.bottomTab = 1;
    bar.resized();
    EXPECT_TRUE (video.isVisible()) << "the Visualiser tab without a Visualiser shows the video";

    // The Visualiser tab was already chosen, so supplying the component is enough for the next
    // layout to swap the video out.
    bar.visualiser = &visualiser;
    bar.resized();
    EXPECT_EQ (areaHeight (visualiser), 258);
    EXPECT_FALSE (video.isVisible());
    EXPECT_TRUE (bar.visualiserTab.getToggleState());

    bar.visualiserFold.onClick();
    EXPECT_TRUE (bar.visualiserFolded);
    EXPECT_EQ (lastAnnouncement(), "Visualiser folded");
    EXPECT_FALSE (visualiser.isVisible());
    // Folded, only the 26 px strip with the tabs is left at the bottom, and the key sits 1 px down
    // in it.
    EXPECT_EQ (bar.visualiserFold.getY(), bar.contentArea.getBottom() - 26 + 1);
    // The title names what the key will do next, not the present state.
    EXPECT_EQ (bar.visualiserFold.getTitle(), "Open the Visualiser");
}

TEST_F (Rail, meterPlacementFollowsItsHostAndFallsBackToTheOther)
{
    auto& suite = pinSuite();
    bar.pollMeterPanels();
    ASSERT_EQ (bar.meterPanels.size(), 1u);
    const auto& panel = *bar.meterPanels[0];
    // The preferred host wins when it is there, otherwise the other one takes the panel. With
    // neither there, the preference alone decides: 0 for the player, 1 for the pads. In the rows
    // with gone set, underPlayer is not applied, and with both hosts there the panel lands with
    // the pads.
    struct Case
    {
        bool pads, player, underPlayer, gone;
        int placed;
    } cases[] = {
        { false, false, true, false, 0 },
        { false, true, true, false, 0 },
        { true, false, true, false, 1 },
        { true, true, true, false, 0 },
        { false, false, false, false, 1 },
        { false, true, false, false, 0 },
        { true, false, false, false, 1 },
        { true, true, false, false, 1 },
        { false, true, true, true, 0 },
        { true, true, true, true, 1 },
    };
    // The rows with gone set must stay last: clearing the suites cannot be undone, and the suite
    // reference dangles from then on.
    for (const auto& c : cases)
    {
        bar.padsPanel = c.pads ? &pads : nullptr;
        bar.padsDocked = c.pads;
        bar.playerPinned = c.player;
        if (c.gone)
            suites.clear(); // the panel outlives its effect
        else
            suite.setParamClamped (MeterSuiteMenus::sidebarPanel, c.underPlayer ? 1.0f : 0.0f);
        EXPECT_EQ (bar.placementOf (panel), c.placed) << c.pads << c.player << c.underPlayer << c.gone;
    }
}

// Two meters go under the pads and one under the player, so a change to panel 1 can be told apart
// from a change to panel 0.
TEST_F (Rail, sharesClampPerPanelAndADoubleClickFoldsEveryOpenMeter)
{
    bar.playerPinned = true;
    dockPads();
    pinSuite();
    pinSuite();
    pinSuite (true);
    bar.pollMeterPanels();
    bar.setSize (300, 900);
    bar.showPanel (1);
    ASSERT_TRUE (bar.splitter.isVisible());
    std::vector<std::pair<int, float>> stored;
    bar.onShareChanged = [&] (int panel, float share)
    { stored.push_back ({ panel, share }); };
    // The drags go far beyond the bar in both directions to reach the limits, 0.1 and 0.9.
    bar.splitter.onDragStart();
    bar.splitter.onDrag (-5000);
    EXPECT_FLOAT_EQ (bar.shares[1], 0.1f);
    bar.splitter.onDrag (5000);
    EXPECT_FLOAT_EQ (bar.shares[1], 0.9f);
    bar.splitter.onDragEnd();
    EXPECT_FLOAT_EQ (bar.shares[0], 0.5f);
    // The share is reported once for the whole drag, at its end, and not for every move.
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0].first, 1);

    // Folding covers the open meters of the shown panel only. With both of them folded there is no
    // height left to share, so the splitter hides.
    bar.splitter.onFold();
    EXPECT_TRUE (bar.meterPanels[0]->collapsed && bar.meterPanels[1]->collapsed);
    EXPECT_FALSE (bar.meterPanels[2]->collapsed) << "the meter under the player stays open";
    EXPECT_EQ (bar.meterPanels[0]->getHeight(), 22);
    EXPECT_EQ (bar.meterPanels[1]->getHeight(), 22);
    EXPECT_FALSE (bar.splitter.isVisible());
    // Each folded meter takes its 22 px heading and a 5 px gap, so the pads lose 2 * 27 = 54 px.
    EXPECT_EQ (pads.getHeight(), bar.contentArea.getHeight() - 2 * 27);
}

TEST_F (Rail, linkBadgeIsASevenPixelRedDotAtTheLinkTabsCorner)
{
    dockPads();
    dockLink();
    bar.linkBadge = true;
    bar.setSize (300, 400);
    ASSERT_TRUE (bar.linkTab.isVisible());
    const auto image = render (bar);
    // The dot's box starts 9 px left of the tab's right edge and 2 px below its top; 3 px further
    // in is the middle of its 7 px.
    const auto dot = image.getPixelAt (bar.linkTab.getRight() - 9 + 3, bar.linkTab.getY() + 2 + 3);
    EXPECT_EQ (dot.getARGB(), juce::Colour (muteRed).getARGB());
    // 9 px below the top of the box is past its last row, which is at 6.
    const auto outside = image.getPixelAt (bar.linkTab.getRight() - 9 + 3, bar.linkTab.getY() + 2 + 9);
    EXPECT_NE (outside.getARGB(), juce::Colour (muteRed).getARGB());
}

//==================================================================================================
TEST_F (Rail, pinningAddsAPanelWithinOneTickAndUnpinningRemovesIt)
{
    int layouts = 0;
    bar.onLayoutChanged = [&]
    { ++layouts; };
    dockPads();
    bar.setSize (300, 700);
    auto& suite = pinSuite();
    // Stands for one timer tick: the bar compares the pinned suites with its panels and lays out
    // again when they differ.
    bar.pollMeterPanels();
    ASSERT_EQ (bar.meterPanels.size(), 1u);
    EXPECT_EQ (layouts, 1);
    EXPECT_TRUE (bar.meterPanels[0]->isVisible());
    EXPECT_LT (pads.getHeight(), bar.contentArea.getHeight());
    bar.pollMeterPanels();
    EXPECT_EQ (layouts, 1) << "an unchanged list only refreshes the headings";

    bar.meterPanels[0]->unpinKey.onClick();
    EXPECT_LT (suite.getParam (MeterSuiteMenus::pinToSidebar), 0.5f);
    EXPECT_EQ (lastAnnouncement(), "Meter Suite unpinned");
    // The key cleared the effect's parameter; this poll sees that, drops the panel and gives the
    // pads the full height back.
    bar.pollMeterPanels();
    EXPECT_TRUE (bar.meterPanels.empty());
    EXPECT_EQ (pads.getHeight(), bar.contentArea.getHeight());
}

// Nothing polls by hand here. The message loop runs until the bar's own timer has found the suite,
// or the wait gives up.
TEST_F (Rail, theRealTimerFindsAPinnedSuite)
{
    dockPads();
    bar.setSize (300, 700);
    pinSuite();
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return bar.meterPanels.size() == 1; },
                                     10000));
}

namespace
{
// Puts a real suite into the first insert slot of a real strip and builds one panel for it. The
// installed host shows that strip, which lets the panel find the channel name for its heading.
struct MeterPanels : Announcing
{
    void TearDown() override
    {
        // The panel goes first, and the host is taken out before the strip it hands out is
        // destroyed.
        panel.reset();
        StripHost::uninstall (&host);
        strip.reset();
        Announcing::TearDown();
    }
    /** Shows the strip, as the strip area's host shows its strips. */
    struct OneStripHost : StripHost
    {
        explicit OneStripHost (MeterPanels& f) : fixture (f) {}
        std::vector<ChannelStrip*> shownStrips() override { return { fixture.strip.get() }; }
        MeterPanels& fixture;
    };
    std::unique_ptr<ChannelStrip> strip = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
    OneStripHost host { *this };
    MeterSuiteEffect* suite = nullptr;
    std::unique_ptr<MeterPanel> panel;

    void SetUp() override
    {
        Announcing::SetUp();
        StripHost::install (&host);
        strip->setChannelName ("LEAD VOCAL");
        auto owned = meterstest::preparedSuite();
        // The plain pointer is taken before ownership moves to the insert slot; it is valid only
        // while the effect stays there.
        suite = owned.get();
        ChannelModelTestAccess::inserts (strip->channel().model()).exchangeEffect (0, std::move (owned));
        panel = std::make_unique<MeterPanel> (suite);
        panel->setSize (280, 320);
    }
};
} // namespace

TEST_F (MeterPanels, foldingShowsTheChannelAndTheShortTermLoudness)
{
    // A stereo 1 kHz sine at -23 dBFS reads -23 LUFS.
    const auto tone = testkit::sine (1000.0, meterstest::rate, 4 * 48000, (float) std::pow (10.0, -23.0 / 20.0));
    // 192000 samples are 4 s at 48 kHz, longer than the 3 s window of the short-term loudness, so
    // the window holds nothing but the tone.
    meterstest::run (*suite, tone, tone);
    EXPECT_NEAR (suite->shortTermLufs.load(), -23.0f, 0.15f);

    panel->refreshHeading();
    EXPECT_EQ (panel->heading.caption, "Hide Meter Suite - " + strip->channel().identity().name);
    // While the panel is open the heading shows no value; the loudness appears there only when the
    // meter is folded.
    EXPECT_TRUE (panel->heading.valueText.isEmpty());
    panel->heading.onClick();
    EXPECT_TRUE (panel->collapsed && panel->heading.folded);
    EXPECT_EQ (lastAnnouncement(), "Meter Suite collapsed");
    EXPECT_EQ (panel->heading.caption, "Show Meter Suite - " + strip->channel().identity().name);
    EXPECT_EQ (panel->heading.getTitle(), panel->heading.caption);
    EXPECT_EQ (panel->heading.valueText, MeterPaint::loudnessText (suite->shortTermLufs.load()) + " LUFS");
    // The literal text pins the rounding to one decimal, which the comparison with the formatter
    // above would not notice.
    EXPECT_EQ (panel->heading.valueText, "-23.0 LUFS");
    panel->toggleFold();
    EXPECT_EQ (lastAnnouncement(), "Meter Suite expanded");
}

// Pins the panel's kept glass picture: a partial repaint copies the same pixels a fresh glass
// fill draws, only inside the clip, and a look change makes the picture again.
TEST_F (MeterPanels, theKeptGlassDrawsWhatAFreshGlassDrawsWhereTheClipIs)
{
    // These are program-wide look values, put back at the end for later tests. The checks in
    // between are EXPECT, not ASSERT, so a failing one does not return before that.
    const auto savedGradient = panelGradient, savedDepth = panelDepth;
    const auto paintPanel = [this] (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, 280, 320, true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        panel->paint (g);
        return image;
    };
    const auto freshGlass = []
    {
        juce::Image image (juce::Image::ARGB, 280, 320, true);
        juce::Graphics g (image);
        fillGlassPanel (g, { 0, 0, 280, 320 }, 5.0f);
        return image;
    };
    // The probes take in corners, edges and the middle; the pixel at 0, 0 lies outside the 5 px
    // rounding.
    const juce::Point<int> probes[] = { { 0, 0 }, { 2, 1 }, { 140, 0 }, { 279, 319 }, { 140, 160 }, { 1, 318 }, { 60, 200 } };
    // Each round changes the look after a picture was made, so an outdated picture would show up
    // from the second round on. The last round also turns the depth off.
    for (const int gradient : { 60, 100, 0 })
    {
        panelGradient = gradient;
        panelDepth = gradient == 0 ? 0 : 60;
        const auto whole = paintPanel ({ 0, 0, 280, 320 });
        // Painted after the whole panel with the same look, so this pass can use the picture
        // already kept.
        const auto part = paintPanel ({ 40, 100, 120, 150 });
        const auto reference = freshGlass();
        for (const auto& p : probes)
        {
            const auto expected = reference.getPixelAt (p.x, p.y);
            for (int c = 0; c < 4; ++c)
            {
                const auto channel = [c] (juce::Colour colour)
                { return c == 0 ? colour.getRed() : c == 1 ? colour.getGreen()
                                                : c == 2   ? colour.getBlue()
                                                           : colour.getAlpha(); };
                // A difference of 2 per channel is allowed, as the kept picture is drawn in one
                // more step than the fresh fill.
                EXPECT_NEAR (channel (whole.getPixelAt (p.x, p.y)), channel (expected), 2) << "gradient " << gradient << " at " << p.toString();
            }
        }
        // The clip covers x 40 to 159 and y 100 to 249, so 100, 200 is inside it and 20, 50 is
        // not.
        EXPECT_EQ (part.getPixelAt (100, 200), whole.getPixelAt (100, 200)) << "inside the clip";
        EXPECT_EQ (part.getPixelAt (20, 50).getAlpha(), 0) << "outside the clip nothing is drawn";
    }
    panelGradient = savedGradient;
    panelDepth = savedDepth;
}

TEST_F (MeterPanels, sixtyPixelsHideTheCompactViewAndTheKeysCoverTheHeadingEnd)
{
    panel->setSize (280, 60);
    EXPECT_EQ (panel->heading.getHeight(), 22);
    // Under the 22 px heading and with 4 px margins, 60 px leave the view 60 - 22 - 8 = 30, and it
    // hides; 63 px leave 33, and it shows.
    EXPECT_FALSE (panel->compact.isVisible());
    EXPECT_EQ (panel->unpinKey.getBounds(), juce::Rectangle<int> (258, 0, 22, 22));
    EXPECT_EQ (panel->moveKey.getBounds(), juce::Rectangle<int> (236, 0, 22, 22));
    panel->setSize (280, 63);
    EXPECT_TRUE (panel->compact.isVisible());
    EXPECT_EQ (panel->compact.getBounds(), juce::Rectangle<int> (4, 26, 272, 33));
}

TEST_F (MeterPanels, menuTicksThePlaceMovesItAndUnpins)
{
    // The menu is only built and read here. The results below go straight to applyMenuResult, so
    // no popup opens.
    auto menu = panel->buildMenu (*suite);
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<std::pair<juce::String, bool>> seen;
    while (items.next())
        if (! items.getItem().isSeparator)
            seen.push_back ({ items.getItem().text, items.getItem().isTicked });
    ASSERT_EQ (seen.size(), 4u);
    EXPECT_FALSE (seen[0].second);
    EXPECT_TRUE (seen[1].second) << "under the Sample Pads by default";
    EXPECT_EQ (seen[2].first, "Fold");

    int layouts = 0;
    panel->onLayoutChanged = [&]
    { ++layouts; };
    // The second round moves the meter to where it already is: the parameter stays the same, but
    // the announcement and the layout call come again.
    for (int round = 0; round < 2; ++round)
    {
        panel->applyMenuResult (1);
        EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::sidebarPanel), 1.0f);
        EXPECT_EQ (lastAnnouncement(), "Meter moved under the Player") << "also when it is there already";
    }
    EXPECT_EQ (layouts, 2);
    panel->applyMenuResult (3);
    EXPECT_TRUE (panel->collapsed);
    panel->applyMenuResult (4);
    EXPECT_FLOAT_EQ (suite->getParam (MeterSuiteMenus::pinToSidebar), 0.0f);
    EXPECT_EQ (lastAnnouncement(), "Meter Suite unpinned");
}

TEST_F (MeterPanels, resultsAfterTheEffectOrThePanelWentDoNothing)
{
    juce::WeakReference<MeterPanel> weak (panel.get());
    // Takes the effect out of its slot as a user could while a menu is open; the fixture's suite
    // pointer must not be used after this.
    ChannelModelTestAccess::inserts (strip->channel().model()).exchangeEffect (0, nullptr);
    const auto before = announcements();
    panel->applyMenuResult (1);
    panel->applyMenuResult (4);
    panel->unpin();
    panel->showMenu();
    EXPECT_EQ (announcements(), before);
    panel->refreshHeading();
    EXPECT_EQ (panel->heading.caption, "Hide Meter Suite") << "no channel without an effect";
    panel.reset();
    // The weak reference turns null with the panel, so a menu result that arrives late can tell
    // that its panel has gone.
    EXPECT_EQ (weak.get(), nullptr);
}
