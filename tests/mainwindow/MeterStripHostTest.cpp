// The Meter Strip in the main window: the host record's monitor Meter Suite
// and its settings, and the two placements (dock and window) with the switch
// between them, the window's bounds and size limits.

#include "MainFixture.h"

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/meters/MeterStripHost.h"
#include "ui/meters/MeterStripWindow.h"

namespace
{
// Records announcements in a sink of its own, with the foreground query answering true, so that
// what is heard doesn't depend on which application is in front.
struct MeterStripMain : MainFixture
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
        // The base goes first, while the sink is still installed, so anything announced during
        // teardown lands in a live object. Then the previous query and sink return before the
        // member sink is destroyed.
        MainFixture::TearDown();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (previousSink);
    }

    juce::PropertiesFile& settings() { return *main->appProperties; }
    static void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    // Looked up at each call, because switching the placement deletes the window. Null means that
    // there is none, or that the panel holds another type.
    MeterStripUi::Window* window() const { return dynamic_cast<MeterStripUi::Window*> (main->panels[PanelNames::meterStripWindow].get()); }
    // The dock's counterpart of window(), with the same need to ask again after a switch.
    MeterStripUi::Content* dock() const { return dynamic_cast<MeterStripUi::Content*> (main->docks.meterDock); }
    // Searches the whole record for the exact text. It tells that something was announced at some
    // point in the test, not when or how often.
    bool heard (const juce::String& text) const
    {
        return std::any_of (sink.entries.begin(), sink.entries.end(), [&] (auto& e)
                            { return e.text == text; });
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};

// Keeps overwriting the result, so the last match in strip order wins; null when there is none.
ChannelStrip* lastOfType (MainComponent& main, int type)
{
    ChannelStrip* found = nullptr;
    for (auto* s : main.mixer.strips)
        if (s->channel().identity().type == type)
            found = s;
    return found;
}
} // namespace

TEST_F (MeterStripMain, theHostInstallsOneMonitorSuiteAndPicksItsChannel)
{
    // A second Master makes the last one differ from the first, so the default choice below can be
    // told apart.
    main->mixer.addChannel (ChannelStrip::Master);
    auto host = main->docks.makeMeterHost();
    EXPECT_EQ (host.zoom, 74);
    EXPECT_TRUE (host.getLargeShown());
    EXPECT_EQ (host.getSizes(), "");

    // The first call creates and installs the suite. The checks after it see the same object from
    // the host, the engine and the list of instances, where it stands once.
    auto* suite = host.meterSuite();
    ASSERT_NE (suite, nullptr);
    EXPECT_EQ (host.meterSuite(), suite) << "later calls return the installed suite";
    EXPECT_EQ (main->engine.monitorEffectLive.load(), suite);
    EXPECT_GE (main->engine.monitorL.size(), 512u);
    EXPECT_EQ (std::count (meterSuiteInstances.begin(), meterSuiteInstances.end(), suite), 1);
    auto* lastMaster = lastOfType (*main, ChannelStrip::Master);
    EXPECT_EQ (host.monitorStrip(), lastMaster) << "without a saved source the last Master is monitored";

    // A saved "type:index" picks that strip once nothing is monitored.
    host.setMonitorStrip (nullptr);
    EXPECT_EQ (host.monitorStrip(), nullptr);
    auto* audio2 = findStrip (*main, ChannelStrip::Audio, 2);
    ASSERT_NE (audio2, nullptr);
    // The saved text is type and index: "0:2" picks the second strip looked up here, of type
    // Audio.
    settings().setValue ("meterSuiteSource", "0:2");
    // Called for its effect: with nothing monitored, it resolves the saved source again.
    host.meterSuite();
    EXPECT_EQ (host.monitorStrip(), audio2);

    // Choosing a strip stores it; clearing keeps what was stored.
    host.setMonitorStrip (lastMaster);
    EXPECT_EQ (settings().getValue ("meterSuiteSource"), "4:" + juce::String (lastMaster->channel().identity().index));
    // Clearing stops the monitoring in the engine but leaves the stored choice, so a later call
    // can find the strip again.
    host.setMonitorStrip (nullptr);
    EXPECT_EQ (main->engine.monitorChannel.load(), nullptr);
    EXPECT_EQ (settings().getValue ("meterSuiteSource"), "4:" + juce::String (lastMaster->channel().identity().index));

    // The strips come in their x order.
    const auto list = host.strips();
    EXPECT_EQ (list.size(), (size_t) main->mixer.strips.size());
    // Order is judged by position on the screen, whatever order the strips are stored in.
    EXPECT_TRUE (std::is_sorted (list.begin(), list.end(), [] (auto* a, auto* b)
                                 { return a->getX() < b->getX(); }));
}

TEST_F (MeterStripMain, withoutASettingsFileTheReadersGiveTheirDefaults)
{
    // Done before the host is made, so its zoom is read without a file too. settings() would
    // dereference null from here on and can't be used in this test.
    main->appProperties.reset();
    auto host = main->docks.makeMeterHost();
    EXPECT_EQ (host.zoom, 74);
    EXPECT_TRUE (host.getLargeShown());
    EXPECT_EQ (host.getSizes(), "");
    EXPECT_EQ (host.getPanelList(), "");
    // The writers have nowhere to store their values and must simply return.
    host.setZoom (90);
    host.setSizes ("fold=1");
    ASSERT_NE (host.meterSuite(), nullptr);
    EXPECT_EQ (host.monitorStrip(), lastOfType (*main, ChannelStrip::Master));
}

TEST_F (MeterStripMain, theCommandsOpenTheMeterStripAndMoveIt)
{
    ASSERT_TRUE (main->commands.perform ("window.meters"));
    ASSERT_NE (window(), nullptr);
    // The body has one column for each visible strip, in the window and in the dock alike.
    EXPECT_EQ (window()->content()->columns.size(), (int) main->stripsControl.visibleStrips().size());
    // The command flips the placement: the window is gone at once and the dock is a child of the
    // main window. Performed again, it goes back.
    ASSERT_TRUE (main->commands.perform ("window.meterPin"));
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    ASSERT_NE (dock(), nullptr);
    EXPECT_EQ (dock()->columns.size(), (int) main->stripsControl.visibleStrips().size());
    EXPECT_EQ (dock()->getParentComponent(), main.get());
    ASSERT_TRUE (main->commands.perform ("window.meterPin"));
    EXPECT_NE (window(), nullptr);
}

TEST_F (MeterStripMain, theDockTogglesAndTheWindowOnlyRaises)
{
    // Chosen before anything is shown, so the strip opens as a dock straight away.
    main->docks.setMeterStripDocked (true);
    main->docks.showMeterStrip();
    ASSERT_NE (dock(), nullptr);
    EXPECT_TRUE (dock()->docked);
    EXPECT_TRUE (dock()->pinButton.getToggleState());
    // Staying on top means nothing for a part of the main window, so the button is hidden.
    EXPECT_FALSE (dock()->onTopButton.isVisible());
    EXPECT_EQ (dock()->columns.size(), main->stripsControl.visibleStrips().size());
    EXPECT_TRUE (settings().getBoolValue ("meterDockShown"));

    // For the dock the same call is a toggle: shown, hidden, shown. The setting follows, and the
    // body is destroyed and built again.
    main->docks.showMeterStrip();
    EXPECT_EQ (main->docks.meterDock, nullptr);
    EXPECT_FALSE (settings().getBoolValue ("meterDockShown"));
    main->docks.showMeterStrip();
    EXPECT_NE (dock(), nullptr) << "pressed again it shows a fresh dock";

    // Docked to window: the dock goes, the window comes and a second call only raises it.
    main->docks.setMeterStripDocked (false);
    EXPECT_EQ (main->docks.meterDock, nullptr);
    ASSERT_NE (window(), nullptr);
    EXPECT_TRUE (heard ("Meter Strip is a window again"));
    // Kept to show that a further call on the window leaves the same object in place, where the
    // dock would have closed.
    auto* first = window();
    main->docks.showMeterStrip();
    EXPECT_EQ (window(), first);

    // Window to docked: the window closes, the setting is written and the switch announced.
    main->docks.setMeterStripDocked (true);
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    EXPECT_NE (dock(), nullptr);
    EXPECT_TRUE (settings().getBoolValue ("meterDocked"));
    EXPECT_TRUE (heard ("Meter Strip pinned to the bottom of the mixer"));
}

TEST_F (MeterStripMain, pinBottomSwitchesAfterItsHandlerReturned)
{
    main->docks.showMeterStrip();
    ASSERT_NE (window(), nullptr);
    // The button belongs to the body that the switch destroys, so the switch can't run inside the
    // click's own handler.
    window()->content()->pinButton.triggerClick();
    runMessages (50);
    // The button's click is itself posted; the switch runs on a later turn and destroys the body.
    testkit::pumpUntil ([this]
                        { return main->docks.meterDock != nullptr; },
                        2000);
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    ASSERT_NE (dock(), nullptr);
    EXPECT_TRUE (main->docks.meterStripDocked);

    // The dock's button is the one pressed now; the earlier body no longer exists.
    dock()->pinButton.triggerClick();
    testkit::pumpUntil ([this]
                        { return main->panels[PanelNames::meterStripWindow] != nullptr; },
                        2000);
    EXPECT_EQ (main->docks.meterDock, nullptr);
    EXPECT_FALSE (main->docks.meterStripDocked);

    // The close button ends the window on a later turn, leaving the placement.
    window()->closeButtonPressed();
    // Still there right after the call, because the closing is posted.
    EXPECT_NE (main->panels[PanelNames::meterStripWindow], nullptr);
    testkit::pumpUntil ([this]
                        { return main->panels[PanelNames::meterStripWindow] == nullptr; },
                        2000);
    EXPECT_EQ (main->panels[PanelNames::meterStripWindow], nullptr);
    // Closing isn't a switch of placement: the strip will open as a window next time.
    EXPECT_FALSE (main->docks.meterStripDocked);
}

TEST_F (MeterStripMain, theWindowKeepsItsBoundsAndLimits)
{
    // The compact body first: the Large view raises the minimum height and shows the picker.
    settings().setValue ("meterStripLarge", false);
    // Stored before the window is made, as the bounds are read when it opens: x, y, width and
    // height.
    settings().setValue ("meterStripBounds", "120 80 800 500");
    main->docks.showMeterStrip();
    ASSERT_NE (window(), nullptr);
    EXPECT_EQ (window()->getBounds(), juce::Rectangle<int> (120, 80, 800, 500));
    window()->setBounds (130, 90, 810, 510);
    EXPECT_EQ (settings().getValue ("meterStripBounds"), "130 90 810 510");

    // The limits belong to the window, so this reference is valid until the panel is reset further
    // down.
    auto& limits = window()->constrainer;
    EXPECT_EQ (limits.getMinimumWidth(), 430);
    EXPECT_EQ (limits.getMinimumHeight(), 240);
    EXPECT_EQ (limits.getMaximumHeight(), 3000);
    window()->content()->sourceCombo.setVisible (true);
    window()->updateLimits();
    // The input picker adds 212 to the least width: 642 with it, and 350 + 212 = 562 when the body
    // counts as docked.
    EXPECT_EQ (limits.getMinimumWidth(), 430 + 212);
    window()->content()->docked = true;
    window()->updateLimits();
    EXPECT_EQ (limits.getMinimumWidth(), 350 + 212);

    // A window below its minimum grows to it.
    window()->content()->sourceCombo.setVisible (false);
    window()->content()->docked = false;
    // setBounds by itself lets the window go below its limits; updateLimits is what enlarges it.
    window()->setBounds (10, 10, 100, 100);
    window()->updateLimits();
    EXPECT_GE (window()->getWidth(), 430);
    EXPECT_GE (window()->getHeight(), 240);
    // The handler is called directly, so its effect is there without running messages.
    window()->content()->largeButton.onClick();
    EXPECT_EQ (limits.getMinimumHeight(), 460);
    EXPECT_EQ (limits.getMinimumWidth(), 430 + 212) << "the input picker shows with the Large view";
    EXPECT_GE (window()->getHeight(), 600);
    // The default given is false, so a missing setting would fail here.
    EXPECT_TRUE (settings().getBoolValue ("meterStripLarge", false));

    // Without stored bounds: the body's first size, centred on the mixer.
    main->panels[PanelNames::meterStripWindow].reset();
    settings().setValue ("meterStripBounds", "");
    main->setBounds (0, 0, 1200, 800);
    main->docks.showMeterStrip();
    ASSERT_NE (window(), nullptr);
    // The body's first size is 300 high and as wide as its columns; the frame may add to it.
    EXPECT_GE (window()->getContentComponent()->getHeight(), 300);
    // 74 pixels a column plus 16 for the rest: eight strips would need 608.
    EXPECT_GE (window()->getContentComponent()->getWidth(), main->stripsControl.visibleStrips().size() * 74 + 16);
    // Two pixels are allowed for rounding when an odd width is centred.
    EXPECT_NEAR (window()->getBounds().getCentreX(), main->getScreenBounds().getCentreX(), 2);

    // Damaged texts: no size, or numbers kept in range.
    for (const char* text : { "abc", "1 2 0 5", "10 10 -5 300", "99999999999 0 500 500", "0 0 99999999999 -99999999999" })
    {
        // The samples hold no number, a zero or negative size, and values beyond 32 bits. The
        // check asks that x, width and height stay within 100000 either way, so later sums can't
        // overflow.
        const auto r = MeterStripUi::parseBoundsText (text);
        EXPECT_TRUE (std::abs (r.getX()) <= 100000 && std::abs (r.getWidth()) <= 100000 && std::abs (r.getHeight()) <= 100000) << text;
    }
    // Commas, semicolons and tabs separate the numbers as well as spaces do.
    EXPECT_EQ (MeterStripUi::parseBoundsText ("1,2;3\t4"), juce::Rectangle<int> (1, 2, 3, 4));
}
