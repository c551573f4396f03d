// The main window's construction on the offline device with empty settings,
// its hooks and strip host, and its destruction at any time after construction.

#include "MainFixture.h"
#include "tests/support/StripControls.h"

#include "common/base/DataFolders.h"
#include "control/LearnActions.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/LearnedKeys.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNames.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/FaderMidi.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripInternals.h"

using MainWindow = MainFixture;

TEST_F (MainWindow, firstStartBuildsTheDefaultMixer)
{
    main = std::make_unique<MainComponent>();

    const struct
    {
        int type, index;
        const char* name;
    } expected[] = { { 0, 1, "Audio 1" }, { 0, 2, "Audio 2" }, { 0, 3, "Audio 3" }, { 0, 4, "Audio 4" }, { 1, 1, "Inst 1" }, { 2, 1, "Aux 1" }, { 3, 1, "Group 1" }, { 4, 1, "Master" } };
    ASSERT_EQ (main->mixer.strips.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* strip = main->mixer.strips[i];
        EXPECT_EQ (strip->channel().identity().type, expected[i].type) << i;
        EXPECT_EQ (strip->channel().identity().index, expected[i].index) << i;
        EXPECT_EQ (strip->channel().identity().name, expected[i].name) << i;
        EXPECT_TRUE (strip->channel().engine().ready.load()) << i;
        EXPECT_EQ (strip->getParentComponent(), &main->stripContainer) << i;
        const auto& channels = main->engine.channels;
        EXPECT_NE (std::find (channels.begin(), channels.end(), &strip->channel().engine()), channels.end()) << i;
    }
    ASSERT_EQ (main->sceneDocument->scenes.size(), 1u);
    EXPECT_EQ (main->sceneDocument->scenes.front().name, "Init Scene");
    EXPECT_EQ (main->document->undoSnapshots.size(), 1u);
    EXPECT_EQ (main->getWidth(), 1400);
    EXPECT_EQ (main->getHeight(), 800);
    EXPECT_TRUE (main->heartbeat.isTimerRunning());
    EXPECT_EQ (main->heartbeat.getTimerInterval(), 33);
    EXPECT_EQ (main->getTitle(), "Mixer");
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 120.0);
    EXPECT_EQ (main->mixer.channels.engine(), &main->engine);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &main->lookAndFeel);

    // The offline device is open and runs the engine.
    auto* device = main->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Offline Device");
    EXPECT_EQ (main->audioStatus.statusText(), "256 smp | RTT 10.7 ms");
    ASSERT_EQ (main->hardware.currentHardware.devices.size(), 1u);
    EXPECT_EQ (main->hardware.currentHardware.devices.front().name, "Offline Device");

    // The in-window menu buttons stay hidden; the title and account button are shown.
    for (auto* b : { &main->widgets.fileButton, &main->widgets.editButton, &main->widgets.viewButton, &main->widgets.setupButton, &main->widgets.helpButton,
                     &main->widgets.aboutButton })
        EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (main->widgets.titleLabel.getText(), "Zantu Mix Duvu");
    EXPECT_TRUE (main->widgets.accountButton.isVisible());
    EXPECT_EQ (main->stripRail.keys.size(), 11);
    EXPECT_NE (main->panels[PanelNames::helpBalloons], nullptr); // help balloons are on at a first start

    main.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), nullptr);
}

TEST_F (MainWindow, hooksAreSetWhileTheWindowLivesAndEmptyAfter)
{
    const struct
    {
        const char* name;
        std::function<bool()> isSet;
    } hooks[] = {
        { "LearnActions::mainWindowReady", []
          { return LearnActions::mainWindowReady; } },
    };

    main = std::make_unique<MainComponent>();
    for (const auto& h : hooks)
        EXPECT_TRUE (h.isSet()) << h.name;
    EXPECT_EQ (&StripHost::current(), &main->stripHost);

    // The filled hooks and the installed name source answer from this window.
    auto& names = RouteNameSource::current();
    ASSERT_EQ (&names, &main->routeNames);
    main->mixer.strips[5]->setChannelName ("Verb");
    EXPECT_EQ (names.auxNameHook (1), "Verb");
    EXPECT_EQ (names.auxNameHook (2), "Aux 2");
    EXPECT_EQ (names.masterNameHook (1), "Master");
    EXPECT_EQ (names.masterNameHook (2), "");
    main->mixer.strips[0]->channel().engine().inputId.store (3 /* mono device input 3 */);
    EXPECT_EQ (names.deviceChannelOwnerHook (3, true), "Audio 1");
    EXPECT_EQ (names.deviceChannelOwnerHook (4, true), "");

    // A port rename is saved at once by the window listening to the names.
    IoNames::set (IoNames::InMono, 2, "Kick");
    EXPECT_TRUE (main->appProperties->getValue ("ioNames").contains ("Kick"));

    // The strip host follows the selection: Delete is enabled while a strip is selected.
    main->mixer.strips[1]->setSelected (true);
    EXPECT_TRUE (main->widgets.deleteChannelButton.isEnabled());
    StripSelection::clearSelection (main->mixer.channels);
    EXPECT_FALSE (main->widgets.deleteChannelButton.isEnabled());

    const auto* host = &main->stripHost;
    main.reset();
    for (const auto& h : hooks)
        EXPECT_FALSE (h.isSet()) << h.name;
    EXPECT_NE (&StripHost::current(), host);
    EXPECT_EQ (RouteNameSource::current().masterNameHook (1), "") << "the defaults answer once the window is gone";
    IoNames::set (IoNames::InMono, 2, {});
    IoNames::names().clear();
}

TEST_F (MainWindow, theLearnHostIsTheWindowsWhileItLivesAndAnswersFromIt)
{
    main = std::make_unique<MainComponent>();
    auto& host = LearnHost::current();
    ASSERT_EQ (&host, &main->learnHost);

    // Pad keys are the engine's pads; learned keys the program-wide map, named after the strip.
    EXPECT_TRUE (host.padAssignKeyHook (5, "a"));
    EXPECT_EQ (host.padKeyHook (5), "A");
    EXPECT_EQ (main->engine.pads.pads[5].key, 'A');
    const auto fader = main->mixer.strips[0]->channelKey() + "/fader";
    EXPECT_TRUE (host.assignKeyHook (fader, "shift + K"));
    const auto learned = host.learnedListHook();
    const auto entry = std::find_if (learned.begin(), learned.end(), [&] (const KeyCommands::Learned& l)
                                     { return l.id == fader; });
    ASSERT_NE (entry, learned.end());
    EXPECT_EQ (entry->key, "K") << "a continuous control's key drops Shift";
    EXPECT_TRUE (entry->name.startsWith ("Audio 1 - fader")) << entry->name;

    // The waiting learn and its cancel.
    EXPECT_EQ (host.pendingLearnTargetHook(), "");
    bool cancelled = false;
    FaderMidi::startKeyLearn (fader, [&cancelled] (bool c)
                              { cancelled = c; });
    EXPECT_EQ (host.pendingLearnTargetHook(), fader);
    host.cancelLearnHook();
    EXPECT_TRUE (cancelled);
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);

    // The disabled MIDI ports go to the window's settings, one a line.
    MidiPorts::disabledPorts() = { "hw:1", "hw:2" };
    host.saveDisabledHook();
    EXPECT_EQ (openMainSettings()->getValue ("midiDisabledPorts"), "hw:1\nhw:2");

    // Once the window has gone the default answers: nothing stored, no keys, a target is its name.
    main.reset();
    auto& after = LearnHost::current();
    EXPECT_EQ (after.padKeyHook (5), "");
    EXPECT_FALSE (after.padAssignKeyHook (5, "b"));
    EXPECT_TRUE (after.learnedListHook().empty());
    EXPECT_EQ (after.nameResolver (fader), fader);
    MidiPorts::disabledPorts().clear();
    FaderMidi::keyMap().clear();
}

TEST_F (MainWindow, deletedAtAnyTimeTheDelayedTasksDoNothing)
{
    // The update check comes at 1 s here instead of 10 s, the account task at 2 s.
    const auto updateDelay = std::exchange (StartupController::updateCheckDelayMs, 1000);
    for (int afterMs : { 0, 50, 900 })
    {
        DelayedCalls::tasksRun = 0;
        const auto madeMs = juce::Time::getMillisecondCounterHiRes();
        main = std::make_unique<MainComponent>();
        if (afterMs > 0)
            runMessages (afterMs);
        // A loaded machine may pump past the first task's second before the window goes: what
        // ran by then may stay, nothing runs after.
        const auto ranBefore = DelayedCalls::tasksRun;
        if (juce::Time::getMillisecondCounterHiRes() - madeMs < 950.0)
        {
            EXPECT_EQ (ranBefore, 0) << afterMs;
        }
        main.reset();
        ASSERT_TRUE (testkit::pumpPastTimers (2100 - afterMs)) << afterMs; // both tasks were due by then
        EXPECT_EQ (DelayedCalls::tasksRun, ranBefore) << afterMs;
    }

    // Kept alive, the update check runs after one second and the account task after two
    // (a loaded machine may run them late, never early).
    DelayedCalls::tasksRun = 0;
    const auto created = juce::Time::getMillisecondCounterHiRes();
    main = std::make_unique<MainComponent>();
    double firstAtMs = 0.0, secondAtMs = 0.0;
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes() - created;
            if (DelayedCalls::tasksRun >= 1 && firstAtMs == 0.0)
                firstAtMs = now;
            if (DelayedCalls::tasksRun >= 2 && secondAtMs == 0.0)
                secondAtMs = now;
            return DelayedCalls::tasksRun >= 2;
        },
        20000));
    EXPECT_GE (firstAtMs, 1000.0);
    EXPECT_GE (secondAtMs, 2000.0);
    EXPECT_EQ (DelayedCalls::tasksRun, 2);
    EXPECT_NE (main->online.orvixSession, nullptr) << "the sign-in session is made and read";
    EXPECT_EQ (main->online.orvixClient, nullptr) << "no kept sign-in: no client";
    StartupController::updateCheckDelayMs = updateDelay;
}

TEST_F (MainWindow, developerInputGivesTheFirstAudioChannelItsInput)
{
    const struct
    {
        const char* value;
        int expectedInput;
    } cases[] = { { "9", 9 }, { "1", 1 }, { "0", 17 }, { "-3", 17 }, { "abc", 17 }, { "99999999999", 17 } };
    for (const auto& c : cases)
    {
        setenv ("ZANTU_DEV_INPUT", c.value, 1);
        main = std::make_unique<MainComponent>();
        EXPECT_EQ (main->mixer.strips[0]->channel().engine().inputId.load(), c.expectedInput) << c.value;
        EXPECT_EQ (main->mixer.strips[1]->channel().engine().inputId.load(), 17) << c.value;
        main.reset();
    }
}

TEST_F (MainWindow, savedDevicesThatAreGoneStillGiveAWorkingWindow)
{
    const struct
    {
        const char* state;
        const char* setup;
    } cases[] = {
        { R"(<DEVICESETUP deviceType="Offline" audioOutputDeviceName="Gone" audioInputDeviceName="Gone"/>)",
          R"({"devices":[{"name":"Gone","ins":2,"outs":2}],"master":"Gone"})" },
        { R"(<OTHER deviceType="Nowhere"/>)", "{not json" },
        { "not xml at all", "" },
    };
    for (const auto& c : cases)
    {
        {
            auto settings = openMainSettings();
            settings->setValue ("audioDeviceState", c.state);
            settings->setValue ("hardwareSetup", c.setup);
            settings->saveIfNeeded();
        }
        main = std::make_unique<MainComponent>();
        ASSERT_NE (main->deviceManager.getCurrentAudioDevice(), nullptr) << c.state;
        EXPECT_EQ (main->deviceManager.getCurrentAudioDevice()->getName(), "Offline Device") << c.state;
        ASSERT_EQ (main->hardware.currentHardware.devices.size(), 1u) << c.state;
        EXPECT_EQ (main->hardware.currentHardware.devices.front().name, "Offline Device") << c.state;
        EXPECT_EQ (main->mixer.strips.size(), 8) << c.state;
        main.reset();
    }
}

TEST_F (MainWindow, theSlotTransferCommandsReachTheStrips)
{
    main = std::make_unique<MainComponent>();
    auto& first = *main->mixer.strips[0];
    auto& second = *main->mixer.strips[1];
    StripInternals::of (first).insertMenus.refreshInsertSlotMenu (0);
    StripInternals::of (first).insertsSection.setInsertSlotChoice (0, 3, false); // EQ
    main->heartbeat.tickChannels();
    StripSelection::clearSelection (main->mixer.channels);
    first.setSelected (true);

    EXPECT_TRUE (main->commands.perform ("channel.copyInserts"));
    EXPECT_EQ (StripControls::insertBox (second, 0).getSelectedId(), 3);
    EXPECT_EQ (StripControls::insertBox (first, 0).getSelectedId(), 3);
    EXPECT_TRUE (main->commands.perform ("channel.moveInserts"));
    EXPECT_EQ (StripControls::insertBox (first, 0).getSelectedId(), 1);
    EXPECT_EQ (StripControls::insertBox (second, 1).getSelectedId(), 3); // the moved one went on top of the copy
    main.reset();
}
