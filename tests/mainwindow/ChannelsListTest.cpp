// The Channels list in the main window: the host record acting on the strips
// and the settings file, the list docked and in its window with the PIN, On
// top and close buttons, and the Find Channel popup's choice.

#include "MainFixture.h"

#include "mainwindow/WindowSets.h"
#include "platform/A11y.h"
#include "ui/controls/GlassPopup.h"
#include "ui/meters/FindChannel.h"

namespace
{
// Fixture for the Channels list tests: each test gets its own main window, and what the window
// announces lands in sink, where said() reads the newest text. The foreground query and the sink
// are program-wide settings, so the earlier values are kept here and put back after the test.
struct ChannelsList : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        main->setSize (900, 700);
        previousSink = A11y::setSink (&sink);
        // Answers that the program is in front, so that announcements don't depend on which window
        // has the focus while the tests run.
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its popup open, so it is dismissed here.
        // The message loop then gets a turn to finish the closing before the base fixture takes
        // down the rest.
        if (auto* popup = GlassPopup::current())
            popup->exitModalState (0);
        runMessages (20);
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        // The sink is a member of this fixture, so the program-wide pointer to it must be replaced
        // before the fixture is destroyed.
        A11y::setSink (previousSink);
    }

    juce::PropertiesFile& settings() { return *main->appProperties; }
    // Only the newest announcement, or an empty text when there is none. Nothing clears the sink
    // during a test, so a check has to follow its action before something else speaks.
    juce::String said() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};
} // namespace

// Each round starts and ends with the list closed, so the place is chosen before the list opens.
// The announcements are the same in both places.
TEST_F (ChannelsList, toggleOpensAndClosesInEachPlace)
{
    for (const bool docked : { false, true })
    {
        main->docks.setChannelsDocked (docked);
        main->docks.toggleSidebar();
        EXPECT_EQ (said(), "Channels window open") << docked;
        EXPECT_TRUE (settings().getBoolValue ("channelSidebar"));
        // The list has one place at a time: with docked false the window exists and the dock panel
        // is null, with docked true the other way round.
        EXPECT_EQ (main->panels[PanelNames::channelsWindow] != nullptr, ! docked);
        EXPECT_EQ (main->panels[PanelNames::channelsDock] != nullptr, docked);
        EXPECT_EQ (main->docks.channelsDivider.isVisible(), docked);
        if (docked)
        {
            // The docked panel is a child of the main component and no window of its own, so it
            // hides the On top button. PIN shows the place: on when docked, off in the window.
            EXPECT_EQ (main->panels[PanelNames::channelsDock]->getParentComponent(), main.get());
            EXPECT_FALSE (main->panels[PanelNames::channelsDock]->onTopButton.isVisible());
            EXPECT_TRUE (main->panels[PanelNames::channelsDock]->pinButton.getToggleState());
        }
        else
        {
            EXPECT_TRUE (main->panels[PanelNames::channelsWindow]->panel->onTopButton.isVisible());
            EXPECT_FALSE (main->panels[PanelNames::channelsWindow]->panel->pinButton.getToggleState());
        }
        main->docks.toggleSidebar();
        EXPECT_EQ (said(), "Channels window closed") << docked;
        EXPECT_FALSE (settings().getBoolValue ("channelSidebar"));
        EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
        EXPECT_EQ (main->panels[PanelNames::channelsDock], nullptr);
        EXPECT_FALSE (main->docks.channelsDivider.isVisible());
    }
}

TEST_F (ChannelsList, pinAndTheCloseButtonActAfterTheirClick)
{
    // Folded both in the file and in the running object, so that the checks after PIN can show
    // that docking clears both.
    settings().setValue ("channelDockCollapsed", true);
    main->docks.channelDockCollapsed = true;
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);

    // PIN in the window: the window and its panel stay until the click has returned.
    auto& pin = main->panels[PanelNames::channelsWindow]->panel->pinButton;
    // The state is set without a notification and the handler called by hand, so onClick runs once
    // and finds the button already on, as after a real click.
    pin.setToggleState (true, juce::dontSendNotification);
    pin.onClick();
    // The handler belongs to a button inside this window. Closing the window within the call would
    // destroy the button while its own handler runs, so the move to the dock waits for the message
    // loop.
    EXPECT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    // The window goes during this turn, and pin refers to a button in it: don't use pin below this
    // line.
    runMessages (30);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    ASSERT_NE (main->panels[PanelNames::channelsDock], nullptr);
    EXPECT_TRUE (main->docks.channelsDocked);
    EXPECT_FALSE (main->docks.channelDockCollapsed) << "docked unfolded";
    EXPECT_FALSE (settings().getBoolValue ("channelDockCollapsed"));

    // And back: PIN off on the dock.
    main->panels[PanelNames::channelsDock]->pinButton.setToggleState (false, juce::dontSendNotification);
    main->panels[PanelNames::channelsDock]->pinButton.onClick();
    EXPECT_NE (main->panels[PanelNames::channelsDock], nullptr);
    runMessages (30);
    EXPECT_EQ (main->panels[PanelNames::channelsDock], nullptr);
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);

    // The close button closes on a later turn and stores the list as closed.
    main->panels[PanelNames::channelsWindow]->closeButtonPressed();
    EXPECT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    runMessages (30);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_FALSE (settings().getBoolValue ("channelSidebar"));
    EXPECT_EQ (said(), "Channels window closed");
}

TEST_F (ChannelsList, theWindowOpensAtItsStoredBoundsOrCentred)
{
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    // With no stored bounds the size is that of the content, so it is read from there and not from
    // the window, whose frame may add to it.
    auto* content = main->panels[PanelNames::channelsWindow]->getContentComponent();
    EXPECT_EQ (content->getWidth(), 260);
    EXPECT_EQ (content->getHeight(), 560);
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Whole-number halving can shift a centre by a pixel, hence the tolerance.
    EXPECT_NEAR (main->panels[PanelNames::channelsWindow]->getBounds().getCentreX(), display.getCentreX(), 2);
    main->docks.toggleSidebar();

    // Read as x, y, width and height, with commas, semicolons or spaces between them. The window
    // writes them back with spaces only, as the next stored text shows.
    settings().setValue ("channelsWindowBounds", "100,120;300 500");
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow]->getBounds(), juce::Rectangle<int> (100, 120, 300, 500));
    main->panels[PanelNames::channelsWindow]->setBounds (150, 160, 300, 500);
    // Stored as the window moves, without a turn of the message loop.
    EXPECT_EQ (settings().getValue ("channelsWindowBounds"), "150 160 300 500");
    main->panels[PanelNames::channelsWindow]->setVisible (false);
    main->panels[PanelNames::channelsWindow]->setBounds (10, 10, 300, 500);
    EXPECT_EQ (settings().getValue ("channelsWindowBounds"), "150 160 300 500") << "nothing stored while hidden";

    // On top is kept for the next opening.
    main->panels[PanelNames::channelsWindow]->setVisible (true);
    auto& onTop = main->panels[PanelNames::channelsWindow]->panel->onTopButton;
    onTop.setToggleState (true, juce::dontSendNotification);
    onTop.onClick();
    EXPECT_TRUE (main->panels[PanelNames::channelsWindow]->isAlwaysOnTop());
    EXPECT_EQ (said(), "Channels window stays on top");
    // Closes and reopens the list. The window is a new one, so onTop no longer refers to a live
    // button and the checks fetch the button again.
    main->docks.toggleSidebar();
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::channelsWindow]->isAlwaysOnTop());
    EXPECT_TRUE (main->panels[PanelNames::channelsWindow]->panel->onTopButton.getToggleState());

    // A damaged text with huge numbers still gives a window on a display.
    main->docks.toggleSidebar();
    // Both positions are far outside the range of a 32-bit int (about 2.1 thousand million either
    // way), while the size is a usable 400 by 400.
    settings().setValue ("channelsWindowBounds", "99999999999 -99999999999 400 400");
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    // Where the window lands is left open: it only has to overlap the area the displays cover
    // together.
    EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().getTotalBounds (true).intersects (main->panels[PanelNames::channelsWindow]->getBounds()));
}

TEST_F (ChannelsList, theHostShowsHidesAndSelectsThroughTheStrips)
{
    auto* a = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    auto* b = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    main->layoutStrips (true);
    // The host is called directly here, with the list itself never opened.
    auto host = main->docks.makeSidebarHost();
    const auto all = host.getChannels();
    ASSERT_EQ (all.size(), (size_t) main->mixer.strips.size());

    // Selected before it is hidden, so that the check below can tell a kept selection from one
    // that was never there.
    b->setSelected (true);
    host.setShown ({ b }, false);
    EXPECT_TRUE (b->channel().identity().hidden);
    EXPECT_FALSE (b->isVisible());
    EXPECT_TRUE (b->selected) << "a hidden channel keeps its selection";
    EXPECT_EQ (host.getChannels(), all) << "hidden channels are listed too";

    const auto view = main->stripViewport.getViewPosition();
    // An empty list changes nothing: b stays hidden although the call says to show, and the strips
    // don't scroll.
    host.setShown ({}, true);
    EXPECT_TRUE (b->channel().identity().hidden);
    EXPECT_EQ (main->stripViewport.getViewPosition(), view);

    // b is still hidden. It becomes the only selected one of the two, the anchor and the keyboard
    // cursor's strip all the same, but the view has nowhere to scroll to.
    host.selectChannel (b);
    EXPECT_TRUE (b->selected);
    EXPECT_FALSE (a->selected);
    EXPECT_EQ (main->mixer.anchorStrip(), b);
    EXPECT_EQ (main->stripsControl.keyboardCursor.getComponent(), b);
    EXPECT_FALSE (main->stripsControl.scrollAnim.isTimerRunning()) << "no scroll to a hidden channel";
    EXPECT_EQ (said(), b->channel().identity().name + ", selected");

    // The stored texts: an unchanged one leaves the file as it was.
    host.saveSizes ("80,200");
    EXPECT_EQ (host.loadSizes(), "80,200");
    const auto file = settings().getFile();
    const juce::Time old (2020, 0, 1, 0, 0);
    // Dated back so that a rewrite would show as a newer time. Without this, a write moments after
    // the first could carry the same time and go unnoticed. Months count from 0 in juce::Time, so
    // 0 is January.
    ASSERT_TRUE (file.setLastModificationTime (old));
    host.saveSizes ("80,200");
    EXPECT_EQ (file.getLastModificationTime(), old);
    host.saveCollapsed ("AUDIO");
    EXPECT_EQ (host.loadCollapsed(), "AUDIO");
}

TEST_F (ChannelsList, findChannelChoosesAndShowsAHiddenChannel)
{
    showInFront();
    auto* a = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    auto* b = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
    main->layoutStrips (true);
    // Folded away without being hidden (as in a folded stack): never offered.
    for (auto* s : main->mixer.strips)
        s->setVisible (false);
    main->docks.showFindChannel();
    EXPECT_EQ (GlassPopup::current(), nullptr) << "no channel to offer: no popup";

    a->setVisible (true);
    // Find Channel offers strips that are visible or marked hidden. Now a counts by the first and
    // b by the second, while the other strips are neither.
    b->channel().setIdentityField (&ChannelModel::Identity::hidden, true);
    // Gives the choice of b a selection to replace.
    a->setSelected (true);
    main->docks.showFindChannel();
    runMessages (30);
    auto* popup = GlassPopup::current();
    ASSERT_NE (popup, nullptr);
    auto* panel = dynamic_cast<FindChannelUi::Panel*> (popup->getContent());
    ASSERT_NE (panel, nullptr);
    // An ASSERT, since the next lines index the list. The candidates come in mixer order, a before
    // b.
    ASSERT_EQ (panel->candidates.size(), 2u) << "the folded channels are not offered";
    EXPECT_EQ (panel->candidates[0].getComponent(), a);
    EXPECT_EQ (panel->candidates[1].getComponent(), b);

    // Rows count from 0, so row 1 is b.
    panel->matchList.selectRow (1);
    panel->chooseSelected();
    runMessages (30);
    // Unlike the host's selectChannel, which leaves a hidden channel hidden, choosing it here
    // shows it first-hand in the mixer as well as selecting it.
    EXPECT_FALSE (b->channel().identity().hidden);
    EXPECT_TRUE (b->isVisible());
    EXPECT_TRUE (b->selected);
    EXPECT_FALSE (a->selected) << "selected alone";
    EXPECT_EQ (main->mixer.anchorStrip(), b);
    EXPECT_EQ (main->stripsControl.keyboardCursor.getComponent(), b);
    EXPECT_EQ (said(), b->channel().identity().name + ", selected");
    // Asked for afresh, because popup and panel point to what has closed by now.
    EXPECT_EQ (GlassPopup::current(), nullptr) << "the popup closed";
}
