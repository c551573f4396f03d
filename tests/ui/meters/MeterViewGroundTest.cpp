// The meter views that paint every pixel of their bounds, so that a moving
// reading repaints the view and nothing under it: the Meter Strip's body, its
// columns, cards, card views and Large view, the sidebar panel's Meter Suite
// view and the CPU window's panel. Each says it is opaque, and drawn alone on
// a clear picture it gives the very pixels its host gives there when drawn
// whole, in two looks, after a change of look and after a resize.

#include "effects/metering/MeterSuiteEffect.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/Signals.h"
#include "tests/ui/meters/PanelMixer.h"
#include "tests/ui/meters/SideDocksFixture.h"
#include "tests/ui/meters/SuiteFeed.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/meters/CpuPanel.h"
#include "ui/meters/MeterStripLargeView.h"
#include "ui/meters/MeterStripPanels.h"
#include "ui/meters/SideDocks.h"
#include "ui/strip/StripInternals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The part of the view its parents leave visible, in the host's coordinates. */
juce::Rectangle<int> visibleIn (juce::Component& host, juce::Component& view)
{
    auto area = host.getLocalArea (&view, view.getLocalBounds());
    for (auto* c = &view == &host ? nullptr : view.getParentComponent(); c != nullptr && c != &host; c = c->getParentComponent())
        area = area.getIntersection (host.getLocalArea (c, c->getLocalBounds()));
    return area;
}

/** The component with its children drawn on a clear picture of the host's size, where it sits
    in the host and clipped as the host clips it (gradients, edges and pictures fall on the same
    pixels as when the host draws it). */
juce::Image drawnIn (juce::Component& host, juce::Component& view)
{
    juce::Image image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
    juce::Graphics g (image);
    // Clipped to its bounds, as the host clips it.
    g.reduceClipRegion (visibleIn (host, view));
    g.setOrigin (host.getLocalArea (&view, view.getLocalBounds()).getPosition());
    view.paintEntireComponent (g, false);
    return image;
}

/** What drawing the view alone gives against drawing its host whole: the pixels it leaves
    see-through (what the host would have to paint under it) and those that differ. */
struct Ground
{
    int seeThrough = 0, differing = 0;
};

/** Where components above the view in the host (later siblings of it and of its parents) cover
    it, in the host's coordinates: there the host's picture shows them, not the view. */
juce::RectangleList<int> coveredOver (juce::Component& host, juce::Component& view)
{
    juce::RectangleList<int> covered;
    for (auto* c = &view; c != &host && c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        auto& parent = *c->getParentComponent();
        for (int i = parent.getIndexOfChildComponent (c) + 1; i < parent.getNumChildComponents(); ++i)
            if (auto* above = parent.getChildComponent (i); above->isVisible())
                covered.add (host.getLocalArea (&parent, above->getBounds()));
    }
    return covered;
}

Ground groundOf (juce::Component& host, juce::Component& view)
{
    const auto whole = drawnIn (host, host);
    const auto own = drawnIn (host, view);
    const auto covered = coveredOver (host, view);
    Ground ground;
    const auto area = visibleIn (host, view);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = own.getPixelAt (x, y);
            ground.seeThrough += pixel.getAlpha() == 255 ? 0 : 1;
            if (! covered.containsPoint ({ x, y }))
                ground.differing += pixel == whole.getPixelAt (x, y) ? 0 : 1;
        }
    return ground;
}

void expectOwnGround (juce::Component& host, juce::Component& view, const juce::String& what)
{
    ASSERT_FALSE (view.getLocalBounds().isEmpty()) << what;
    EXPECT_TRUE (view.isOpaque()) << what;
    const auto ground = groundOf (host, view);
    EXPECT_EQ (ground.seeThrough, 0) << what;
    EXPECT_EQ (ground.differing, 0) << what;
}

const Theme& themeNamed (const std::vector<Theme>& themes, const juce::String& name)
{
    for (const auto& theme : themes)
        if (theme.name == name)
            return theme;
    return themes.front();
}

/** Applies a built-in look as the main window does: the variables, then every component told. */
void applyLook (const juce::String& name, juce::Component& top)
{
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    applyThemeLook (themeNamed (themes, name).values);
    top.sendLookAndFeelChange();
}

struct LookKept : ::testing::Test
{
    void TearDown() override { applyThemeLook (defaultThemeLook()); }
};

struct StripBody : meterstest::PanelMixer
{
    void TearDown() override
    {
        PanelMixer::TearDown();
        applyThemeLook (defaultThemeLook());
    }
};

const juce::StringArray looks { "Plovi", "Light" };
} // namespace

TEST_F (StripBody, theBodyItsColumnsCardsAndLargeViewPaintTheirOwnGround)
{
    auto owned = meterstest::preparedSuite();
    suite = owned.get();
    withSuite = true;
    for (int i = 0; i < 3; ++i)
        addStrip ("S" + juce::String (i + 1), 100 * i);
    panelText = "open,num,level,spec,field,";
    large = true;
    auto& c = makeContent (1300, 520);
    // A loud tone on the suite and moving levels on the columns, so bars, curves and numbers show.
    const auto tone = testkit::sine (1000.0, meterstest::rate, 48000, 0.3f);
    meterstest::run (*suite, tone, tone);
    StripInternals::of (*strips[0]).faderSection.meterLevelL = -6.0f;
    StripInternals::of (*strips[1]).faderSection.meterLevelR = -20.5f;
    for (int t = 0; t < 4; ++t)
    {
        ticks (1);
        if (c.largeView != nullptr)
            c.largeView->timerCallback();
        for (auto& panel : c.panels)
            if (panel != nullptr && panel->body != nullptr)
                panel->body->compact.refreshReadings (*suite);
    }

    const auto check = [&] (const juce::String& when)
    {
        expectOwnGround (c, c, when + ": body");
        for (auto* column : c.columns)
            expectOwnGround (c, *column, when + ": column " + juce::String (column->index));
        ASSERT_NE (c.largeView, nullptr);
        expectOwnGround (c, *c.largeView, when + ": Large view");
        int cards = 0;
        for (auto& panel : c.panels)
        {
            if (panel == nullptr || ! panel->isVisible())
                continue;
            ++cards;
            expectOwnGround (c, *panel, when + ": card " + panel->name);
            if (panel->body->compact.isVisible() && ! panel->body->compact.getLocalBounds().isEmpty())
                expectOwnGround (c, panel->body->compact, when + ": view of card " + panel->name);
        }
        EXPECT_GT (cards, 0) << when;
    };
    juce::Component top;
    top.addAndMakeVisible (c);
    for (const auto& look : looks)
    {
        applyLook (look, top);
        check (look);
    }
    // Wider and lower: every picture is made again for its new size.
    c.setSize (1500, 440);
    check ("resized");
}

TEST_F (LookKept, theSidebarsSuiteViewTakesItsGroundFromTheGlassAsTheLookAndSizeChange)
{
    auto strip = std::make_unique<ChannelStrip> (ChannelStrip::Audio, 1);
    auto owned = meterstest::preparedSuite();
    auto* suite = owned.get();
    ChannelModelTestAccess::inserts (strip->channel().model()).exchangeEffect (0, std::move (owned));
    const auto tone = testkit::sine (1000.0, meterstest::rate, 48000, 0.3f);
    meterstest::run (*suite, tone, tone);

    // The panel on a ground of its own, as in the right column.
    struct Column : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }
    } column;
    SideDocks::MeterPanel panel (suite);
    column.setSize (300, 400);
    column.addAndMakeVisible (panel);
    panel.setBounds (10, 10, 280, 320);
    panel.compact.refreshReadings (*suite);
    ASSERT_TRUE (panel.compact.isVisible());

    for (const auto& look : looks)
    {
        applyLook (look, column);
        expectOwnGround (column, panel.compact, look);
    }
    panel.setSize (250, 360);
    expectOwnGround (column, panel.compact, "resized");

    // A section colour that lets the ground through: the view is see-through again, and the
    // glass it lies on still shows as before.
    const auto kept = sectionBg;
    sectionBg = 0x80333338;
    column.sendLookAndFeelChange();
    EXPECT_FALSE (panel.compact.isOpaque());
    EXPECT_GT (groundOf (column, panel.compact).seeThrough, 0);
    sectionBg = kept;
    column.sendLookAndFeelChange();
    EXPECT_TRUE (panel.compact.isOpaque());
}

TEST_F (LookKept, theCpuPanelIsOpaqueWhileItsToolbarColourIs)
{
    CpuMeter::Snapshot snapshot;
    snapshot.budgetMs = 10.0f;
    snapshot.blockMs = 4.0f;
    CpuPanel panel ([snapshot]
                    { return snapshot; },
                    {}, false, {});
    juce::Component top;
    top.setSize (panel.getWidth() + 20, panel.getHeight() + 20);
    top.addAndMakeVisible (panel);
    panel.setTopLeftPosition (10, 10);
    for (const auto& look : looks)
    {
        applyLook (look, top);
        expectOwnGround (top, panel, look);
    }
    const auto kept = topbarBg;
    topbarBg = 0x802a2a2e;
    top.sendLookAndFeelChange();
    EXPECT_FALSE (panel.isOpaque());
    topbarBg = kept;
    top.sendLookAndFeelChange();
    EXPECT_TRUE (panel.isOpaque());
}
