// The docks controller on its own, without a main window: the content area
// shared out between the strip rail, the right column, its divider and the
// strip viewport, with the column open, folded and empty, and a divider drag
// that folds the column and stores the fold, all without reaching the other
// controllers a window set needs.

#include "mainwindow/docks/DocksController.h"

#include "engine/core/AudioEngine.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace
{
/** The frame of a plain window of its own, over a settings file; the window sets' other
    places are not handed over, so reaching one fails the test. */
struct AloneHost : DocksController::Host
{
    explicit AloneHost (const juce::File& path) : file (testkit::settingsFileAt (path))
    {
        windowComponent.setSize (1000, 700);
    }

    juce::Rectangle<int> frameContentArea() const override { return { 0, 40, 1000, 620 }; }
    void layoutStrips (bool) override { ++stripLayouts; }

    juce::Component windowComponent;
    std::unique_ptr<juce::PropertiesFile> file;
    int stripLayouts = 0;
};

struct DocksAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    AloneHost host { home.root().getChildFile ("docks.settings") };
    AudioEngine engine;
    PanelRegistry panels;
    SideDocks::RightBar rightBar;
    SideDocks::StripRail stripRail;
    juce::Viewport stripViewport;
    juce::OwnedArray<ChannelStrip> strips;
    CommandTable commands;
    DocksController docks { host.windowComponent, host.file, host, panels, engine, rightBar, stripRail, stripViewport, strips, commands };
    juce::Component padsPanel;

    void SetUp() override
    {
        host.windowComponent.addAndMakeVisible (stripRail);
        host.windowComponent.addChildComponent (rightBar);
        host.windowComponent.addAndMakeVisible (stripViewport);
        docks.setUp ({});
    }
};
} // namespace

TEST_F (DocksAlone, theContentAreaIsSharedOutWithTheRightColumnOpenFoldedAndEmpty)
{
    constexpr int railWidth = SideDocks::StripRail::openWidth, railGap = 2;
    struct Case
    {
        const char* name;
        bool panel, folded;
        int viewportRight;
    };
    // The column takes its stored 260 px and a 6 px divider; folded, a 12 px divider alone.
    for (const auto& c : { Case { "empty", false, false, 1000 }, Case { "open", true, false, 1000 - 260 - 6 },
                           Case { "folded", true, true, 1000 - 12 } })
    {
        rightBar.padsDocked = c.panel;
        rightBar.padsPanel = c.panel ? &padsPanel : nullptr;
        docks.rightBarCollapsed = c.folded;
        docks.layoutContent();

        EXPECT_EQ (stripRail.getBounds(), juce::Rectangle<int> (0, 40, railWidth, 620)) << c.name;
        EXPECT_EQ (stripViewport.getBounds(), juce::Rectangle<int> (railWidth + railGap, 40, c.viewportRight - railWidth - railGap, 620))
            << c.name;
        EXPECT_EQ (rightBar.isVisible(), c.panel && ! c.folded) << c.name;
        EXPECT_EQ (docks.rightBarDivider.isVisible(), c.panel) << c.name;
        if (c.panel)
        {
            EXPECT_EQ (docks.rightBarDivider.getRight(), c.folded ? 1000 : 1000 - 260) << c.name;
        }
        EXPECT_FALSE (docks.meterSplitter.isVisible()) << c.name;
    }
}

TEST_F (DocksAlone, aDragBelowTheFoldWidthFoldsTheRightColumnAndTheFoldIsStored)
{
    rightBar.padsDocked = true;
    rightBar.padsPanel = &padsPanel;
    docks.layoutContent();
    const int layoutsBefore = host.stripLayouts;

    docks.rightBarDivider.onDragStart();
    docks.rightBarDivider.onDrag (-200); // 260 - 200 = 60 px, under the 110 px fold width
    EXPECT_TRUE (docks.rightBarCollapsed);
    EXPECT_TRUE (docks.rightBarDivider.folded);
    EXPECT_TRUE (host.file->getBoolValue ("rightBarCollapsed", false));
    EXPECT_EQ (docks.padDockWidth, 260) << "a fold keeps the width the column opens at again";
    EXPECT_FALSE (rightBar.isVisible());
    EXPECT_GT (host.stripLayouts, layoutsBefore);

    docks.unfoldRightBar();
    EXPECT_FALSE (docks.rightBarCollapsed);
    EXPECT_FALSE (host.file->getBoolValue ("rightBarCollapsed", true));
}
