// The strip area: the viewport, the sweep selection and empty-area menu of the
// strip container, and the plug-in list watcher.

#include "ChannelsFixture.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/StripControls.h"
#include "ui/strip/StripInternals.h"

using StripArea = ChannelsFixture;

namespace
{
// Both the position and the mouse-down position are p, so the event itself reports no drag
// distance. The container has to remember where a press began, and a test must send mouseDown
// before mouseDrag.
juce::MouseEvent pressAt (StripContainer& c, int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> p ((float) x, 30.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST_F (StripArea, theViewportScrollsTheContainerWithThinBarsInBothDirections)
{
    EXPECT_EQ (main->stripViewport.getViewedComponent(), &main->stripContainer);
    EXPECT_EQ (main->stripViewport.getScrollBarThickness(), 10);
    // These two let the wheel scroll the strips in a direction whose bar is not shown.
    EXPECT_TRUE (main->stripViewport.allowHorizontalWithoutScrollbar);
    EXPECT_TRUE (main->stripViewport.allowVerticalWithoutScrollbar);
    EXPECT_NE (main->stripContainer.onEmptyAreaMenu, nullptr);
}

TEST_F (StripArea, aSweepOfMoreThanFourPixelsSelectsTheStripsUnderIt)
{
    auto& c = main->stripContainer;
    // With strips 100 px wide, x 150 is the middle of strip 1, which covers 100 to 199.
    c.mouseDown (pressAt (c, 150));
    c.mouseDrag (pressAt (c, 154));
    EXPECT_FALSE (c.dragSelecting);
    EXPECT_TRUE (main->mixer.selectionStrips().empty());
    // 154 is 4 px from the press and still counts as a click; 155 is 5 px away and starts the
    // sweep.
    c.mouseDrag (pressAt (c, 155));
    EXPECT_TRUE (c.dragSelecting);
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { &at (1) });
    c.mouseDrag (pressAt (c, 320)); // the selection follows the pointer, leftwards too
    EXPECT_EQ (main->mixer.selectionStrips(), (std::vector<ChannelStrip*> { &at (1), &at (2), &at (3) }));
    // The sweep now covers 40 to 150, so strips 2 and 3 drop out again: each drag selects afresh
    // from the press point and does not add to the last selection.
    c.mouseDrag (pressAt (c, 40));
    EXPECT_EQ (main->mixer.selectionStrips(), (std::vector<ChannelStrip*> { &at (0), &at (1) }));
    EXPECT_EQ (main->mixer.anchorStrip(), &at (0));
    c.mouseUp (pressAt (c, 40));
    EXPECT_FALSE (c.dragSelecting);
}

TEST_F (StripArea, thePopupClickOpensTheMenuAndPasteMakesTheCopiedTypeBeforeTheMaster)
{
    int opened = 0;
    // Replaces the handler the window installed, so a click is only counted and no real menu
    // opens.
    main->stripContainer.onEmptyAreaMenu = [&opened]
    { ++opened; };
    main->stripContainer.mouseDown (pressAt (main->stripContainer, 900, juce::ModifierKeys::rightButtonModifier));
    // A left press at the same empty spot starts a sweep at most; the count must stay at 1.
    main->stripContainer.mouseDown (pressAt (main->stripContainer, 900));
    EXPECT_EQ (opened, 1);

    // This flag belongs to no fixture object and outlives the test, so it is cleared here for a
    // known start and again at the end for the tests that follow.
    ChannelClipboard::clipboardHoldsChannel = false;
    const auto empty = main->stripsControl.buildEmptyAreaMenu();
    juce::PopupMenu::MenuItemIterator items (empty);
    juce::StringArray texts;
    while (items.next())
        texts.add (juce::String (items.getItem().itemID) + (items.getItem().isEnabled ? " " : " (off) ") + items.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "0 Channel", "6 (off) Paste Channel", "1 Add Channel" }));
    // The direct call bypasses the greyed-out menu item, so the handler itself has to refuse an
    // empty clipboard.
    main->stripsControl.handleEmptyAreaMenu (6);
    EXPECT_EQ (main->mixer.strips.size(), 8);

    auto& aux = at (5);
    ChannelModelTestAccess::setFader (aux.channel().model(), -20.0);
    StripSelection::copyToClipboard (aux, 63);
    // Selects an audio strip before pasting, so the new channel's type can only come from the
    // clipboard.
    selectOnly ({ &at (0) });
    main->stripsControl.handleEmptyAreaMenu (6);
    ASSERT_EQ (main->mixer.strips.size(), 9);
    // The Master stood at 7; the pasted channel takes that place and pushes it to 8.
    auto& pasted = at (7);
    EXPECT_EQ (pasted.channel().identity().type, ChannelStrip::Aux);
    EXPECT_EQ (pasted.channel().identity().name, "Aux 2");
    EXPECT_DOUBLE_EQ (StripControls::fader (pasted).getValue(), -20.0);
    EXPECT_EQ (at (8).channel().identity().type, ChannelStrip::Master);
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { &pasted }) << "a new channel is selected";
    ChannelClipboard::clipboardHoldsChannel = false;
}

TEST_F (StripArea, aPluginScanRebuildsOnlyTheInsertMenusAlreadyBuilt)
{
    // The flags are set by hand without building a menu, so the build counters of these two slots
    // still stand at 0.
    StripInternals::of (at (0)).insertMenus.insertMenuBuilt[1] = true;
    StripInternals::of (at (3)).insertMenus.insertMenuBuilt[0] = true;
    // Called directly, the watcher does its work before the call returns and no messages need to
    // run.
    main->stripsControl.pluginListWatcher.changeListenerCallback (nullptr);
    for (int i = 0; i < main->mixer.strips.size(); ++i)
        for (int slot = 0; slot < 4; ++slot)
        {
            const bool built = (i == 0 && slot == 1) || (i == 3 && slot == 0);
            // One rebuild takes a marked slot from 0 to 1; a slot nobody has opened stays at 0 and
            // unmarked.
            EXPECT_EQ (StripInternals::of (at (i)).insertMenus.insertMenuBuilds[(size_t) slot], built ? 1 : 0) << i << " " << slot;
            EXPECT_EQ (StripInternals::of (at (i)).insertMenus.insertMenuBuilt[(size_t) slot], built) << i << " " << slot;
        }
}

TEST_F (StripArea, theAreaRightOfTheLastStripBelongsToTheContainer)
{
    // getComponentAt finds nothing in an invisible component, so the window must be shown first.
    main->setVisible (true);
    main->setBounds (0, 0, 1472, 1000);
    runMessages (5);
    const auto last = main->mixer.strips.getLast()->getBounds();
    const auto inContainer = juce::Point<int> (last.getRight() + 200, 500);
    const auto inMain = main->getLocalPoint (&main->stripContainer, inContainer);
    // The search starts at the window and goes down, so anything lying over the container at this
    // point would be found in its place.
    auto* hit = main->getComponentAt (inMain);
    EXPECT_EQ (hit, &main->stripContainer);
}

TEST_F (StripArea, atLaptopWindowHeightsTheFaderKeepsAUsableTrack)
{
    // The window heights a laptop-sized screen gives, and a tall one.
    for (const auto& size : { juce::Point<int> (1400, 700), juce::Point<int> (1400, 800), juce::Point<int> (1472, 1000) })
    {
        main->setSize (size.x, size.y);
        main->layoutStrips (false);
        auto& s = at (0);
        const auto track = StripControls::fader (s).getHeight() - 12;
        EXPECT_GE (track, 160) << size.y;
        // The handle may take at most a fifth of the track: 32 px on the shortest track allowed,
        // 160 px.
        EXPECT_LE ((double) StripControls::fader (s).getProperties()["faderHandleH"] * 5.0, (double) track) << size.y;
    }
}
