// The strips controller on its own, without a main window: a strip dragged
// past the others lands as one block with one undo step and a layout, a drag
// scrolls the strips at the viewport's edges, the empty area's Add opens the
// new-track flow, and the focused zoom widens the last selected strip and
// keeps its width in the settings.

#include "mainwindow/strips/StripsController.h"

#include "mainwindow/FrameZoom.h"
#include "tests/support/ControllerHosts.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/StripGlobals.h"

#include <gtest/gtest.h>

namespace
{
/** A host over a settings file and a plain window of its own, counting what the controller
    asks of it; no channel is stacked or linked. */
struct AloneHost : testkit::WindowAndSettingsHost<StripsController::Host>, StripsController::Channels
{
    explicit AloneHost (const juce::File& path) : WindowAndSettingsHost (path)
    {
        windowComponent.setSize (1000, 700);
    }

    void layoutStrips (bool) override { ++stripLayouts; }
    void pushUndoIfChanged() override { ++undoSteps; }
    void relinkVcas() override {}
    bool isInStack (const ChannelStrip*, const ChannelStrip*) const override { return false; }
    std::vector<ChannelStrip*> collectLinkedStrips (const ChannelStrip*) const override { return {}; }
    /** Reorders the test's list as the mixer's channels would move its strips. */
    void reorderChannels (const std::vector<ChannelStrip*>& order) override
    {
        for (int k = 0; k < (int) order.size(); ++k)
            strips->move (strips->indexOf (order[(size_t) k]), k);
    }
    /** The empty area's Paste is not taken here: a channel that no strip shows stands in. */
    Channel& addChannel (ChannelType) override { return unshown; }
    ChannelStrip* stripFor (const Channel&) const override { return nullptr; }
    void showNewTrackWizard() override { ++wizardsOpened; }

    juce::OwnedArray<ChannelStrip>* strips = nullptr;
    Channel unshown { ChannelStrip::Audio, 1 };
    int stripLayouts = 0, undoSteps = 0, wizardsOpened = 0;
};

struct StripsAlone : ::testing::Test
{
    testkit::TempDataFolder home;
    AloneHost host { home.root().getChildFile ("strips.settings") };
    SmoothViewport stripViewport;
    StripContainer stripContainer;
    /** The strips' mixer (its selection is theirs); it outlives them. */
    MixerModel channels;
    juce::OwnedArray<ChannelStrip> strips;
    /** The pointer the drag's edge scroll follows, and a clock that stands still. */
    juce::Point<int> pointer;
    FrameClocks clocks { {}, []
                         { return 0.0; },
                         {},
                         {},
                         [this]
                         { return pointer; } };
    ZantuMixLookAndFeel lookAndFeel;
    StripsController control { host, clocks, lookAndFeel, host, stripViewport, stripContainer, channels, strips };

    void SetUp() override
    {
        host.strips = &strips;
        control.setupStripViewport();
        stripViewport.setBounds (0, 40, 1000, 620);
        stripContainer.setSize (3 * 100, 600);
        for (int i = 0; i < 3; ++i)
        {
            auto* s = strips.add (new ChannelStrip (ChannelStrip::Audio, i + 1));
            channels.append (s->channelHolder);
            s->place.joinMixer (channels, [this] (const Channel& channel)
                                { return control.stripOf (channel); });
            stripContainer.addAndMakeVisible (s);
            s->setBounds (i * 100, 0, 100, 600);
        }
    }

    void TearDown() override { StripSelection::clearSelection (channels); }

    juce::Point<int> overStrips (int x) const { return stripContainer.localPointToGlobal (juce::Point<int> (x, 20)); }
};
} // namespace

TEST_F (StripsAlone, aDroppedStripLandsAsOneBlockWithOneUndoStepAndALayout)
{
    auto* first = strips[0];
    control.beginStripDrag (first);
    ASSERT_EQ (control.stripDragList.size(), 1u);

    control.updateStripDrag (first, overStrips (290));
    EXPECT_EQ (control.stripDropSlot, 2);
    control.dropStrips (first, overStrips (299 + 50)); // past the last strip: the end of the list

    EXPECT_EQ (strips.indexOf (first), 2);
    EXPECT_EQ (strips[0]->channel().identity().index, 2);
    EXPECT_EQ (host.undoSteps, 1);
    EXPECT_GE (host.stripLayouts, 1);
    EXPECT_EQ (control.stripDragSource, nullptr) << "the drop ends the drag";

    // A move from a strip the drag did not start from changes nothing.
    const int layouts = host.stripLayouts;
    control.dropStrips (strips[1], overStrips (0));
    EXPECT_EQ (strips.indexOf (first), 2);
    EXPECT_EQ (host.stripLayouts, layouts);
}

TEST_F (StripsAlone, aDragNearTheViewportsEdgesScrollsTheStrips)
{
    stripContainer.setSize (3000, 600);
    const auto view = stripViewport.getScreenBounds();
    pointer = { view.getRight() - 1, view.getY() + 100 };
    control.edgeScrollDuringDrag();
    EXPECT_EQ (stripViewport.getViewPositionX(), 0) << "no drag, no scroll";

    control.beginStripDrag (strips[0]);
    // 55 px into the 56 px zone at the right: 4 px and half the depth.
    control.edgeScrollDuringDrag();
    EXPECT_EQ (stripViewport.getViewPositionX(), 4 + 55 / 2);
    EXPECT_EQ (control.stripDropSlot, 3) << "the drop slot follows the scrolled strips";
    // In the middle nothing moves; at the left edge it scrolls back, stopping at the start.
    pointer = view.getCentre();
    control.edgeScrollDuringDrag();
    EXPECT_EQ (stripViewport.getViewPositionX(), 4 + 55 / 2);
    pointer = { view.getX(), view.getY() + 100 };
    control.edgeScrollDuringDrag();
    EXPECT_EQ (stripViewport.getViewPositionX(), 0);
}

TEST_F (StripsAlone, theEmptyAreaMenuOpensTheNewTrackFlowAndPastesNothingWithoutAChannel)
{
    ASSERT_NE (stripContainer.onEmptyAreaMenu, nullptr) << "the viewport's set-up wires the menu";
    ChannelClipboard::clipboardHoldsChannel = false;
    control.handleEmptyAreaMenu (6); // Paste Channel with nothing copied
    EXPECT_EQ (strips.size(), 3);
    control.handleEmptyAreaMenu (1); // Add Channel
    EXPECT_EQ (host.wizardsOpened, 1);
}

TEST_F (StripsAlone, theFocusedZoomWidensTheLastSelectedStripAndKeepsItsWidth)
{
    EXPECT_FALSE (control.toggleFocusZoom()) << "no zoom without a selection";
    strips[1]->setSelected (true);
    ASSERT_TRUE (control.toggleFocusZoom());
    const int automatic = juce::jlimit (FrameZoom::minStripWidth, FrameZoom::maxFocusWidth, FrameZoom::automaticFocusWidth (stripWidth));
    EXPECT_EQ (strips[1]->place.focusWidth, automatic);
    EXPECT_EQ (strips[0]->place.focusWidth, 0);
    EXPECT_EQ (control.focusLayouts, 1);

    ASSERT_TRUE (control.stepFocusZoomWidth (1));
    EXPECT_EQ (host.file->getIntValue ("focusZoomWidth", 0), control.focusZoomWidth);
    EXPECT_EQ (strips[1]->place.focusWidth, control.focusZoomWidth);

    ASSERT_TRUE (control.toggleFocusZoom());
    EXPECT_EQ (strips[1]->place.focusWidth, 0) << "off, every strip has the common width again";
}
