// The Visualiser in the main window: the host record's settings (with
// damaged stored texts), the monitor tempo copy, opening the window once,
// pinning it into the sidebar and back, full screen leaving the stored bounds
// alone, the window's title following the monitored channel, the pinned
// picture leaving nothing of itself in the main window when it goes, and the
// mixer taking clicks while the picture is drawn full screen.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "mainwindow/WindowSets.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XDesktop.h"
#include "tests/ui/meters/GlDriversKept.h"
#include "ui/meters/VisualiserHost.h"
#include "ui/meters/VisualiserWindow.h"

#include <cmath>
#include <functional>

namespace
{
/** Other suites of this binary show the Visualiser too (window sets, commands, teardown): after
    the last test the drivers their contexts loaded stay in memory until the process ends. */
struct GlDriversEnvironment : ::testing::Environment
{
    void TearDown() override { testkit::keepGlDriversLoaded(); }
};
[[maybe_unused]] ::testing::Environment* const glDrivers = ::testing::AddGlobalTestEnvironment (new GlDriversEnvironment);

struct VisualiserMain : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        previousSink = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery ([]
                                                  { return true; });
    }

    void TearDown() override
    {
        testkit::keepGlDriversLoaded();
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (previousSink);
    }

    juce::PropertiesFile& settings() { return *main->appProperties; }
    VisualiserUi::Window* window() const { return dynamic_cast<VisualiserUi::Window*> (main->panels[PanelNames::visualiserWindow].get()); }
    VisualiserUi::Content* pinned() const { return dynamic_cast<VisualiserUi::Content*> (main->rightBar.visualiser); }
    bool heard (const juce::String& text) const
    {
        return std::any_of (sink.entries.begin(), sink.entries.end(), [&] (auto& e)
                            { return e.text == text; });
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};
} // namespace

TEST_F (VisualiserMain, theHostReadsDamagedSettingsAsTheBodyShowsThem)
{
    settings().setValue ("visMode", "20");
    settings().setValue ("visIntensity", "nan");
    settings().setValue ("visAutoEvery", "7");
    settings().setValue ("visTempoSource", "x");
    auto host = main->docks.makeVisHost();
    EXPECT_EQ (host.getMode(), 20);
    EXPECT_EQ (host.getIntensity(), 1.0f);
    EXPECT_EQ (host.getTempoSource(), 0);
    VisualiserUi::Content body (host);
    EXPECT_EQ (body.canvas.mode.load(), 15);
    EXPECT_EQ (body.intervalMenu.getText(), "Every 16 beats");
    EXPECT_EQ (body.intensitySlider.getValue(), 1.0);

    settings().setValue ("visIntensity", "3.5");
    EXPECT_EQ (VisualiserUi::Content (main->docks.makeVisHost()).intensitySlider.getValue(), 2.0);

    host.setMode (4);
    host.setAutoEvery (3);
    host.setFollowBpm (true);
    host.setIntensity (0.5f);
    host.saveBounds ({ 120, 80, 800, 500 });
    EXPECT_EQ (settings().getIntValue ("visMode"), 4);
    EXPECT_EQ (settings().getIntValue ("visAutoEvery"), 3);
    EXPECT_TRUE (settings().getBoolValue ("visFollowBpm"));
    EXPECT_DOUBLE_EQ (settings().getDoubleValue ("visIntensity"), 0.5);
    EXPECT_EQ (settings().getValue ("visBounds"), "120 80 800 500");

    // The monitor tempo comes over as a plain copy.
    main->engine.monitorTempoPublished.bpm = 126.0f;
    main->engine.monitorTempoPublished.locked = true;
    main->engine.monitorTempoPublished.onsetCount = 9;
    main->engine.monitorTempoPublished.lastOnsetMs = 4321.0;
    const auto tempo = host.monitorTempo();
    EXPECT_EQ (tempo.bpm, 126.0f);
    EXPECT_TRUE (tempo.locked);
    EXPECT_EQ (tempo.onsetCount, 9);
    EXPECT_EQ (tempo.lastOnsetMs, 4321.0);
}

TEST_F (VisualiserMain, withoutASettingsFileTheGettersGiveTheirDefaults)
{
    main->appProperties.reset();
    auto host = main->docks.makeVisHost();
    EXPECT_EQ (host.getMode(), 0);
    EXPECT_FALSE (host.getFollowBpm());
    EXPECT_EQ (host.getIntensity(), 1.0f);
    EXPECT_FALSE (host.getAuto());
    EXPECT_EQ (host.getAutoEvery(), 1);
    host.setMode (3);
    EXPECT_EQ (host.getMode(), 0);
    main->docks.showVisualiser();
    ASSERT_NE (window(), nullptr);
    EXPECT_EQ (window()->getWidth(), VisualiserUi::defaultWindowWidth);
    EXPECT_EQ (window()->getHeight(), VisualiserUi::defaultWindowHeight);
}

TEST_F (VisualiserMain, theWindowOpensOncePinsIntoTheSidebarAndComesBack)
{
    main->docks.showVisualiser();
    auto* first = window();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    main->docks.showVisualiser();
    EXPECT_EQ (window(), first) << "a second call raises the same window";

    first->setBounds (140, 90, 700, 450);
    EXPECT_EQ (settings().getValue ("visBounds"), "140 90 700 450");

    // Full screen: the controls go, the stored bounds stay.
    first->content()->fullScreenButton.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_TRUE (first->fullScreen);
    EXPECT_FALSE (first->content()->controlsShown);
    EXPECT_TRUE (heard ("Visualiser full screen"));
    first->setBounds (0, 0, 1900, 1000);
    EXPECT_EQ (settings().getValue ("visBounds"), "140 90 700 450");
    first->content()->controlsShown = false;
    EXPECT_TRUE (first->content()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (first->fullScreen);
    EXPECT_TRUE (heard ("Visualiser window"));
    first->setBounds (140, 90, 700, 450);

    // The window's pin button: the window goes on a later turn, the body sits in the sidebar.
    first->content()->pinButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::visualiserWindow] == nullptr; }));
    ASSERT_NE (pinned(), nullptr);
    EXPECT_EQ (pinned()->getParentComponent(), &main->rightBar);
    EXPECT_TRUE (pinned()->pinButton.getToggleState());
    EXPECT_EQ (main->rightBar.bottomTab, 1);
    EXPECT_TRUE (settings().getBoolValue ("visPinned"));
    EXPECT_TRUE (heard ("Visualiser pinned to the sidebar"));

    // showVisualiser while pinned keeps it pinned.
    sink.entries.clear();
    main->docks.showVisualiser();
    EXPECT_EQ (main->panels[PanelNames::visualiserWindow], nullptr);
    EXPECT_TRUE (heard ("Visualiser pinned to the sidebar"));

    pinned()->pinButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::visualiserWindow] != nullptr; }));
    EXPECT_EQ (main->rightBar.visualiser, nullptr);
    EXPECT_EQ (main->rightBar.bottomTab, 0);
    EXPECT_EQ (window()->getBounds(), juce::Rectangle<int> (140, 90, 700, 450)) << "back at the last bounds outside full screen";
    EXPECT_FALSE (window()->content()->pinButton.getToggleState());
    EXPECT_TRUE (heard ("Visualiser back in its window"));
    EXPECT_FALSE (settings().getBoolValue ("visPinned"));

    // Its close button ends it on a later turn.
    window()->closeButtonPressed();
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::visualiserWindow] == nullptr; }));
}

TEST_F (VisualiserMain, theTitleFollowsTheChosenChannelAndTheMeterStripPicker)
{
    main->docks.showVisualiser();
    auto* body = window()->content();
    auto host = main->docks.makeVisHost();
    host.setMonitorStrip (nullptr);
    window()->updateTitle();
    EXPECT_EQ (window()->getName(), "No input - Visualiser");

    auto strips = host.strips();
    ASSERT_GE (strips.size(), 2u);
    body->rebuildSourceList();
    body->sourceMenu.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (host.monitorStrip(), strips[1]);
    EXPECT_EQ (window()->getName(), strips[1]->channel().identity().name + " - Visualiser");

    // A choice made elsewhere (the Meter Strip's picker) reaches the menu and the title on the
    // body's ticks (how soon is the timer's business, not a loaded test machine's).
    host.setMonitorStrip (strips[0]);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return body->sourceMenu.getSelectedId() == 1; },
                                     10000));
    EXPECT_EQ (window()->getName(), strips[0]->channel().identity().name + " - Visualiser");
}

// Pins the fault where the sidebar's picture was taken out of the window before its OpenGL
// context closed: the context then left its own child window in the main window and its entry in
// the window's list of contexts to repaint, which the next Expose called after it was freed.
TEST_F (VisualiserMain, aPinnedPictureLeavesNothingBehindInTheMainWindowWhenItGoes)
{
    if (! VisualiserUi::displayHasOpenGL())
        GTEST_SKIP() << "this display has no GLX";
    showInFront();
    const auto handle = (unsigned long) (juce::pointer_sized_uint) main->getWindowHandle();
    ASSERT_TRUE (xdesktop::childrenOf (handle).empty());
    main->docks.saveWindowSet ("Unpinned");

    const struct
    {
        const char* how;
        std::function<void()> takeOut;
    } ways[] = {
        { "unpinned", [this]
          { main->docks.setVisualiserPinned (false); } },
        { "a window set without it recalled", [this]
          { main->docks.recallWindowSet (0); } },
    };
    for (const auto& way : ways)
    {
        main->docks.setVisualiserPinned (true);
        main->panels[PanelNames::visualiserWindow].reset();
        ASSERT_NE (pinned(), nullptr) << way.how;
        auto& canvas = pinned()->canvas;
        ASSERT_TRUE (testkit::pumpUntil ([&]
                                         { return canvas.framesDrawn.load() > 0 || ! canvas.usingOpenGL(); },
                                         20000))
            << way.how;
        ASSERT_TRUE (canvas.usingOpenGL()) << way.how;
        EXPECT_EQ (xdesktop::childrenOf (handle).size(), 1u) << way.how << ": the picture draws in a window of its own";

        way.takeOut();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return main->rightBar.visualiser == nullptr; }))
            << way.how;
        main->panels[PanelNames::visualiserWindow].reset();
        EXPECT_TRUE (xdesktop::childrenOf (handle).empty()) << way.how << ": the picture's window stayed in the main window";
        // The main window redrawn afterwards repaints only the contexts it still holds.
        ASSERT_TRUE (xdesktop::expose (handle));
        runMessages (100);
    }
}

// Pins the faults where the render thread's buffer swaps held the display connection's lock nearly
// all the time, or read the clicks into the connection's queue, where the message loop (woken only
// by bytes on the socket) did not see them: the mixer's clicks waited seconds (or for ever) while
// the picture was drawn.
TEST_F (VisualiserMain, everyClickOnAStripsMuteReachesTheEngineWhileThePictureIsDrawnFullScreen)
{
    if (! VisualiserUi::displayHasOpenGL())
        GTEST_SKIP() << "this display has no GLX";
    showInFront();
    ASSERT_FALSE (main->mixer.strips.isEmpty());
    auto* strip = main->mixer.strips[0];
    ASSERT_TRUE (StripControls::muteButton (*strip).isShowing());
    const auto pointerWas = juce::Desktop::getMousePosition();
    struct PointerBack
    {
        juce::Point<int> at;
        ~PointerBack() { xdesktop::movePointer (at.x, at.y); }
    } pointerBack { pointerWas };
    const auto centre = StripControls::muteButton (*strip).getScreenBounds().getCentre();
    const auto clickReaches = [&] (bool before)
    {
        // Away first: xdotool's synchronous move waits long for a pointer already at its target.
        return xdesktop::movePointer (centre.x, centre.y + 40) && xdesktop::click (centre.x, centre.y) && testkit::pumpUntil ([&]
                                                                                                                              { return strip->channel().engine().muted.load() != before; },
                                                                                                                              10000);
    };
    ASSERT_TRUE (clickReaches (false)) << "a click on M reaches the engine without the Visualiser";

    // The largest picture: full screen, on the dearest mode, and drawing.
    main->docks.showVisualiser();
    ASSERT_NE (window(), nullptr);
    auto* body = window()->content();
    body->selectMode (13);
    body->fullScreenButton.triggerClick();
    testkit::pumpPostedCalls();
    ASSERT_TRUE (window()->fullScreen);
    // Without a window manager nobody enlarges the window: the test gives it the whole screen.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    window()->setBounds (screen);
    auto& canvas = body->canvas;
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return canvas.framesDrawn.load() > 3 || ! canvas.usingOpenGL(); },
                                     20000));
    ASSERT_TRUE (canvas.usingOpenGL());
    EXPECT_EQ (canvas.getWidth(), screen.getWidth()) << "the picture is as wide as the screen";

    // The mixer raised in front of it (without a window manager nobody else does), its strip's M
    // clicked through the X server.
    ASSERT_TRUE (xdesktop::raise ((unsigned long) (juce::pointer_sized_uint) main->getWindowHandle()));
    testkit::pumpUntil ([]
                        { return false; },
                        200);
    for (int click = 0; click < 10; ++click)
    {
        const bool before = strip->channel().engine().muted.load();
        const int framesBefore = canvas.framesDrawn.load();
        ASSERT_TRUE (clickReaches (before)) << "click " << click + 1 << " did not reach the engine";
        EXPECT_EQ (StripControls::muteButton (*strip).getToggleState(), ! before);
        EXPECT_TRUE (testkit::pumpUntil ([&]
                                         { return canvas.framesDrawn.load() > framesBefore; },
                                         10000))
            << "the picture stopped while the mixer was used";
    }
    EXPECT_GT (canvas.rateReached.load(), 0);
    window()->closeButtonPressed();
    EXPECT_TRUE (testkit::pumpUntil ([this]
                                     { return main->panels[PanelNames::visualiserWindow] == nullptr; }));
}
