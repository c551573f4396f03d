// Where the panels of later subsystems live and how window sets move them: the
// Channels list (docked or its window, toggled), the Meter Strip and the
// Visualiser in their two places, the Hardware window, the rooms panel, the
// sidebar's folds, the video window and the Plug-In Manager; and a set saved,
// the program restarted through its settings file, and the set recalled.

#include "MainFixture.h"

#include "effects/metering/MeteringEffects.h"
#include "mainwindow/WindowSets.h"
#include "media/player/RetroPlayer.h"
#include "platform/A11y.h"
#include "plugins/PluginHost.h"
#include "tests/support/MessagePump.h"
#include "ui/meters/MeterSuiteMenus.h"

namespace
{
// The var takes shared ownership of the new DynamicObject, so nothing here deletes it. Calls nest
// to build a set with its "ui" object inside, and a key given twice keeps its last value.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        o->setProperty (key, value);
    return juce::var (o);
}

// Expected rectangles go through the parser the sets use, so a test can name a place in the same
// text it puts into a set or a setting.
juce::Rectangle<int> bounds (const char* text)
{
    return WindowSets::parseBounds (text);
}

// Fixture with a live main component and a recording announcement sink. The component stays off
// the desktop unless a test calls showInWindow, which wraps it in a window that does not own it.
struct PlacementWindow : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        // Built before the sink is set, so announcements made during construction are not among
        // the recorded entries.
        main = std::make_unique<MainComponent>();
        A11y::setSink (&sink);
        // The setter hands back the query it replaces, which TearDown puts back. Answering true
        // keeps the tests independent of whether the test process is in the foreground.
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }

    void TearDown() override
    {
        // The manager window hangs on the PluginHost singleton and not on the main component, so
        // it would outlive the test. If it was not opened the pointer is null and the delete does
        // nothing.
        delete PluginHost::instance().managerWindow.getComponent();
        // A static flag shared by the whole process; the folds test sets it, and the next test has
        // to start with the song list unfolded.
        SideDocks::MediaCompact::playlistCollapsed = false;
        // The window refers to the main component without owning it, so it lets go of it and is
        // destroyed before the base fixture tears down.
        if (holder != nullptr)
            holder->clearContentComponent();
        holder.reset();
        // The base goes first, while the sink is still in place, so anything announced during the
        // teardown lands in this fixture's member.
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        // The sink dies with the fixture; leaving its address set would give later announcements a
        // dangling pointer.
        A11y::setSink (nullptr);
    }

    // Belongs to the current main component. After a restart within a test this is another object,
    // so do not keep the reference across main.reset().
    juce::PropertiesFile& settings() { return *main->appProperties; }
    // Gives an empty string when nothing was recorded, so a comparison fails cleanly instead of
    // reading the back of an empty list.
    juce::String lastAnnouncement() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    /** Puts the main component into a window on the desktop, as the program does. */
    void showInWindow()
    {
        holder = std::make_unique<juce::DocumentWindow> ("Zantu Mix", juce::Colours::black, 0);
        // Passing true sizes the window to its content for a moment; the bounds set next override
        // that. Ownership stays with the fixture's pointer.
        holder->setContentNonOwned (main.get(), true);
        holder->setBounds (60, 40, 1100, 700);
        holder->setVisible (true);
    }

    A11y::RecordingSink sink;
    A11y::ForegroundQuery previousQuery = nullptr;
    std::unique_ptr<juce::DocumentWindow> holder;
};
} // namespace

TEST_F (PlacementWindow, theChannelsListOpensWhereItIsDockedAndClosesAgain)
{
    // As a window: at its kept bounds; its close button ends it on the next turn, keeping them.
    settings().setValue ("channelsWindowBounds", "200 150 320 480");
    // The bounds were stored first because the window takes them from the settings as it opens.
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::channelsWindow]->isVisible());
    EXPECT_EQ (main->panels[PanelNames::channelsWindow]->getBounds(), bounds ("200 150 320 480"));
    EXPECT_TRUE (settings().getBoolValue ("channelSidebar"));
    // No messages are run between the move and the next check, so the setting has to be written
    // within setBounds itself.
    main->panels[PanelNames::channelsWindow]->setBounds (210, 160, 330, 490);
    EXPECT_EQ (settings().getValue ("channelsWindowBounds"), "210 160 330 490") << "kept as it moves, for the next start";
    main->panels[PanelNames::channelsWindow]->closeButtonPressed();
    runMessages (30);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_FALSE (settings().getBoolValue ("channelSidebar"));

    // Docked: a panel at the left of the strips and never a window; docking an open list moves it.
    main->docks.toggleSidebar();
    // The list is open as a window at this point, so docking has something to move: the window
    // goes and the dock takes its place.
    main->docks.setChannelsDocked (true);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    ASSERT_NE (main->panels[PanelNames::channelsDock], nullptr);
    EXPECT_EQ (main->panels[PanelNames::channelsDock]->getParentComponent(), main.get());
    EXPECT_TRUE (settings().getBoolValue ("channelsDocked"));
    // The dock ends where the divider begins: with the dock at x 0 and 200 wide, the divider would
    // stand at 200.
    EXPECT_EQ (main->panels[PanelNames::channelsDock]->getX(), main->docks.channelsDivider.getX() - main->panels[PanelNames::channelsDock]->getWidth()) << "the divider follows it";
    // With the docked flag on, the same toggle acts on the dock, and closing it must not bring the
    // window up instead.
    main->docks.toggleSidebar();
    EXPECT_EQ (main->panels[PanelNames::channelsDock], nullptr);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);

    // Undocking a closed list leaves it closed; a set that docks the list never opens the window,
    // whatever its bounds say, and closes one that is open.
    main->docks.setChannelsDocked (false);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr);
    // Reopened as a window so that the first pass of the loop has an open window to close.
    main->docks.toggleSidebar();
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    // The order matters: the pass with true turns the open window into a dock, and the pass with
    // false then has a dock to close.
    for (const bool open : { true, false })
    {
        // "channelsDocked" says where the list lives and "chOpen" whether it is open. The bounds
        // are given in both passes and must have no effect in either.
        main->docks.applyWindowSet (object ({ { "ui", object ({ { "channelsDocked", 1 } }) },
                                              { "chOpen", open },
                                              { "channels", "10 10 300 300" } }));
        // A window opened by a posted message would show up only after the loop has turned, so the
        // check waits for that.
        runMessages (20);
        EXPECT_EQ (main->panels[PanelNames::channelsWindow], nullptr) << open;
        EXPECT_EQ (main->panels[PanelNames::channelsDock] != nullptr, open);
    }

    // An older set docks and undocks through the setter, moving an open list with it.
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "channelsDocked", 1 } }) }, { "chOpen", true } }));
    // Without a "ui" object the placement comes from "chDock". "chOpen" is missing too, yet the
    // open list stays open and lands at the given bounds.
    main->docks.applyWindowSet (object ({ { "chDock", false }, { "channels", "30 40 300 400" } }));
    EXPECT_FALSE (main->docks.channelsDocked);
    EXPECT_EQ (main->panels[PanelNames::channelsDock], nullptr);
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::channelsWindow]->getBounds(), bounds ("30 40 300 400"));
}

// Both panels have a docked and a windowed home. Each part checks the setter first and then the
// same move made by a set, where the docked state wins over any window bounds.
TEST_F (PlacementWindow, theMeterStripAndTheVisualiserLiveInTheirTwoPlaces)
{
    // The Meter Strip's docked flag and its dock being shown are two things.
    main->docks.setMeterStripDocked (true);
    EXPECT_EQ (lastAnnouncement(), "Meter Strip pinned to the bottom of the mixer");
    EXPECT_EQ (main->docks.meterDock, nullptr) << "a closed Meter Strip stays closed";
    // The layout object carries booleans as 0 or 1, hence the casts to int. Docked but closed
    // reads as "meterDocked" 1 and "meterDockShown" 0.
    auto ui = main->docks.captureUiLayout();
    EXPECT_EQ ((int) ui["meterDocked"], 1);
    EXPECT_EQ ((int) ui["meterDockShown"], 0);
    EXPECT_TRUE ((bool) main->docks.captureWindowSet()["mDock"]);
    // Showing the strip picks the place from the docked flag, so the dock appears and no window is
    // made.
    main->docks.showMeterStrip();
    ASSERT_NE (main->docks.meterDock, nullptr);
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    EXPECT_TRUE (settings().getBoolValue ("meterDockShown"));
    // Undocking an open strip also clears "meterDockShown", which speaks of the dock alone and not
    // of the strip being open in its window.
    main->docks.setMeterStripDocked (false);
    EXPECT_EQ (main->docks.meterDock, nullptr);
    ASSERT_NE (main->panels[PanelNames::meterStripWindow], nullptr) << "an open Meter Strip moves into its window";
    EXPECT_TRUE (main->panels[PanelNames::meterStripWindow]->isVisible());
    EXPECT_FALSE (settings().getBoolValue ("meterDockShown"));

    // A set with the Meter Strip docked and shown: the dock, and its window's bounds unused.
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "meterDocked", 1 }, { "meterDockShown", 1 } }) }, { "meters", "5 5 400 200" } }));
    EXPECT_TRUE (main->docks.meterStripDocked);
    EXPECT_NE (main->docks.meterDock, nullptr);
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    // "meterDockShown" is left out here and a missing key counts as off, so the dock closes while
    // the docked flag stays set.
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "meterDocked", 1 } }) } }));
    EXPECT_EQ (main->docks.meterDock, nullptr) << "docked but not shown";

    // The Visualiser pinned into the sidebar: its content there, no window; back again.
    main->docks.showVisualiser();
    // This place has to survive the window's destruction: pinning deletes the window, and
    // unpinning builds a new one that must return here.
    main->panels[PanelNames::visualiserWindow]->setBounds (100, 120, 500, 300);
    main->docks.setVisualiserPinned (true);
    EXPECT_EQ (lastAnnouncement(), "Visualiser pinned to the sidebar");
    EXPECT_EQ (main->panels[PanelNames::visualiserWindow], nullptr);
    ASSERT_NE (main->panels[PanelNames::visualiserPanel], nullptr);
    // The sidebar only refers to the panel, which is owned by the panels list, so the two have to
    // be set and cleared together.
    EXPECT_EQ (main->rightBar.visualiser, main->panels[PanelNames::visualiserPanel].get());
    EXPECT_TRUE (main->rightBar.holdsPanel());
    EXPECT_TRUE (main->rightBar.isVisible());
    // A height above zero shows that the sidebar laid the panel out and did not just add it.
    EXPECT_GT (main->panels[PanelNames::visualiserPanel]->getHeight(), 0);
    // The buttons' states are worked out in this call, made directly so the check does not wait
    // for a refresh.
    main->toolbarWidgetsControl.updateWindowToggles();
    EXPECT_TRUE (main->widgets.visualiserButton.getToggleState()) << "the toolbar's button is lit for the pinned Visualiser";
    main->docks.setVisualiserPinned (false);
    EXPECT_EQ (main->rightBar.visualiser, nullptr);
    ASSERT_NE (main->panels[PanelNames::visualiserWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::visualiserWindow]->getBounds(), bounds ("100 120 500 300")) << "the window comes back where it was";

    // The set asks for the pin and names window bounds as well; the pin decides and the bounds go
    // unused.
    main->docks.applyWindowSet (object ({ { "ui", object ({ { "visPinned", 1 } }) }, { "vis", "10 10 300 300" } }));
    EXPECT_EQ (main->panels[PanelNames::visualiserWindow], nullptr);
    EXPECT_NE (main->rightBar.visualiser, nullptr);
    // An empty "ui" object still counts as a layout: the missing "visPinned" reads as 0, so the
    // panel leaves the sidebar and the window opens at the set's bounds.
    main->docks.applyWindowSet (object ({ { "ui", object ({}) }, { "vis", "40 60 520 320" } }));
    EXPECT_EQ (main->rightBar.visualiser, nullptr);
    ASSERT_NE (main->panels[PanelNames::visualiserWindow], nullptr);
    EXPECT_EQ (main->panels[PanelNames::visualiserWindow]->getBounds(), bounds ("40 60 520 320"));
}

TEST_F (PlacementWindow, hardwareRoomsFoldsVideoAndThePluginManagerFollowTheSet)
{
    // The Hardware window, the rooms panel and the Plug-In Manager are captured and placed.
    main->setupControl.showHardwareSetup();
    ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
    // Only the position is chosen; the size is the window's own, so the expected bounds are read
    // back instead of written down.
    main->panels[PanelNames::hardwareWindow]->setTopLeftPosition (300, 200);
    const auto hardwareBounds = main->panels[PanelNames::hardwareWindow]->getBounds();
    main->setupControl.handleSetupMenu (59); // "Orvix Link"
    EXPECT_TRUE (main->online.orvixDockShown);
    EXPECT_EQ (lastAnnouncement(), "Orvix Link tab shown") << "the Setup menu's form is not quiet";
    EXPECT_EQ (main->rightBar.linkPanel, main->panels[PanelNames::roomsPanel].get());
    PluginHost::instance().showManager (main.get());
    auto* manager = PluginHost::instance().managerWindow.getComponent();
    ASSERT_NE (manager, nullptr);
    manager->setBounds (80, 90, 700, 420);
    // This set is the base for the rest of the test: it is applied again below and cloned for the
    // fold and video cases.
    const auto set = main->docks.captureWindowSet();
    EXPECT_EQ (set["hw"].toString(), WindowSets::boundsText (hardwareBounds));
    EXPECT_EQ (set["plugins"].toString(), "80 90 700 420");
    EXPECT_EQ ((int) set["ui"]["orvixDockShown"], 1);

    // The windows have no entry at all here, which closes them just as the missing layout keys
    // switch the rooms panel off.
    auto noWindows = object ({ { "ui", object ({}) } });
    main->docks.applyWindowSet (noWindows);
    // The hardware window may be gone or merely hidden, and both count as closed. The manager
    // window is only hidden, so the pointer taken above stays usable.
    EXPECT_TRUE (main->panels[PanelNames::hardwareWindow] == nullptr || ! main->panels[PanelNames::hardwareWindow]->isVisible());
    EXPECT_FALSE (manager->isVisible());
    EXPECT_FALSE (main->online.orvixDockShown);
    EXPECT_EQ (main->rightBar.linkPanel, nullptr);
    EXPECT_EQ (lastAnnouncement(), "Orvix Link tab shown") << "a window set docks and undocks quietly";
    main->docks.applyWindowSet (set);
    ASSERT_NE (main->panels[PanelNames::hardwareWindow], nullptr);
    EXPECT_TRUE (main->panels[PanelNames::hardwareWindow]->isVisible());
    EXPECT_EQ (main->panels[PanelNames::hardwareWindow]->getBounds(), hardwareBounds);
    EXPECT_TRUE (manager->isVisible());
    EXPECT_EQ (manager->getBounds(), bounds ("80 90 700 420"));
    EXPECT_TRUE (main->online.orvixDockShown);

    // Folds: the player and its song list through their toggles, the Visualiser panel directly,
    // and as many Meter Suite panels as both the set and the sidebar have.
    auto& bar = main->rightBar;
    // The test owns these two effects itself; the sidebar picks them up through their pin
    // parameter and not through a channel.
    std::vector<std::unique_ptr<MeterSuiteEffect>> suites;
    for (int i = 0; i < 2; ++i)
    {
        suites.push_back (createMeterSuite());
        suites.back()->setParamClamped (MeterSuiteMenus::pinToSidebar, 1.0f);
    }
    // Polling is what turns the pinned suites into sidebar panels, so it is called by hand instead
    // of waiting for it.
    bar.pollMeterPanels();
    ASSERT_EQ (bar.meterPanels.size(), 2u);
    // The cases build on each other. The first folds everything, and its third meter entry has no
    // panel and is ignored. The second has one entry, so panel 0 unfolds and panel 1 keeps its
    // fold, while the missing media, list and vis unfold. In the third, 1 counts as true and the
    // text in "meters" leaves both panels alone.
    const struct
    {
        juce::var folds;
        bool media, list, vis, meter0, meter1;
    } cases[] = {
        { object ({ { "media", true }, { "list", true }, { "vis", true }, { "meters", juce::Array<juce::var> { true, true, true } } }), true, true, true, true, true },
        { object ({ { "meters", juce::Array<juce::var> { false } } }), false, false, false, false, true },
        { object ({ { "media", 1 }, { "meters", "no list" } }), true, false, false, false, true },
    };
    for (const auto& c : cases)
    {
        // Copies of a var share one object, so without the clone the folds would be written into
        // the set itself.
        auto withFolds = set.clone();
        withFolds.getDynamicObject()->setProperty ("folds", c.folds);
        main->docks.applyWindowSet (withFolds);
        const auto what = juce::JSON::toString (c.folds, true);
        EXPECT_EQ (bar.player.folded, c.media) << what;
        EXPECT_EQ (SideDocks::MediaCompact::playlistCollapsed, c.list) << what;
        EXPECT_EQ (bar.visualiserFolded, c.vis) << what;
        EXPECT_EQ (bar.meterPanels[0]->collapsed, c.meter0) << what;
        EXPECT_EQ (bar.meterPanels[1]->collapsed, c.meter1) << what;
    }
    // The state left by the third case. The comparison is by text, so it also fixes the order in
    // which the folds are written.
    const auto folds = main->docks.captureWindowSet()["folds"];
    EXPECT_EQ (juce::JSON::toString (folds, true), R"({"media": true, "list": false, "vis": false, "meters": [false, true]})");

    // Video: opened only for a loaded video song, placed, pinned (hidden), closed.
    main->mediaControl.showRecorder (true);
    // The content exists only once the recorder has been shown, so the reference is taken after
    // that call.
    auto& media = *main->mediaControl.recorderContent();
    // Each call starts from a fresh clone of the captured set, so one case's video entry does not
    // leak into the next.
    const auto video = [&set] (juce::var v)
    {
        auto withVideo = set.clone();
        withVideo.getDynamicObject()->setProperty ("video", v);
        return withVideo;
    };
    main->docks.applyWindowSet (video (object ({ { "shown", true }, { "bounds", "50 60 640 360" } })));
    EXPECT_EQ (media.video.videoWindow, nullptr) << "no song loaded";
    // Nothing here creates the file; what differs between the two songs is the extension, and only
    // the mov one gets a window.
    const auto song = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("song.mp3");
    media.player.startStream (song.getFullPathName(), false);
    main->docks.applyWindowSet (video (object ({ { "shown", true } })));
    EXPECT_EQ (media.video.videoWindow, nullptr) << "not a video file";
    media.player.startStream (song.withFileExtension ("mov").getFullPathName(), false);
    main->docks.applyWindowSet (video (object ({ { "shown", true }, { "bounds", "50 60 640 360" } })));
    ASSERT_NE (media.video.videoWindow, nullptr);
    EXPECT_TRUE (media.video.videoWindow->isVisible());
    EXPECT_EQ (media.video.videoWindow->getBounds(), bounds ("50 60 640 360"));
    EXPECT_EQ (main->docks.captureWindowSet()["video"]["bounds"].toString(), "50 60 640 360");
    // Pinning keeps the window object but hides it, and its own flag has to agree with the
    // library's.
    main->docks.applyWindowSet (video (object ({ { "shown", true }, { "pinned", true }, { "bounds", "1 1 100 100" } })));
    EXPECT_TRUE (media.video.videoWindow->pinned && media.media.library.videoPinned);
    EXPECT_FALSE (media.video.videoWindow->isVisible());
    EXPECT_FALSE (main->docks.captureWindowSet()["video"].hasProperty ("bounds")) << "a pinned video has no window bounds";
    // With "shown" missing the window is destroyed, not hidden, and the pin is cleared along with
    // it.
    main->docks.applyWindowSet (video (object ({})));
    EXPECT_EQ (media.video.videoWindow, nullptr);
    EXPECT_FALSE (media.media.library.videoPinned);
    // The stream the second song replaced is freed by its timer; let it fire before the test ends.
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return RetroPlayer::liveRetirements() == 0; },
                                     RetroPlayer::releaseDelayMs + 5000));
}

// The set is saved first and the layout changed afterwards, so the state at quit differs from the
// set. The start must bring back the former and the recall the latter.
TEST_F (PlacementWindow, windowsLandWhereTheyWereAfterARestart)
{
    // Arrange the windows in the real window, save a set, quit.
    showInWindow();
    holder->setBounds (90, 70, 1000, 640);
    // Set explicitly so that the toggle opens the list as a window, which is the form the table of
    // places needs.
    settings().setValue ("channelsDocked", false);
    main->docks.toggleSidebar();
    main->docks.showMeterStrip();
    main->docks.showVisualiser();
    main->setupControl.showHardwareSetup();
    main->keysControl.showKeyCommands();
    main->mediaControl.showRecorder (true);
    main->padsControl.showPadEditorWindow();
    // Reads the panels anew on each call, because the restart replaces every window. A missing one
    // comes back as null.
    const auto windows = [this]
    {
        return std::vector<juce::DocumentWindow*> { main->panels[PanelNames::channelsWindow].get(), main->panels[PanelNames::meterStripWindow].get(),
                                                    main->panels[PanelNames::visualiserWindow].get(), main->panels[PanelNames::hardwareWindow].get(),
                                                    main->panels[PanelNames::keyCommandsWindow].get(), main->panels[PanelNames::mediaWindow].get(),
                                                    main->panels[PanelNames::padWindow].get() };
    };
    // Matched to the list above by index, so the two have to keep the same order and length.
    const char* const places[] = { "20 30 300 500", "340 500 800 260", "700 40 400 300", "400 120 600 420",
                                   "120 110 700 540", "150 160 820 560", "600 300 380 320" };
    std::vector<juce::Rectangle<int>> placed;
    for (size_t i = 0; i < windows().size(); ++i)
    {
        auto* window = windows()[i];
        ASSERT_NE (window, nullptr) << places[i];
        window->setBounds (bounds (places[i]));
        // The bounds the window really took are kept, so a limit a window puts on its own size is
        // already part of the expected value.
        placed.push_back (window->getBounds());
    }
    main->online.setOrvixDock (true, false);
    main->docks.saveWindowSet ("Gig");
    // From here on the layout moves away from the saved set, which gives the recall something to
    // undo.
    main->docks.setMeterStripDocked (true);
    main->docks.setVisualiserPinned (true);
    main->panels[PanelNames::channelsWindow]->setBounds (500, 400, 310, 450);
    // Turns null by itself when the window is deleted, which is how its end is seen after the
    // component is gone.
    juce::Component::SafePointer<juce::DocumentWindow> hardware (main->panels[PanelNames::hardwareWindow].get());
    // The window lets go of its content and is destroyed before the component, so it does not
    // point at a dead child.
    holder->clearContentComponent();
    holder.reset();
    main.reset();
    EXPECT_EQ (hardware, nullptr) << "the hardware window listens to the device manager that went with the window";

    // Start again on the same settings file: the Channels window and the docked and pinned
    // panels that were open come back by themselves; the recall puts every window where it was.
    main = std::make_unique<MainComponent>();
    // Opens at 60 40 1100 700 again, which is not the set's 90 70 1000 640, so the later check
    // proves that the recall moved the main window.
    showInWindow();
    runMessages (50);
    EXPECT_TRUE (main->docks.meterStripDocked);
    EXPECT_NE (main->docks.meterDock, nullptr);
    EXPECT_NE (main->rightBar.visualiser, nullptr);
    EXPECT_TRUE (main->online.orvixDockShown);
    ASSERT_NE (main->panels[PanelNames::channelsWindow], nullptr) << "the Channels list was open at quit";
    // These are the bounds at quit, not the set's 20 30 300 500: the start goes by the settings
    // and not by the saved set.
    EXPECT_EQ (main->panels[PanelNames::channelsWindow]->getBounds(), bounds ("500 400 310 450"));
    // Index 0 is the only stored set. The name is announced within the call, while the windows
    // need the messages run below.
    main->docks.recallWindowSet (0);
    EXPECT_EQ (lastAnnouncement(), "Window Set Gig");
    runMessages (80);
    EXPECT_EQ (holder->getBounds(), bounds ("90 70 1000 640"));
    EXPECT_FALSE (main->docks.meterStripDocked);
    EXPECT_EQ (main->docks.meterDock, nullptr);
    EXPECT_EQ (main->rightBar.visualiser, nullptr);
    // The docked strip and the pinned Visualiser must have windows again here, since the set was
    // saved before they were moved.
    for (size_t i = 0; i < windows().size(); ++i)
    {
        auto* window = windows()[i];
        ASSERT_NE (window, nullptr) << places[i];
        EXPECT_TRUE (window->isVisible()) << places[i];
        EXPECT_EQ (window->getBounds(), placed[i]) << places[i];
    }
    EXPECT_TRUE (main->online.orvixDockShown);
}
