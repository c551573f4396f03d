// The main window's tick on injected clocks: learned MIDI and a running
// learn, the sync indicator's states, the readouts, the status text and taps.

#include "MainFixture.h"
#include "tests/control/FakeMidiPorts.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StripControls.h"

#include "control/MidiRouter.h"
#include "engine/core/ProgramFlags.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/StripInternals.h"

namespace
{
// The fixture stops the heartbeat's own timer and calls its callback by hand. Two clocks drive a
// test and move independently: nowMs feeds both of the heartbeat's millisecond sources, engineNs
// feeds the engine. A test that moves one leaves ages measured on the other unchanged.
struct MainTimer : MainFixture
{
    // Neither clock advances with a tick. Ticks in a row all see the same time until a test adds
    // to this value.
    double nowMs = 100000.0;
    // Static because the tick source lambda captures nothing. SetUp sets it again, so no test
    // starts from the time another one left.
    static inline uint64_t engineNs = 0;
    // Learned actions in the order they were called, as target, value and pressed.
    std::vector<std::tuple<juce::String, int, bool>> actions;

    void SetUp() override
    {
        MainFixture::SetUp();
        main = std::make_unique<MainComponent>();
        // Without this, a test that pumps messages would get extra ticks from the real timer, and
        // the tick numbers counted below would drift.
        main->heartbeat.stopTimer();
        main->heartbeat.clocks.hiResMs = [this]
        { return nowMs; };
        // The same time as above with its fraction cut off, so both sources agree to within a
        // millisecond.
        main->heartbeat.clocks.msCounter = [this]
        { return (juce::uint32) nowMs; };
        main->learnedActionHook = [this] (const juce::String& target, int value, bool pressed)
        { actions.emplace_back (target, value, pressed); };
        // 10^12 ns is 1000 s, so the engine's clock starts at 1,000,000 ms and a time of 0 lies
        // far in the past.
        engineNs = 1'000'000'000'000ull;
        main->engine.setTickSource ([]() noexcept
                                    { return engineNs; });
        FaderMidi::ccMap().clear();
        // The learn table is one shared instance that outlives a test. Its present content is
        // taken as already seen, so a value stored by an earlier test is not mistaken for a
        // movement on the first tick.
        main->heartbeat.copySeenLearnTable();
    }

    void TearDown() override
    {
        FaderMidi::ccMap().clear();
        // A learn left waiting by a test that stopped early would otherwise take the first control
        // the next test moves.
        FaderMidi::pendingLearn().reset();
        ProgramFlags::tempoSource.store (ProgramFlags::tempoFromUser);
        MainFixture::TearDown();
    }

    void tick() { main->heartbeat.timerCallback(); }
    juce::PropertiesFile& settings() { return *main->appProperties; }
};

// The strip sections bar has no timer of its own in the main window: the tick polls it, so a
// change it is not told about (a section flag set without its setter) shows within its poll.
TEST_F (MainTimer, theStripSectionsBarFollowsTheStripsOnTheTick)
{
    main->setSize (1200, 800);
    main->addToDesktop (0);
    main->setVisible (true);
    testkit::pumpFor (300);
    // Ticks 0 to 2 bring the bar up to date before its starting state is read.
    for (int i = 0; i < 3; ++i)
        tick();
    constexpr int section = 2;
    // A reference to the static flag itself: writing through it bypasses the setter, which is the
    // case under test. The flag is shared beyond this window, so it is put back at the end.
    auto& flag = StripView::sectionShown[(size_t) section];
    const bool before = flag;
    auto* key = main->stripRail.keys[section];
    ASSERT_EQ (key->direction, before ? SideDocks::ArrowButton::down : SideDocks::ArrowButton::left);

    flag = ! before;
    // Messages run here but no tick does, so a change of direction now could not come from the
    // poll.
    testkit::pumpFor (300);
    EXPECT_EQ (key->direction, before ? SideDocks::ArrowButton::down : SideDocks::ArrowButton::left) << "no timer of the bar's own runs";
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (key->direction, before ? SideDocks::ArrowButton::left : SideDocks::ArrowButton::down) << "the tick's poll follows it";
    flag = before;
    main->removeFromDesktop();
}

TEST_F (MainTimer, oddTicksCarryOnlyTheStripsNearTheViewOrSelected)
{
    // The window is narrow so that the last strip starts beyond the 240 pixel margin. The
    // assertion below makes sure of it; otherwise the last strip would be carried for being near
    // and its selection would prove nothing.
    main->setSize (600, 400);
    main->stripsControl.setStripWidth (180);
    main->stripViewport.setViewPosition (0, 0);
    const auto view = main->stripViewport.getViewArea();
    ASSERT_LT (view.getRight() + 240, main->mixer.strips.getLast()->getX());
    main->mixer.strips.getLast()->setSelected (true);
    const auto odd = main->heartbeat.stripsToSync (true);
    for (auto* strip : main->mixer.strips)
    {
        // The comparison is strict: if the view ended at 600, a strip at 839 would be near and one
        // at 840 would not. The left side needs no check because the view starts at 0.
        const bool near = strip->getX() < view.getRight() + 240;
        const bool carried = std::find (odd.begin(), odd.end(), strip) != odd.end();
        EXPECT_EQ (carried, near || strip == main->mixer.strips.getLast()) << strip->channel().identity().name;
    }
    // With false the distance and the selection play no part, and every strip is returned.
    EXPECT_EQ (main->heartbeat.stripsToSync (false).size(), (size_t) main->mixer.strips.size());
    StripSelection::clearSelection (main->mixer.channels);
}

TEST_F (MainTimer, eachPhaseRunsOnItsOwnTicks)
{
    // Counts how often the device list is asked for, which marks the ticks on which the MIDI
    // routes are looked at.
    struct CountingPorts : miditest::FakePorts
    {
        juce::Array<juce::MidiDeviceInfo> availableDevices() override
        {
            ++lists;
            return devices;
        }
        int lists = 0;
    };
    auto fake = std::make_unique<CountingPorts>();
    // Ownership moves to the window on the next line; this plain pointer stays usable for as long
    // as the window keeps the ports.
    auto* ports = fake.get();
    main->midiPorts = std::move (fake);
    std::vector<int> routeTicks, statusTicks;
    for (int t = 0; t < 120; ++t)
    {
        // The counter is read before the tick, so t is the number the coming tick runs under.
        ASSERT_EQ (main->heartbeat.tickCount, (juce::uint32) t);
        const int lists = ports->lists;
        // Emptied before each tick, so any text found afterwards was written by that very tick.
        main->widgets.cpuMeter.setTooltip ({});
        tick();
        if (ports->lists != lists)
            routeTicks.push_back (t);
        if (main->widgets.cpuMeter.getTooltip().isNotEmpty())
            statusTicks.push_back (t);
    }
    std::vector<int> expectedRoutes, expectedStatus;
    for (int t = 0; t < 120; ++t)
    {
        // Routes fall on ticks 7, 22, 37 and on to 112, the status text on 14, 29 and on to 119:
        // eight of each in 120 ticks, and never both on one tick.
        if (t % 15 == 7)
            expectedRoutes.push_back (t);
        if ((t + 1) % 15 == 0)
            expectedStatus.push_back (t);
    }
    EXPECT_EQ (routeTicks, expectedRoutes);
    EXPECT_EQ (statusTicks, expectedStatus);
}

TEST_F (MainTimer, theRemoteStateIsBuiltOnlyWhileSomeoneListens)
{
    ASSERT_NE (main->webRemoteControl.server(), nullptr);
    auto& remote = *main->webRemoteControl.server();
    bool started = false;
    // Takes the first of twenty ports on which the server starts, so a port already in use does
    // not fail the test.
    for (int port = 38907; port < 38927 && ! started; ++port)
    {
        remote.port = port;
        started = remote.start();
    }
    ASSERT_TRUE (started);
    const auto version = [&]
    {
        // The version is read under the lock that guards the state.
        const std::lock_guard<std::mutex> lock (remote.stateLock);
        return remote.stateVersion.load();
    };
    const float savedTempo = ProgramFlags::programTempo.load();
    ProgramFlags::programTempo.store (100.0f);
    // Ticks 0 to 4. The tick number matters from here to the end of the test, so adding a tick
    // anywhere shifts the later expectations.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_TRUE (remote.controlListText.isEmpty()) << "the list waits for tick 5";
    // Ticks 5 to 9. The control list appears without a client, unlike the state, although ticks 6
    // and 9 are multiples of 3.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ (version(), 0) << "no client, no poll: nothing is built";
    EXPECT_TRUE (remote.controlListText.contains ("\"Key Commands\""));
    // Emptied so that the next building of the list can be seen.
    remote.controlListText.clear();

    // Stands for a client that polled just now. Ticks 10 and 11 then pass without a build, and
    // tick 12 makes the first version.
    remote.lastStatePollMs.store ((juce::uint32) nowMs);
    tick();
    tick();
    EXPECT_EQ (version(), 0) << "only on ticks that are a multiple of 3";
    tick();
    EXPECT_EQ (version(), 1);
    EXPECT_TRUE (remote.stateText.contains ("\"bpm\": 100"));
    // Ticks 13 to 18 include two building ticks, 15 and 18, but the version moves only when the
    // state differs.
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_EQ (version(), 1) << "the same state keeps its version";
    ProgramFlags::programTempo.store (101.0f);
    // Three ticks in a row hold exactly one multiple of 3, here 21, so a changed state gives
    // exactly one new version.
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (version(), 2);

    // A poll 4999 ms ago still counts, 5000 ms ago no longer; an open socket always does.
    nowMs += 4999.0;
    ProgramFlags::programTempo.store (102.0f);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (version(), 3);
    // The poll was at 100000 and the time is now 105000. The tempo change waits unbuilt until the
    // open socket below lets it through as version 4.
    nowMs += 1.0;
    ProgramFlags::programTempo.store (103.0f);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (version(), 3) << "the poll is too old";
    remote.socketClients.store (1);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ (version(), 4);
    remote.socketClients.store (0);
    // Ticks 31 to 90, which take in tick 65.
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_TRUE (remote.controlListText.contains ("\"groups\"")) << "again at tick 65";
    ProgramFlags::programTempo.store (savedTempo);
    remote.stop();
}

TEST_F (MainTimer, learnedControlsRunOncePerTickInMapOrder)
{
    auto& table = MidiLearnTable::instance();
    // Put in before app/a on purpose, so the order seen below can only be the map's own and not
    // that of insertion.
    FaderMidi::ccMap()["app/b"] = 128 + 60;
    FaderMidi::ccMap()["app/a"] = 7;

    table.store (128 + 60, 100);
    tick();
    table.store (128 + 60, 0);
    tick();
    // Both messages between two ticks: one call with the last value.
    table.store (128 + 60, 100);
    table.store (128 + 60, 0);
    tick();
    using A = std::tuple<juce::String, int, bool>;
    // The third entry repeats the second: the value went from 0 to 100 and back to 0 between
    // ticks. The tick therefore reacts to a message having arrived, not to a difference from the
    // last value it saw.
    EXPECT_EQ (actions, (std::vector<A> { { "app/b", 100, true }, { "app/b", 0, false }, { "app/b", 0, false } }));

    // Two controls in one tick run in the map's order; a control change presses on crossing 64.
    actions.clear();
    table.store (7, 70);
    table.store (128 + 60, 1);
    tick();
    table.store (7, 90);
    tick();
    // Control 7 is pressed at 70 because it came from below 64, but not at 90, since it was
    // already above. Number 188 counts as pressed at a value of 1.
    EXPECT_EQ (actions, (std::vector<A> { { "app/a", 70, true }, { "app/b", 1, true }, { "app/a", 90, false } }));
    tick();
    EXPECT_EQ (actions.size(), 3u) << "nothing moved";
}

// A window drawn before its first tick (a picture taken at once, a busy machine) showed the MIDI
// label in the framework's text colour, and in the activity colour a tick later.
TEST_F (MainTimer, theMidiLabelHasItsIdleColourBeforeTheFirstTick)
{
    const auto& label = main->widgets.ccLabel;
    // SetUp runs no tick, so this is the colour the label has from construction.
    const auto before = label.findColour (juce::Label::textColourId);
    EXPECT_EQ (label.getText(), "CC");
    tick();
    EXPECT_EQ (label.findColour (juce::Label::textColourId), before);
    EXPECT_EQ (label.getText(), "CC");
}

TEST_F (MainTimer, aWaitingLearnTakesTheFirstControlAndFiresNothing)
{
    auto& table = MidiLearnTable::instance();
    // Starts as true, so finding it false later proves that the callback ran and was told the
    // learn had succeeded.
    bool cancelled = true;
    FaderMidi::startKeyLearn ("app/ducking", [&] (bool c)
                              { cancelled = c; });
    tick();
    EXPECT_EQ (main->widgets.ccLabel.getText(), "LRN");
    tick();
    EXPECT_NE (FaderMidi::pendingLearn(), nullptr) << "no MIDI yet: the learn waits";
    // The tick that follows ends the learn, calls the callback and enters control 7 in the map,
    // all in one pass.
    table.store (7, 90);
    tick();
    EXPECT_EQ (FaderMidi::pendingLearn(), nullptr);
    EXPECT_FALSE (FaderMidi::learnPending()) << "a learn ended by MIDI no longer takes every key";
    EXPECT_FALSE (cancelled);
    EXPECT_EQ (FaderMidi::ccMap().at ("app/ducking"), 7);
    EXPECT_TRUE (actions.empty()) << "the movement that taught the control triggers nothing";
    // The label is back to its idle text by the tick after the learn has ended.
    tick();
    EXPECT_EQ (main->widgets.ccLabel.getText(), "CC");
    EXPECT_TRUE (settings().getValue ("faderCcMap").contains ("\"app/ducking\": 7"));
    // The same control now runs its action. Even 10, well below the press point, gives a call.
    table.store (7, 10);
    tick();
    EXPECT_EQ (actions.size(), 1u);
}

TEST_F (MainTimer, syncIndicatorFollowsTheClockAndItsTimeouts)
{
    auto& e = main->engine;
    // Ticks first, so the state returned reflects whatever was changed just before the call.
    const auto state = [&]
    {
        tick();
        return main->widgets.syncIndicator.state;
    };
    EXPECT_EQ (state(), 0);
    e.externalSync.store (true);
    e.mtcMode.store (false);
    e.lastClockMs.store (0.0);
    EXPECT_EQ (state(), 1);
    // A clock 100 ms old counts as arriving but not yet running; clockRunning then lifts the state
    // from 2 to 3.
    e.lastClockMs.store (e.clockNowMs() - 100.0);
    EXPECT_EQ (state(), 2);
    e.clockRunning.store (true);
    EXPECT_EQ (state(), 3);
    // The last clock is now 600 ms old. clockRunning is still true, so its age outweighs the
    // running flag.
    engineNs += 500'000'000ull;
    EXPECT_EQ (state(), 1) << "half a second without clock";
    e.mtcMode.store (true);
    e.lastClockMs.store (e.clockNowMs() - 200.0);
    EXPECT_EQ (state(), 3);
    EXPECT_TRUE (main->widgets.syncIndicator.isMtc);
    // The age goes from 200 to 260 ms, across the limit of 250. MIDI Clock at 100 ms and MTC at
    // 200 ms were both still alive.
    engineNs += 60'000'000ull;
    EXPECT_EQ (state(), 1) << "MTC times out after 250 ms";
    e.externalSync.store (false);
}

TEST_F (MainTimer, readoutsAndTheStatusText)
{
    ProgramFlags::programTempo.store (97.0f);
    ProgramFlags::tempoSource.store (ProgramFlags::tempoFromDetector);
    tick();
    EXPECT_EQ (main->widgets.tempoLabel.getText(), "97.0 BPM");
    EXPECT_EQ (main->widgets.tempoLabel.findColour (juce::Label::textColourId).getARGB(), accentBlue);

    // The second number is shown one higher, 7 as MC8, and at 0 its part is left out, as the next
    // line shows. The three flags together turn 32 into 64 and add LIVE and PDC.
    EXPECT_EQ (HeartbeatController::cpuStatusText (3, 7, true, true, true), "XR 3  MC8  64  LIVE  PDC");
    EXPECT_EQ (HeartbeatController::cpuStatusText (0, 0, false, false, false), "XR 0  32");
    // The two counts are added for the short text and the description, 2 + 1 = 3, while the
    // tooltip keeps them apart.
    main->engine.overrunCount.store (2);
    main->engine.skippedBlockCount.store (1);
    // The status text is written on one tick in fifteen, so fifteen ticks are sure to include it
    // wherever the count stands.
    for (int i = 0; i < 15; ++i)
        tick();
    EXPECT_TRUE (main->widgets.cpuMeter.statusText.startsWith ("XR 3"));
    EXPECT_TRUE (main->widgets.cpuMeter.getDescription().endsWith (", 3 dropouts"));
    EXPECT_TRUE (main->widgets.cpuMeter.getTooltip().contains ("Overruns: 2  Lock misses: 1"));
}

TEST_F (MainTimer, tapsSetTheTempoFromTheirMeanInterval)
{
    const auto taps = [&] (int n, double apartMs)
    {
        for (int i = 0; i < n; ++i)
        {
            main->tempoControl.tapTempo();
            nowMs += apartMs;
        }
        // A pause long enough that the next group of taps is not averaged with this one.
        nowMs += 3000.0;
    };
    // 60000 / 500 = 120.
    taps (2, 500.0);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 120.0);
    EXPECT_EQ (settings().getDoubleValue ("tempoBpm"), 120.0);
    EXPECT_EQ (main->widgets.tempoLabel.findColour (juce::Label::textColourId).getARGB(), textNormal);
    taps (10, 400.0);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 150.0);
    // 100 ms apart would be 600 BPM; the result stops at 300.
    taps (3, 100.0);
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);

    // A tap after a long gap starts afresh: the tempo stays, the beat restarts.
    ProgramFlags::beatResetRequest.store (false);
    main->tempoControl.tapTempo();
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);
    // Reads and clears the request, so the check further down sees only what a later tap asked
    // for.
    EXPECT_TRUE (ProgramFlags::beatResetRequest.exchange (false));

    // An arriving MIDI Clock owns the tempo; MTC does not.
    auto& e = main->engine;
    e.externalSync.store (true);
    e.mtcMode.store (false);
    // The age is measured on the engine's clock, which stands still here, so the clock stays 20 ms
    // old even when nowMs moves on.
    e.lastClockMs.store (e.clockNowMs() - 20.0);
    nowMs += 500.0;
    main->tempoControl.tapTempo();
    EXPECT_FALSE (ProgramFlags::beatResetRequest.load());
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 300.0);
    e.mtcMode.store (true);
    // No time has passed since the refused tap, yet the result is 120, from the 500 ms since the
    // tap before it. The refused tap was therefore not remembered: counted in, it would have
    // halved the mean interval and given 240.
    main->tempoControl.tapTempo();
    EXPECT_TRUE (ProgramFlags::beatResetRequest.exchange (false));
    EXPECT_EQ (main->tempoControl.currentTempoBpm, 120.0);
    e.externalSync.store (false);
}
} // namespace

TEST_F (MainTimer, aMeterIsRepaintedOnlyWhenItsLevelMoved)
{
    // Counts the paints of the area over the first strip's meter.
    struct PaintCounter : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
    } counter;
    // The counter lies on top of the meter and must not take its mouse input.
    counter.setInterceptsMouseClicks (false, false);

    main->setSize (900, 600);
    main->addToDesktop (0);
    main->setVisible (true);
    auto& strip = *main->mixer.strips[0];
    auto* column = StripInternals::of (strip).faderSection.meterOverlay.getParentComponent();
    ASSERT_NE (column, nullptr);
    ASSERT_FALSE (StripInternals::of (strip).faderSection.meterOverlay.getBounds().isEmpty());
    // Added to the meter's own parent, so the meter's bounds can be used for it unchanged. A
    // repaint of that area then paints the counter as well.
    column->addAndMakeVisible (counter);
    counter.setBounds (StripInternals::of (strip).faderSection.meterOverlay.getBounds());
    const auto paintsOverTicks = [&] (int ticks, float level)
    {
        counter.paints = 0;
        for (int i = 0; i < ticks; ++i)
        {
            // All three peaks are stored again before each tick, so the meter gets the same level
            // whichever of them it reads.
            for (auto* peak : { &strip.channel().engine().inputPeakL, &strip.channel().engine().preFaderPeakL, &strip.channel().engine().peakL })
                peak->store (level);
            tick();
            // A tick only marks areas as needing paint; the painting itself happens while messages
            // run.
            runMessages (40);
        }
        return counter.paints;
    };
    paintsOverTicks (4, 0.0f); // the first paints and the meter's fall settle

    // A silent meter: the timer repainted it on every tick, for nothing. A window of another
    // test going away over this one may still expose it once or twice.
    EXPECT_LE (paintsOverTicks (12, 0.0f), 3);
    EXPECT_GT (paintsOverTicks (3, 0.5f), 0) << "a level that moves is drawn";
    column->removeChildComponent (&counter);
    main->removeFromDesktop();
}

// An idle mixer's tick writes no new value to any field the engine's order and delays are built
// from (each strip's periodic rewrite puts back what is there), so neither reads a channel
// record; a pressed mute reaches the record and has the delays read again once.
TEST_F (MainTimer, anIdleMixersTicksMoveNoChannelFieldAndReadNoChannelRecord)
{
    // The loop stops early if a channel gets no strip, as it would otherwise never reach twelve.
    while (main->mixer.strips.size() < 12)
        if (main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio)) == nullptr)
            break;
    runMessages (50);
    // Past each strip's first rewrite (spread over thirty ticks) and a regular one.
    for (int i = 0; i < 70; ++i)
        tick();
    auto& engine = main->engine;
    // A running total, so only the difference over the next 70 ticks counts. Those cover at least
    // two of the thirty-tick rounds, so each strip's periodic rewrite is included.
    const auto writes = TrackedAtomicCount::changes();
    const auto orderReadings = engine.orderRoutingReadings, pdcReadings = engine.pdcChannelReadings;
    for (int i = 0; i < 70; ++i)
        tick();
    EXPECT_EQ (TrackedAtomicCount::changes(), writes);
    EXPECT_EQ (engine.orderRoutingReadings, orderReadings);
    EXPECT_EQ (engine.pdcChannelReadings, pdcReadings);

    auto& strip = *main->mixer.strips[1];
    // The notification makes the button act as if it had been pressed; without it only its look
    // would change.
    StripControls::muteButton (strip).setToggleState (true, juce::sendNotification);
    tick();
    tick();
    EXPECT_TRUE (strip.channel().engine().muted.load());
    // Two ticks have passed but each count rose by one: the second tick finds nothing changed and
    // does not read again.
    EXPECT_EQ (engine.pdcChannelReadings, pdcReadings + 1);
    EXPECT_EQ (engine.orderRoutingReadings, orderReadings + 1);
    StripControls::muteButton (strip).setToggleState (false, juce::sendNotification);
    tick();
    tick();
}

TEST_F (MainTimer, settingsThatCannotBeSavedAreSaidOnceAndOnlyAfterTheSaveWasDue)
{
    juce::StringArray told;
    // The sink is static and refers to this test's local list, so it has to be cleared before the
    // list goes out of scope.
    MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String& message)
    { told.add (title + ": " + message); };
    const auto runFor = [&] (double ms)
    {
        // Simulated time at 30 ticks a second: 8000 ms is about 240 ticks and needs no real
        // waiting.
        for (const double end = nowMs + ms; nowMs < end; nowMs += 1000.0 / 30.0)
            tick();
    };
    // A change that saves: nothing said.
    settings().setValue ("tempoBpm", "101");
    runFor (8000.0);
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
    EXPECT_FALSE (settings().needsToBeSaved());

    // The settings file's place taken by a folder: no save can succeed.
    const auto file = settings().getFile();
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    settings().setValue ("tempoBpm", "102");
    // The two halves place the due time between 4 and 8 seconds after the change: silence in the
    // first, one message in the second.
    runFor (4000.0);
    EXPECT_TRUE (told.isEmpty()) << "the save is not due yet";
    runFor (4000.0);
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].startsWith ("Settings Not Saved: ")) << told[0];
    EXPECT_TRUE (told[0].contains (file.getParentDirectory().getFullPathName())) << told[0];
    settings().setValue ("tempoBpm", "103");
    // Long enough for another save to come due and fail, which must not bring a second message.
    runFor (10000.0);
    EXPECT_EQ (told.size(), 1) << "said once";
    MainSceneHost::messageSink() = nullptr;
    file.deleteRecursively();
}

TEST_F (MainTimer, settingsCutOffByAFullDiskKeepTheOldFileAndAreSaidOnce)
{
    juce::StringArray told;
    MainSceneHost::messageSink() = [&] (const juce::String& title, const juce::String& message)
    { told.add (title + ": " + message); };
    const auto runFor = [&] (double ms)
    {
        for (const double end = nowMs + ms; nowMs < end; nowMs += 1000.0 / 30.0)
            tick();
    };
    // A file of a few blocks, as a user's settings grow; the disk then fills at the end of its
    // second block, inside the old file's length.
    settings().setValue ("recentNotes", juce::String::repeatedString ("/home/user/Music/song.zantumix;", 300));
    const auto file = settings().getFile();
    // Saved before the limit applies; this is the copy that has to survive.
    ASSERT_TRUE (settings().saveIfNeeded());
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));
    // Were the old file no longer than the limit, a save cut off there might not show in the
    // comparison.
    ASSERT_GT (before.getSize(), 8192u);
    {
        // The limit lasts to the end of this block, so reading the file back and clearing up
        // happen without it.
        const testkit::FileSizeLimit full (8192);
        settings().setValue ("tempoBpm", "104");
        runFor (8000.0);
        // A second change runs into the same limit, so the single message checked below covers two
        // failed saves.
        settings().setValue ("tempoBpm", "105");
        runFor (8000.0);
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before) << "the old file, byte for byte (" << after.getSize() << " bytes of " << before.getSize() << ")";
    ASSERT_EQ (told.size(), 1) << "said once: " << told.joinIntoString ("\n");
    EXPECT_TRUE (told[0].startsWith ("Settings Not Saved: ")) << told[0];
    MainSceneHost::messageSink() = nullptr;
}
